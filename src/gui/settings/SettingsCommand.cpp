#include "settings/SettingsCommand.h"

#include "settings/SettingsDialog.h"
#include "viewer/MainWindow.h"

namespace tolvaro::gui {

SettingsCommand::SettingsCommand(MainWindow& window)
    : QObject(&window),
      window_(window),
      fSettings_(new TfSettings(
          window.AppSettings(), [&window] { window.Session().Side().findHistory.clear(); },
          &window)) {
    connect(window.Commands().acSettings, &QAction::triggered, this, [this] {
        acSettingsExecute();
        window_.UpdateCommands();
    });
}

void SettingsCommand::acSettingsExecute() {
    fSettings_->ShowSettings();
    if (fSettings_->exec() == QDialog::Accepted) window_.SaveAppSettings();
    window_.ShowMail();
}

}  // namespace tolvaro::gui
