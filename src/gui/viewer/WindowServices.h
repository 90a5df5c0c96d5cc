// What every controller of the window is built from: the session model, which alone changes the
// session, and what they need of the window besides it: a parent for their dialogs, the commands
// they serve, the settings, the status text, and the few widgets they act on (the pane, the info
// panel's values for their popup, the popups). The main window provides it; the controllers know
// neither its class nor its other parts.
#pragma once

#include <QString>
#include <string>

#include "core/settings/AppSettings.h"

class QLabel;
class QMenu;
class QTextEdit;
class QWidget;

namespace tolvaro::gui {

struct CommandSet;
class SessionModel;
class WorkObserver;

class WindowServices {
  public:
    virtual QWidget* DialogParent() = 0;
    virtual SessionModel& Model() = 0;
    virtual const CommandSet& Commands() const = 0;
    virtual settings::AppSettings& Settings() = 0;
    virtual const std::string& SettingsPath() const = 0;
    virtual bool SaveAppSettings() = 0;
    virtual void ShowStatusText(const QString& text) = 0;
    // What watches the long work the commands run (WorkRunner); none unless a test set one.
    virtual WorkObserver* Observer() const = 0;

    // Opening or creating a database the user named, and showing its messages again after an
    // import, with the failures told and the count in the status bar; all ask the session
    // model.
    virtual void OpenDatabase(const std::string& path) = 0;
    virtual void CreateDatabase(const std::string& path) = 0;
    virtual void ReloadMessages() = 0;
    // Gives the keys back to the message grid, when it can take them.
    virtual void FocusGrid() = 0;

    virtual QTextEdit* Pane() const = 0;
    virtual QLabel* InfoValue(int index) const = 0;
    virtual QMenu* PaneMenu() const = 0;
    virtual QMenu* BookmarkMenu() const = 0;

  protected:
    ~WindowServices() = default;
};

}  // namespace tolvaro::gui
