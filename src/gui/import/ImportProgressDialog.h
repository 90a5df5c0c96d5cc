// ImportProgressDialog, "Načítám data...": the progress dialog of one import, the view the
// import's WorkRunner drives. Shown modally, it runs the import on a worker thread, shows the
// counters a few dozen times a second and offers Stop; when the run has ended its button says
// OK, and OK writes the import's report into the database journal and closes the dialog. The
// title-bar close box closes it without a report.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <optional>
#include <string_view>

#include "core/import/ImportReport.h"
#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "gui/util/ProgressView.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tolvaro::gui {

class CopyAnimation;
class SessionModel;
class WorkObserver;
class WorkRunner;

class ImportProgressDialog : public QDialog, public ProgressView {
    Q_OBJECT

  public:
    // The session must hold an open database for the dialog's whole life.
    ImportProgressDialog(SessionModel& session, const settings::ImportRules& rules,
                         import::ImportRequest request, QWidget* parent = nullptr);

    // Shows the dialog, runs the import behind it (the observer, when given, hears its
    // reports), then waits for OK or the close box; returns when the dialog has closed.
    void Run(WorkObserver* observer);

    std::string_view WorkName() const override { return "importProgress"; }
    void Begin(std::function<void()> stop) override;
    void ShowShare(int64_t done, int64_t total) override;
    void End() override;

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
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void StartRun(WorkObserver* observer);
    void RunImport(WorkObserver* observer);
    bool ReportProgress(WorkRunner& run, const import::ImportProgress& progress);
    void RunEnded(const std::optional<QString>& failure);
    void RunNotStarted(const std::string& message);
    void ShowCounters(const import::ImportProgress& progress);
    void ShowFailure(const import::ImportResult& result);
    void ShowSummary(const import::ImportResult& result);
    void SwitchToOk();
    void PressButton();
    void WriteReport();

    SessionModel& session_;
    const settings::ImportRules& rules_;
    import::ImportRequest request_;

    bool running_ = false;
    // Set while the run goes on: the run stops at its next update.
    std::function<void()> stop_;
    // The button's two modes: Stop while the run goes on, OK once it has been asked to end.
    bool okMode_ = false;
    bool closeWhenEnded_ = false;
    std::optional<import::ImportAccount> account_;
    std::optional<import::ImportResult> result_;
    // Written by the run's thread; read here once the run has been waited for.
    std::optional<import::ImportProgress> lastProgress_;
    // The run's thread's own: when it last sent the counters.
    QElapsedTimer shownAt_;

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

}  // namespace tolvaro::gui
