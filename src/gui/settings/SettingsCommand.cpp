#include "gui/settings/SettingsCommand.h"

#include "gui/settings/SettingsDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/viewer/MainWindow.h"

namespace tolvaro::gui {

SettingsCommand::SettingsCommand(MainWindow& window)
    : QObject(&window),
      window_(window),
      fSettings_(new SettingsDialog(
          window.Settings(), [&window] { window.Session().Side().findHistory.clear(); }, &window)) {
    connect(window.Commands().settings, &QAction::triggered, this,
            [this] { ShowFailuresOf(&window_, [this] { EditSettings(); }); });
}

void SettingsCommand::EditSettings() {
    fSettings_->ShowSettings();
    if (fSettings_->exec() == QDialog::Accepted) window_.SaveAppSettings();
    window_.ShowMail();
}

}  // namespace tolvaro::gui
