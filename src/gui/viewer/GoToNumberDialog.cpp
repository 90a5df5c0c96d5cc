#include "gui/viewer/GoToNumberDialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/search/NumEdit.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {

std::optional<int> ParseMessageNumber(const QString& text) {
    bool ok = false;
    const int number = (QLatin1Char('0') + text).toInt(&ok, 10);
    if (!ok) return std::nullopt;
    return number;
}

GoToNumberDialog::GoToNumberDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fGetNum");
    setWindowTitle(Cz("Skok na zprávu"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* label = new QLabel(Cz("Číslo zprávy:"), this);
    edNum_ = new NumEdit(this);
    edNum_->setObjectName("edNum");
    edNum_->SetEnableHexa(false);
    edNum_->setText(QStringLiteral("1"));
    label->setBuddy(edNum_);

    btOK_ = new QPushButton(Cz("&OK"), this);
    btOK_->setObjectName("btOK");
    btOK_->setDefault(true);
    btCancel_ = new QPushButton(Cz("&Zrušit"), this);
    btCancel_->setObjectName("btCancel");

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(edNum_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOK_);
    buttons->addWidget(btCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btOK_, &QPushButton::clicked, this, &GoToNumberDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &GoToNumberDialog::reject);
}

int GoToNumberDialog::Number() const {
    return ParseMessageNumber(edNum_->text()).value_or(0);
}

void GoToNumberDialog::accept() {
    const std::optional<int> number = ParseMessageNumber(edNum_->text());
    if (!number || *number < 1 || *number > upperBound_) {
        QString message = Cz("Číslo zprávy musí být v intervalu 1 až ");
        message += QString::number(upperBound_);
        ShowError(this, message);
        return;
    }
    QDialog::accept();
}

void GoToNumberDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (parentWidget()) {
        const QWidget* owner = parentWidget()->window();
        move(owner->frameGeometry().center() - rect().center());
    }
    FormActivate();
}

bool GoToNumberDialog::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void GoToNumberDialog::FormActivate() {
    edNum_->setFocus();
    edNum_->selectAll();
}

}  // namespace tolvaro::gui
