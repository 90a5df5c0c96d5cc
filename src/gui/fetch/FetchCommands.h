// "Přidat konferenci z webu…" (addFromWeb) and "Aktualizovat konference" (updateLists): a
// list's archive fetched into the open database from its web address, or every list the
// database remembers brought up to date (core/fetch/FetchRun.h). The fetch runs on a worker
// with a connection of its own behind a progress window with Stop; the grid shows the new
// messages afterwards, and the closing line goes to the status bar.
#pragma once

#include <QObject>
#include <atomic>
#include <functional>

#include "core/fetch/FetchRun.h"

namespace tolvaro::gui {

class WindowServices;

// For tests: called on the fetch's thread at each progress report, before Stop is looked at.
extern std::function<void(const fetch::FetchProgress&)> fetchProgressGate;

class FetchCommands : public QObject {
    Q_OBJECT
  public:
    explicit FetchCommands(WindowServices& window);

    // Asks a running fetch to stop (the progress window's Stop).
    void RequestStop() { stop_ = true; }

  private:
    void AddFromWeb();
    void UpdateLists();
    void UpdateEnabled();
    void Run(const fetch::FetchRequest& request);

    WindowServices& window_;
    std::atomic<bool> stop_ = false;
};

}  // namespace tolvaro::gui
