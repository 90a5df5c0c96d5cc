// The filter box above the message list: what is typed there filters the list as one types,
// after a short pause, to the messages whose subject, author or text holds every word typed
// (case ignored, diacritics as the settings say). The words are no expression: "&", "|" and "("
// are plain text. The filter is the search's run over a plain AND of the words, judged on a
// worker, its result shown as the found view through the session model; an empty box shows every
// message again. The window stays usable while a filter runs, and the next keystroke stops it
// and drops its result.
#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

#include "core/search/SearchRun.h"
#include "gui/util/ProgressView.h"

class QLineEdit;
class QTimer;

namespace tolvaro::gui {

class WindowServices;
class WorkRunner;

class FilterBox : public QWidget, public ProgressView {
    Q_OBJECT
  public:
    // The pause after the last keystroke before the filter runs.
    static constexpr int kPauseMs = 300;

    explicit FilterBox(WindowServices& window, QWidget* parent = nullptr);

    QLineEdit* Edit() const { return edit_; }
    // Restarted by every keystroke; its timeout applies the filter.
    QTimer* Pause() const { return pause_; }
    // Filters by the words in the box now (the pause's end). While a filter runs, the run that
    // follows it takes the box's words then.
    void Apply();
    // Empties the box and shows every message.
    void Clear();

    // The filter's work, as the work runner drives it: nothing modal shows.
    std::string_view WorkName() const override { return "filterProgress"; }
    void Begin(std::function<void()> stop) override;
    void ShowShare(int64_t, int64_t) override {}
    void End() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Typed();
    // Empties the box without a filter, and stops one that runs, its result dropped.
    void Forget();
    void RunOnce();
    void ShowOutcome(const search::SearchOutcome& outcome);
    search::SearchResult RunOnWorker(const search::SearchPlan& plan);
    search::SearchRequest RequestFor(const std::string& words) const;

    WindowServices& window_;
    QLineEdit* edit_;
    QTimer* pause_;
    // The running filter's stop, set while one runs.
    std::function<void()> stop_;
    bool running_ = false;
    // The box changed while a filter ran: another run follows it.
    bool again_ = false;
};

}  // namespace tolvaro::gui
