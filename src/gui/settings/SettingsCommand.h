// "&Nastavení programu" (settings): shows the settings dialog, which the window keeps for the
// whole run; OK writes the settings file at once, and either way the message is shown again so
// that changed fonts and highlighting take effect.
#pragma once

#include <QObject>

namespace tolvaro::gui {

class WindowServices;
class SettingsDialog;

class SettingsCommand : public QObject {
    Q_OBJECT

  public:
    explicit SettingsCommand(WindowServices& window);

    SettingsDialog* Dialog() const { return fSettings_; }

  private:
    void EditSettings();

    WindowServices& window_;
    SettingsDialog* fSettings_;
};

}  // namespace tolvaro::gui
