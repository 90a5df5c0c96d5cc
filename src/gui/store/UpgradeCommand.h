// "Převést databázi do nového formátu…": the open database, when it is of an earlier format,
// copied into a new file of the newest one (store/FormatUpgrade.h) that the user names, on a
// worker thread with its own connections behind a progress window with Stop (a stop leaves no
// new file); then the outcome, and the offer to open the new database.
#pragma once

#include <QObject>

#include "core/store/FormatUpgrade.h"

class QAction;

namespace tolvaro::gui {

class WindowServices;

class UpgradeCommand : public QObject {
    Q_OBJECT
  public:
    explicit UpgradeCommand(WindowServices& window);

    QAction* Action() const { return action_; }

    // The command needs an open database of an earlier format.
    void UpdateEnabled();

  private:
    void Upgrade();
    store::UpgradeResult RunOnWorker(const std::string& oldPath, const std::string& newPath);
    void Tell(const store::UpgradeResult& result, const std::string& newPath);

    WindowServices& window_;
    QAction* action_;
};

}  // namespace tolvaro::gui
