// AddFileDialog, "Načítám data...": the progress dialog of one import. Shown modally, it starts the
// run on a worker thread as soon as it is on screen, shows the counters every 51 ticks and offers
// Stop; when the run has ended its button says OK, and OK writes the import's report into the
// database journal and closes the dialog. The title-bar close box closes it without a report.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <optional>

#include "core/import/ImportReport.h"
#include "core/import/ImportRun.h"
#include "core/import/ImportThread.h"
#include "core/settings/AppSettings.h"
#include "core/viewer/DatabaseSession.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tolvaro::gui {

class CopyAnimation;

class AddFileDialog : public QDialog {
    Q_OBJECT

  public:
    // The session must hold an open database for the dialog's whole life.
    AddFileDialog(viewer::DatabaseSession& session, const settings::AppSettings& settings,
                  import::ImportRequest request, QWidget* parent = nullptr);

    bool Running() const { return running_; }
    // How the run ended; empty until it has.
    const std::optional<import::ImportResult>& Result() const { return result_; }

    QLabel* FileLabel() const { return lFile_; }
    QLabel* LineCaption() const { return llLine_; }
    QLabel* LineValue() const { return lLine_; }
    QLabel* MailCaption() const { return llMail_; }
    QLabel* MailValue() const { return lMail_; }
    QLabel* ResultLabel() const { return lResult_; }
    CopyAnimation* Animation() const { return anPos_; }
    QProgressBar* Bar() const { return pbPos_; }
    QLineEdit* Comment() const { return edComment_; }
    QPushButton* StopButton() const { return btStop_; }

    // The close box: during a run it asks the run to stop and closes the dialog when the run
    // has ended; afterwards it closes at once. Either way no report is written.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void BuildControls();
    void FormActivate();
    void RunImport();
    bool ReportProgress(const import::ImportProgress& progress);
    void RunEnded();
    void ShowCounters(const import::ImportProgress& progress);
    void ShowFailure(const import::ImportResult& result);
    void ShowSummary(const import::ImportResult& result);
    void SwitchToOk();
    void btStopClick();
    void WriteReport();

    viewer::DatabaseSession& session_;
    const settings::AppSettings& settings_;
    import::ImportRequest request_;

    bool activated_ = false;
    bool running_ = false;
    // Set here, read by the run's thread at every update.
    std::atomic<bool> stopFlag_{false};
    // The button's two modes: Stop while the run goes on, OK once it has been asked to end.
    bool okMode_ = false;
    bool closeWhenEnded_ = false;
    std::optional<import::ImportBaseline> baseline_;
    std::optional<import::ImportResult> result_;
    // Written by the run's thread; read here once the run has been waited for.
    std::optional<import::ImportProgress> lastProgress_;
    // The run's thread's own: when it last sent the counters.
    QElapsedTimer shownAt_;
    std::optional<import::ImportThread> run_;

    QLabel* lFile_;
    QLabel* llLine_;
    QLabel* lLine_;
    QLabel* llMail_;
    QLabel* lMail_;
    QLabel* lResult_;
    CopyAnimation* anPos_;
    QProgressBar* pbPos_;
    QLabel* lComment_;
    QLineEdit* edComment_;
    QPushButton* btStop_;
};

// When set, called on the import's thread after each update it sends to the dialog and before
// Stop is looked at, so that a test can hold the run at an exact update. The program never sets
// it.
extern std::function<void(const import::ImportProgress&)> importProgressGate;

}  // namespace tolvaro::gui
