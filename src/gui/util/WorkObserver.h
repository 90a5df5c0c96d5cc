// Where a test watches the window's long work and holds it at an exact point: the runner hands
// each report of the work to the window's observer, on the work's thread, before Stop is looked
// at. A test may wait there (for the window to show the figures, for its own clicks), note the
// figures, or stop the work at that very report; nothing depends on timing. The program itself
// runs without an observer.
#pragma once

#include <cstdint>
#include <string_view>

namespace tolvaro::gui {

struct WorkReport {
    // Which work reports: the object name of its progress window ("searchProgress"...).
    std::string_view work;
    int64_t done = 0;
    // 0 or less when the total is not known. Both -1: a step with nothing to count begins (the
    // threading after the order keys).
    int64_t total = 0;
};

class WorkObserver {
  public:
    // Returns true to stop the work at this report, as Stop would.
    virtual bool Reported(const WorkReport& report) = 0;

  protected:
    ~WorkObserver() = default;
};

}  // namespace tolvaro::gui
