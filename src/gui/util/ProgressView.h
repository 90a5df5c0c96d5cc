// The look of a progress window as the work runner drives it: each window of long work (the
// plain one, the search's, the import's) shows its own figures, but starts, takes Stop and ends
// the same way, on the window's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace tolvaro::gui {

class ProgressView {
  public:
    // The object name of the window, by which the work's reports are told apart.
    virtual std::string_view WorkName() const = 0;
    // The work starts: the window shows (or will, as its look wants), application-modal over the
    // main window, which stays in view; its Stop, by mouse or keyboard, calls stop.
    virtual void Begin(std::function<void()> stop) = 0;
    // The share of the work done, at a report that has a total (0 or less: none).
    virtual void ShowShare(int64_t done, int64_t total) = 0;
    // The work has ended: Stop calls nothing any more. A look that shows an outcome stays open.
    virtual void End() = 0;

  protected:
    ~ProgressView() = default;
};

}  // namespace tolvaro::gui
