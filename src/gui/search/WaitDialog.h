// WaitDialog: the progress window of a search run, modal over the main window, which stays in
// view: it shows the expression, the counters and a bar, and its Stop button (or Esc) asks the
// run, which works on another thread, to end at its next report. Its close button only hides
// it; the run goes on. It shows at the run's first report, or before when the search switches
// the view, so that a run with nothing to visit never shows it.
#pragma once

#include <QDialog>
#include <QString>
#include <functional>

#include "core/search/SearchRun.h"
#include "gui/util/ProgressView.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tolvaro::gui {

class WaitDialog : public QDialog, public ProgressView {
    Q_OBJECT
  public:
    explicit WaitDialog(QWidget* parent = nullptr);

    std::string_view WorkName() const override { return "searchProgress"; }
    void Begin(std::function<void()> stop) override;
    // The bar, and the title while minimised.
    void ShowShare(int64_t done, int64_t total) override;
    void End() override;

    // Clears the stop request, shows the expression and zero counters, and shows the window
    // centred over the given one without blocking.
    void ShowFor(const QString& expression, const QWidget* over);

    // Writes the counters and the bar. While the window is minimised the task bar shows the
    // progress through the window's title: " 42 % " and the application's title.
    void ShowProgress(const search::SearchProgress& progress);
    // Hides the window and gives it back its own title.
    void Finish();

    bool StopRequested() const { return stopRequested_; }

    QLabel* What() const { return expression_; }
    QLabel* Total() const { return total_; }
    QLabel* Processed() const { return processed_; }
    QLabel* Matching() const { return matching_; }
    QProgressBar* Bar() const { return bar_; }
    QPushButton* StopButton() const { return stopButton_; }

    // Esc presses Stop.
    void reject() override;

    // The task bar's text while minimised, from the bar's position and the application title.
    static QString MinimizedTitle(int percent, const QString& applicationTitle);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void RequestStop();

    bool stopRequested_ = false;
    // Set while a run goes on.
    std::function<void()> stop_;
    QString applicationTitle_;
    QLabel* expression_;
    QLabel* total_;
    QLabel* processed_;
    QLabel* matching_;
    QProgressBar* bar_;
    QPushButton* stopButton_;
};

}  // namespace tolvaro::gui
