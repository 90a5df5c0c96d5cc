// The window's long work as a test watches it: a function hears every report of one work (its
// progress window's object name), on the work's thread, before Stop is looked at, and says
// whether the work stops there. Reports of other work pass by.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "gui/util/WorkObserver.h"

namespace tolvaro::gui::testing {

class WatchedWork : public WorkObserver {
  public:
    using Seen = std::function<bool(const WorkReport&)>;

    WatchedWork(std::string_view work, Seen seen) : work_(work), seen_(std::move(seen)) {}

    bool Reported(const WorkReport& report) override {
        return report.work == work_ && seen_(report);
    }

  private:
    const std::string work_;
    const Seen seen_;
};

}  // namespace tolvaro::gui::testing
