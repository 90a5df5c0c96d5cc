// ImportProgressDialog, "Načítám data...": the progress dialog of one import. Shown modally, it
// starts the run on a worker thread as soon as it is on screen, shows the counters every 51 ticks
// and offers Stop; when the run has ended its button says OK, and OK writes the import's report
// into the database journal and closes the dialog. The title-bar close box closes it without a
// report.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <optional>

#include "core/import/ImportReport.h"
#include "core/import/ImportRun.h"
#include "core/import/ImportThread.h"
#include "core/settings/ImportRules.h"
#include "gui/util/ThreadInbox.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tolvaro::gui {

class CopyAnimation;
class SessionModel;

class ImportProgressDialog : public QDialog {
    Q_OBJECT

  public:
    // The session must hold an open database for the dialog's whole life.
    ImportProgressDialog(SessionModel& session, const settings::ImportRules& rules,
                         import::ImportRequest request, QWidget* parent = nullptr);

    bool Running() const { return running_; }
    // How the run ended; empty until it has.
    const std::optional<import::ImportResult>& Result() const { return result_; }

    QLabel* FileLabel() const { return input_; }
    QLabel* LineCaption() const { return lineCaption_; }
    QLabel* LineValue() const { return lineValue_; }
    QLabel* MailCaption() const { return mailCaption_; }
    QLabel* MailValue() const { return mailValue_; }
    QLabel* ResultLabel() const { return summary_; }
    CopyAnimation* Animation() const { return animation_; }
    QProgressBar* Bar() const { return bar_; }
    QLineEdit* Comment() const { return comment_; }
    QPushButton* StopButton() const { return button_; }

    // The close box: during a run it asks the run to stop and closes the dialog when the run
    // has ended; afterwards it closes at once. Either way no report is written.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void StartRun();
    void RunImport();
    bool ReportProgress(const import::ImportProgress& progress);
    void RunEnded();
    void ShowCounters(const import::ImportProgress& progress);
    void ShowFailure(const import::ImportResult& result);
    void ShowSummary(const import::ImportResult& result);
    void SwitchToOk();
    void PressButton();
    void WriteReport();

    SessionModel& session_;
    const settings::ImportRules& rules_;
    import::ImportRequest request_;

    bool activated_ = false;
    bool running_ = false;
    // Set here, read by the run's thread at every update.
    std::atomic<bool> stopFlag_{false};
    // The button's two modes: Stop while the run goes on, OK once it has been asked to end.
    bool okMode_ = false;
    bool closeWhenEnded_ = false;
    std::optional<import::ImportAccount> account_;
    std::optional<import::ImportResult> result_;
    // Written by the run's thread; read here once the run has been waited for.
    std::optional<import::ImportProgress> lastProgress_;
    // The run's thread's own: when it last sent the counters.
    QElapsedTimer shownAt_;
    // The run's counters, questions and end come to the dialog's thread through it; declared
    // before the run, so that it outlives the run's thread.
    ThreadInbox inbox_;
    std::optional<import::ImportThread> run_;

    QLabel* input_;
    QLabel* lineCaption_;
    QLabel* lineValue_;
    QLabel* mailCaption_;
    QLabel* mailValue_;
    QLabel* summary_;
    CopyAnimation* animation_;
    QProgressBar* bar_;
    QLabel* commentCaption_;
    QLineEdit* comment_;
    QPushButton* button_;
};

// When set, called on the import's thread after each update it sends to the dialog and before
// Stop is looked at, so that a test can hold the run at an exact update. The program never sets
// it.
extern std::function<void(const import::ImportProgress&)> importProgressGate;

}  // namespace tolvaro::gui
