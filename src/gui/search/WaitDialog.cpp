/*
 * Shows how far a run has come and passes the user's wish to stop back to it. Begin and End set
 * and clear the stop callback, while ShowFor and Finish put the window up and take it down; the
 * two pairs are independent, so a run can go on while the window is hidden. ShowProgress writes
 * the counters and leaves the bar to ShowShare, which also keeps the title of a minimised window
 * current. The Stop button and Esc both end in RequestStop.
 */
#include "gui/search/WaitDialog.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

QLabel* Value(const char* name) {
    auto* label = new QLabel(QStringLiteral("0"));
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    // The minimum width keeps the columns from shifting as the numbers gain digits.
    label->setMinimumWidth(80);
    return label;
}

}  // namespace

WaitDialog::WaitDialog(QWidget* parent) : QDialog(parent) {
    // A string_view need not end with a null character, so its length goes along with the data.
    setObjectName(QString::fromLatin1(WorkName().data(), WorkName().size()));
    setWindowTitle(Cz("Vyhledávám..."));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // Qt leaves this window out when it decides whether the last window has closed and the
    // application should quit.
    setAttribute(Qt::WA_QuitOnClose, false);
    // Over the main window, which stays in view, and the only window that takes input while the
    // run goes on.
    setWindowModality(Qt::ApplicationModal);

    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    expression_ = new QLabel;
    expression_->setObjectName("expression");
    // The expression is shown as typed; with automatic detection a text that looks like markup
    // would be rendered as rich text.
    expression_->setTextFormat(Qt::PlainText);
    expression_->setAlignment(Qt::AlignCenter);
    expression_->setWordWrap(true);
    // With the width fixed, a long expression wraps and makes the window taller, not wider.
    expression_->setFixedWidth(260);

    total_ = Value("total");
    processed_ = Value("processed");
    matching_ = Value("matching");
    QFont bold = matching_->font();
    bold.setBold(true);
    matching_->setFont(bold);

    auto* counters = new QGridLayout;
    // Columns 0 and 3 stay empty and share the spare width, which centres the captions and values
    // in columns 1 and 2.
    counters->setColumnStretch(0, 1);
    counters->setColumnStretch(3, 1);
    const char* captions[] = {"Celkem:", "Prohledáno:", "Vyhovujících:"};
    const char* captionNames[] = {"totalCaption", "processedCaption", "matchingCaption"};
    // The three arrays are matched by index, so a change of order in one needs the same change in
    // the others.
    QLabel* values[] = {total_, processed_, matching_};
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(Cz(captions[row]));
        caption->setObjectName(captionNames[row]);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        counters->addWidget(caption, row, 1);
        counters->addWidget(values[row], row, 2);
    }

    bar_ = new QProgressBar;
    bar_->setObjectName("progressBar");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);

    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(expression_);
    inner->addSpacing(4);
    inner->addLayout(counters);
    inner->addSpacing(4);
    inner->addWidget(bar_);

    stopButton_ = new QPushButton(Cz("&Stop"));
    stopButton_->setObjectName("stop");
    stopButton_->setDefault(true);
    connect(stopButton_, &QPushButton::clicked, this, &WaitDialog::RequestStop);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addWidget(stopButton_, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString WaitDialog::MinimizedTitle(int percent, const QString& applicationTitle) {
    // "%%" prints a single percent sign, so 42 gives " 42 % " before the title. The title is
    // appended after formatting, so a percent sign in it is not read as a format.
    return QString::asprintf(" %d %% ", percent) + applicationTitle;
}

void WaitDialog::ShowFor(const QString& expression, const QWidget* over) {
    stopRequested_ = false;
    applicationTitle_ = QGuiApplication::applicationDisplayName();
    setWindowTitle(Cz("Vyhledávám..."));
    expression_->setText(expression);
    for (QLabel* value : {total_, processed_, matching_}) value->setText(QStringLiteral("0"));
    bar_->setValue(0);
    // The size must fit the new expression before the move, because the centring below is computed
    // from rect().
    adjustSize();
    if (over) move(over->frameGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
    stopButton_->setFocus();
}

void WaitDialog::Begin(std::function<void()> stop) {
    stop_ = std::move(stop);
}

void WaitDialog::ShowProgress(const search::SearchProgress& progress) {
    total_->setText(QString::number(progress.total));
    processed_->setText(QString::number(progress.processed));
    matching_->setText(QString::number(progress.found));
    ShowShare(progress.processed, progress.total);
}

void WaitDialog::ShowShare(int64_t done, int64_t total) {
    // The struct is made only for its Percent(), so the bar follows the same arithmetic as a
    // search. Both counts are narrowed and have to fit in 32 bits.
    const search::SearchProgress share{static_cast<int32_t>(done), 0, static_cast<int32_t>(total)};
    bar_->setValue(share.Percent());
    // The percentage is read back from the bar, so the title and the bar agree.
    if (isMinimized()) setWindowTitle(MinimizedTitle(bar_->value(), applicationTitle_));
}

void WaitDialog::End() {
    // From here on a press of Stop only sets the flag and calls nothing that belonged to the ended
    // run.
    stop_ = nullptr;
}

void WaitDialog::Finish() {
    hide();
    // Clears the minimised state so that the next ShowFor does not bring the window up minimised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    setWindowTitle(Cz("Vyhledávám..."));
}

void WaitDialog::reject() {
    // QDialog's own reject() would hide the window at once; here it stays up until Finish.
    RequestStop();
}

void WaitDialog::closeEvent(QCloseEvent* event) {
    // Only Stop ends the run; closing the window just takes it off the screen.
    event->ignore();
    hide();
}

void WaitDialog::RequestStop() {
    // The flag is set even when no callback is there, and it stays set until the next ShowFor.
    stopRequested_ = true;
    if (stop_) stop_();
}

}  // namespace tolvaro::gui
