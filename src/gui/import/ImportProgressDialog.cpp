#include "gui/import/ImportProgressDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "core/import/readers/InputReaders.h"
#include "core/settings/SideFile.h"
#include "core/store/MessageStore.h"
#include "core/store/Sqlite.h"
#include "gui/import/CopyAnimation.h"
#include "gui/util/ExceptionDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/SessionModel.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

QLabel* BoldLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setMinimumWidth(80);
    return label;
}

// A run that never started, or whose thread ended in an error: the failure is shown on its own.
// (The type is named through a using declaration: clang-format 14 takes a line that begins with
// "import::" for a module import.)
using import::ImportResult;
ImportResult FailedRun(const std::string& input) {
    ImportResult result;
    result.exit = import::ImportExit::Failed;
    result.inputName = input;
    return result;
}

QLabel* PlainLabel(const QString& text, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    return label;
}

}  // namespace

ImportProgressDialog::ImportProgressDialog(SessionModel& session,
                                           const settings::ImportRules& rules,
                                           import::ImportRequest request, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      session_(session),
      rules_(rules),
      request_(std::move(request)) {
    setObjectName("importProgress");
    setWindowTitle(Cz("Načítám data..."));
    setModal(true);
    BuildControls();
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void ImportProgressDialog::BuildControls() {
    input_ = PlainLabel("lFile", "input");
    input_->setAlignment(Qt::AlignCenter);
    input_->setTextFormat(Qt::PlainText);
    input_->setFixedWidth(340);
    lineCaption_ = PlainLabel(Cz("Řádek:"), "lineCaption");
    lineValue_ = BoldLabel("0", "lineValue");
    mailCaption_ = PlainLabel(Cz("Zpráva:"), "mailCaption");
    mailValue_ = BoldLabel("0", "mailValue");
    animation_ = new CopyAnimation;
    animation_->setFixedSize(animation_->sizeHint());
    bar_ = new QProgressBar;
    bar_->setObjectName("progressBar");
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    summary_ = PlainLabel(QString(), "summary");
    summary_->setAlignment(Qt::AlignCenter);
    summary_->setWordWrap(true);
    summary_->setFixedWidth(340);
    summary_->hide();
    commentCaption_ = PlainLabel(Cz("Komentář k přidávaným záznamům:"), "commentCaption");
    comment_ = new QLineEdit;
    comment_->setObjectName("comment");
    button_ = new QPushButton(Cz("Stop"));
    button_->setObjectName("stopOrOk");
    button_->setAutoDefault(false);
    button_->setMinimumWidth(90);
    connect(button_, &QPushButton::clicked, this, &ImportProgressDialog::PressButton);

    auto* counters = new QGridLayout;
    counters->setHorizontalSpacing(8);
    counters->addWidget(lineCaption_, 0, 1, Qt::AlignRight);
    counters->addWidget(lineValue_, 0, 2);
    counters->addWidget(mailCaption_, 1, 1, Qt::AlignRight);
    counters->addWidget(mailValue_, 1, 2);
    counters->setColumnStretch(0, 1);
    counters->setColumnStretch(3, 1);

    auto* button = new QHBoxLayout;
    button->addStretch(1);
    button->addWidget(button_);
    button->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(6);
    layout->addWidget(input_);
    layout->addLayout(counters);
    layout->addWidget(animation_, 0, Qt::AlignHCenter);
    layout->addWidget(bar_);
    layout->addWidget(summary_);
    layout->addSpacing(4);
    layout->addWidget(commentCaption_);
    layout->addWidget(comment_);
    layout->addSpacing(4);
    layout->addLayout(button);
}

// The dialog stays after the run for the comment and OK, in a modal loop of its own; a close
// asked for during the run has closed it already.
void ImportProgressDialog::Run(WorkObserver* observer) {
    show();
    StartRun(observer);
    if (!closeWhenEnded_) exec();
}

void ImportProgressDialog::Begin(std::function<void()> stop) {
    stop_ = std::move(stop);
}

void ImportProgressDialog::ShowShare(int64_t done, int64_t total) {
    if (total > 0) bar_->setValue(static_cast<int>(done * 100 / total));
}

void ImportProgressDialog::End() {
    stop_ = nullptr;
}

void ImportProgressDialog::StartRun(WorkObserver* observer) {
    // A long path keeps its beginning and its file name; the whole of it is in the tooltip.
    const QString input = PathToQt(request_.inputName);
    input_->setText(input_->fontMetrics().elidedText(input, Qt::ElideMiddle, input_->width()));
    input_->setToolTip(input);
    try {
        account_.emplace(session_.Reader());
    } catch (const store::EngineError& failure) {
        ShowError(this, texts::ImportNotStartedText(failure));
        SwitchToOk();
        return;
    }
    RunImport(observer);
}

void ImportProgressDialog::RunImport(WorkObserver* observer) {
    // A web archive is read page by page with no known end: it shows the date of the page
    // being read instead of the share read.
    const bool shareKnown = import::ReaderOf(request_.kind).MeasuresShare();
    bar_->setVisible(shareKnown);
    bar_->setEnabled(shareKnown);
    lineCaption_->setText(shareKnown ? Cz("Řádek:") : Cz("Datum:"));
    mailCaption_->setText(Cz("Zpráva"));
    animation_->Start();
    button_->setFocus();
    running_ = true;

    // The run works on a worker thread, through a connection of its own to the file; the
    // window's connection stays on this thread. The counters come back as queued calls.
    WorkRunner run(*this, observer);
    import::ImportCallbacks callbacks;
    callbacks.progress = [this, &run](const import::ImportProgress& progress) {
        return ReportProgress(run, progress);
    };
    callbacks.warning = [this, &run](const Failure& failure) {
        // The run waits while the user reads the box, as it always has.
        const QString message = ToQt(texts::FailureText(failure));
        run.CallAndWait([this, &message] { ShowError(this, message); });
    };
    // Another program writing into the database: the run waits for it, said where the summary
    // comes at the end; Stop ends the waiting.
    callbacks.waitingForWriter = [this, &run](int attempt) {
        if (attempt == 0) {
            run.Post([this] {
                summary_->setText(Cz("Čekám na jiný program, který do databáze zapisuje…"));
                summary_->show();
            });
        }
        return !run.StopRequested();
    };
    const std::string databasePath = session_.Session().DatabasePath();
    std::optional<QString> failure;
    try {
        result_ = run.Run([this, &databasePath, &callbacks] {
            store::MessageStore own = store::MessageStore::Open(databasePath);
            store::MessageWriter writer(own);
            return import::RunImport(request_, rules_, writer, callbacks);
        });
    } catch (const WorkerNotStarted& notStarted) {
        RunNotStarted(texts::ImportThreadNotStartedText(notStarted.what()));
        return;
    } catch (const std::exception& error) {
        // What kept the run from starting: the database file could not be opened once more.
        failure = ExceptionMessage(error);
        result_ = FailedRun(request_.inputName);
    }
    RunEnded(failure);
}

void ImportProgressDialog::RunNotStarted(const std::string& message) {
    ShowError(this, message);
    result_ = FailedRun(request_.inputName);
    running_ = false;
    animation_->Stop();
    SwitchToOk();
}

void ImportProgressDialog::RunEnded(const std::optional<QString>& failure) {
    const bool shareKnown = import::ReaderOf(request_.kind).MeasuresShare();
    running_ = false;

    if (lastProgress_) ShowCounters(*lastProgress_);
    if (shareKnown) bar_->setValue(result_->final.percent);
    if (failure)
        ShowError(this, *failure);
    else if (result_->exit == import::ImportExit::Failed)
        ShowFailure(*result_);
    else
        ShowSummary(*result_);
    animation_->Stop();
    SwitchToOk();
    if (closeWhenEnded_) QDialog::reject();
}

// On the run's thread. Updates come every message or two; painting each would cost more than
// the import itself, so the counters are sent a few dozen times a second, and the last update
// is shown when the run ends. The counters change only through updates: a run shorter than 51
// ticks leaves them at "0".
bool ImportProgressDialog::ReportProgress(WorkRunner& run, const import::ImportProgress& progress) {
    constexpr qint64 kRepaintMs = 40;
    lastProgress_ = progress;
    if (shownAt_.isValid() && shownAt_.elapsed() < kRepaintMs) return run.StopRequested();
    shownAt_.start();
    // No total: the share read is the bar's own figure, shown with the counters.
    return run.Report(progress.messageCount, 0, [this, progress] { ShowCounters(progress); });
}

void ImportProgressDialog::ShowCounters(const import::ImportProgress& progress) {
    mailValue_->setText(QString::number(progress.messageCount));
    if (import::ReaderOf(request_.kind).MeasuresShare()) {
        lineValue_->setText(QString::number(progress.lineCount));
        bar_->setValue(progress.percent);
    } else {
        lineValue_->setText(ToQt(progress.position));
    }
}

// What became of the messages read: stored, or skipped as the table already held them, by the
// run's own counts.
void ImportProgressDialog::ShowSummary(const import::ImportResult& result) {
    if (!account_ || !import::ImportAccount::TellsSummary(result)) return;
    summary_->setText(ToQt(texts::ImportSummary(result)));
    summary_->show();
}

// The store's failures go to a plain message box, all others to an error dialog.
void ImportProgressDialog::ShowFailure(const import::ImportResult& result) {
    if (!result.failure) return;
    const std::string message = texts::FailureText(*result.failure);
    if (result.failure->code == FailureCode::StoreFailed)
        ShowPlainMessage(this, message);
    else
        ShowError(this, message);
}

void ImportProgressDialog::SwitchToOk() {
    okMode_ = true;
    button_->setText(Cz("&OK"));
    // While a stopped run finishes its message the button waits: a report written then would
    // miss that message.
    button_->setEnabled(!running_);
    if (!running_) {
        button_->setDefault(true);
        button_->setFocus();
    }
}

void ImportProgressDialog::PressButton() {
    if (!okMode_) {
        SwitchToOk();
        if (stop_) stop_();
        return;
    }
    if (running_) return;
    WriteReport();
    accept();
}

void ImportProgressDialog::WriteReport() {
    if (!account_ || !result_) return;
    if (const auto failure = account_->WriteReport(
            session_.Reader(), *result_, ToCp1250(comment_->text()),
            settings::JournalTimestampNow(), [this](std::string_view label, std::string_view text) {
                session_.AppendJournalLine(label, text);
            }))
        ShowError(this, texts::ImportReportFailedText(*failure));
}

void ImportProgressDialog::reject() {
    if (!running_) {
        QDialog::reject();
        return;
    }
    if (stop_) stop_();
    closeWhenEnded_ = true;
}

// Esc does not close the dialog: it has no cancel button, and an Esc meant for the comment
// field must not lose the report.
void ImportProgressDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace tolvaro::gui
