// The substring index from the window: "Vytvořit rejstřík pro rychlé hledání" builds it on a
// worker thread with its own connection to the file, behind a progress window with Stop (a
// stopped build leaves the database as it was), and "Odstranit rejstřík pro rychlé hledání"
// removes it. Both act on the open database of the session model, and are enabled while one is
// open.
#pragma once

#include <QObject>

class QAction;

namespace tolvaro::gui {

class WindowServices;

class IndexCommands : public QObject {
    Q_OBJECT
  public:
    explicit IndexCommands(WindowServices& window);

    QAction* BuildAction() const { return build_; }
    QAction* DropAction() const { return drop_; }

  private:
    void Build();
    void Drop();
    // The commands need an open database.
    void UpdateEnabled();

    WindowServices& window_;
    QAction* build_;
    QAction* drop_;
};

}  // namespace tolvaro::gui
