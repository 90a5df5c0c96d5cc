#include "gui/search/WaitDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

QLabel* Value(const char* name) {
    auto* label = new QLabel(QStringLiteral("0"));
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setMinimumWidth(80);
    return label;
}

}  // namespace

WaitDialog::WaitDialog(QWidget* parent) : QDialog(parent) {
    setObjectName("fWait");
    setWindowTitle(Cz("Vyhledávám..."));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);

    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    lWhat_ = new QLabel;
    lWhat_->setObjectName("lWhat");
    lWhat_->setTextFormat(Qt::PlainText);
    lWhat_->setAlignment(Qt::AlignCenter);
    lWhat_->setWordWrap(true);
    lWhat_->setFixedWidth(260);

    lCelkem_ = Value("lCelkem");
    lAktualni_ = Value("lAktualni");
    lVyhovujici_ = Value("lVyhovujici");
    QFont bold = lVyhovujici_->font();
    bold.setBold(true);
    lVyhovujici_->setFont(bold);

    auto* counters = new QGridLayout;
    counters->setColumnStretch(0, 1);
    counters->setColumnStretch(3, 1);
    const char* captions[] = {"Celkem:", "Prohledáno:", "Vyhovujících:"};
    QLabel* values[] = {lCelkem_, lAktualni_, lVyhovujici_};
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(Cz(captions[row]));
        caption->setObjectName(QString("Label%1").arg(row + 1));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counters->addWidget(caption, row, 1);
        counters->addWidget(values[row], row, 2);
    }

    pbPos_ = new QProgressBar;
    pbPos_->setObjectName("pbPos");
    pbPos_->setRange(0, 100);
    pbPos_->setValue(0);
    pbPos_->setTextVisible(false);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(lWhat_);
    inner->addSpacing(4);
    inner->addLayout(counters);
    inner->addSpacing(4);
    inner->addWidget(pbPos_);

    btZrusit_ = new QPushButton(Cz("&Stop"));
    btZrusit_->setObjectName("btZrusit");
    btZrusit_->setDefault(true);
    connect(btZrusit_, &QPushButton::clicked, this, &WaitDialog::btZrusitClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(btZrusit_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString WaitDialog::MinimizedTitle(int percent, const QString& applicationTitle) {
    return QString::asprintf(" %d %% ", percent) + applicationTitle;
}

void WaitDialog::ShowFor(const QString& expression, const QWidget* over) {
    stopRequested_ = false;
    applicationTitle_ = QGuiApplication::applicationDisplayName();
    setWindowTitle(Cz("Vyhledávám..."));
    lWhat_->setText(expression);
    for (QLabel* value : {lCelkem_, lAktualni_, lVyhovujici_}) value->setText(QStringLiteral("0"));
    pbPos_->setValue(0);
    adjustSize();
    if (over) move(over->frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    btZrusit_->setFocus();
}

void WaitDialog::ShowProgress(const search::SearchProgress& progress) {
    lCelkem_->setText(QString::number(progress.total));
    lAktualni_->setText(QString::number(progress.processed));
    lVyhovujici_->setText(QString::number(progress.found));
    pbPos_->setValue(progress.Percent());
    QCoreApplication::processEvents();
    if (isMinimized()) setWindowTitle(MinimizedTitle(pbPos_->value(), applicationTitle_));
}

void WaitDialog::Finish() {
    hide();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    setWindowTitle(Cz("Vyhledávám..."));
}

void WaitDialog::reject() {
    btZrusitClick();
}

void WaitDialog::closeEvent(QCloseEvent* event) {
    // Only Stop ends the run; closing the window just takes it off the screen. While the main
    // window is hidden this is the program's last window, and a close would end the program.
    event->ignore();
    hide();
}

void WaitDialog::btZrusitClick() {
    stopRequested_ = true;
}

}  // namespace tolvaro::gui
