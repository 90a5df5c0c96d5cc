#include "gui/viewer/StopReadDialog.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/util/Icons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {

StopReadDialog::StopReadDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setObjectName("fStopRead");
    setFixedSize(138, 98);

    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    frame->setLineWidth(2);

    auto* picture = new QLabel(frame);
    picture->setPixmap(ApplicationIcon().pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);

    auto* text = new QLabel(Cz("Načítám příspěvek"), frame);
    text->setObjectName("lText");
    text->setWordWrap(true);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    QPalette maroon = text->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    text->setPalette(maroon);

    btStop_ = new QPushButton(Cz("&Stop"), frame);
    btStop_->setObjectName("btStop");
    btStop_->setDefault(true);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(text, 1);

    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(8, 8, 8, 8);
    inner->addLayout(top, 1);
    inner->addWidget(btStop_, 0, Qt::AlignHCenter);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    connect(btStop_, &QPushButton::clicked, this, &StopReadDialog::btStopClick);
}

QPoint StopReadDialog::CentredOver(const QRect& paneOnScreen, const QSize& box) {
    return {paneOnScreen.left() + (paneOnScreen.width() - box.width()) / 2,
            paneOnScreen.top() + (paneOnScreen.height() - box.height()) / 2};
}

void StopReadDialog::ShowOver(QWidget* pane) {
    ClearStopFlag();
    if (pane) {
        const QRect paneOnScreen(pane->mapToGlobal(QPoint(0, 0)), pane->size());
        move(CentredOver(paneOnScreen, size()));
    }
    show();
    raise();
    activateWindow();
    repaint();
    FormActivate();
}

void StopReadDialog::reject() {
    btStopClick();
}

bool StopReadDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void StopReadDialog::btStopClick() {
    stopFlag_ = true;
    hide();
}

void StopReadDialog::FormActivate() {
    btStop_->setFocus();
    ClearStopFlag();
}

}  // namespace tolvaro::gui
