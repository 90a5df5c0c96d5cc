// "Přidat konferenci z webu…" (addFromWeb) and "Aktualizovat konference" (updateLists): a
// list's archive fetched into the open database from its web address, or every list the
// database remembers brought up to date (core/fetch/FetchRun.h). The fetch runs on a worker
// with a connection of its own behind a progress window with Stop; the grid shows the new
// messages afterwards, and the closing line goes to the status bar.
#pragma once

#include <QObject>

#include "core/fetch/FetchRun.h"

namespace tolvaro::gui {

class WindowServices;

class FetchCommands : public QObject {
    Q_OBJECT
  public:
    explicit FetchCommands(WindowServices& window);

  private:
    void AddFromWeb();
    void UpdateLists();
    void UpdateEnabled();
    void Run(const fetch::FetchRequest& request);

    WindowServices& window_;
};

}  // namespace tolvaro::gui
