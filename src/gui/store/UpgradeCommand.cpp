/*
 * Copies the open database into a new file in the newest format, on the user's request. The action
 * is available only while a database with texts in another encoding than UTF-8 is open, and
 * follows the model's databaseChanged. Once triggered, Upgrade() asks for the target,
 * RunOnWorker() makes the copy behind a progress window and Tell() reports the result and may open
 * the new file.
 */
#include "gui/store/UpgradeCommand.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

#include "core/import/MailFromOriginal.h"
#include "core/session/DatabaseSession.h"
#include "core/store/MessageStore.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/ProgressWindow.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

UpgradeCommand::UpgradeCommand(WindowServices& window)
    : QObject(window.DialogParent()),
      window_(window),
      action_(new QAction(Cz("Převést databázi do nového formátu…"), this)) {
    const QString hint =
        Cz("Kopie databáze z dřívější verze programu v nejnovějším formátu (texty v UTF-8)");
    action_->setObjectName("upgradeDatabase");
    action_->setStatusTip(hint);
    action_->setToolTip(hint);
    action_->setEnabled(false);
    connect(action_, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { Upgrade(); }); });
    connect(&window_.Model(), &SessionModel::databaseChanged, this, &UpgradeCommand::UpdateEnabled);
    // A database may already be open when the command is created, and no signal would come for it.
    UpdateEnabled();
}

void UpgradeCommand::UpdateEnabled() {
    const SessionModel& model = window_.Model();
    action_->setEnabled(model.IsOpen() && model.Texts() != TextEncoding::Utf8);
}

void UpgradeCommand::Upgrade() {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    // Kept as a copy, since the chooser and the progress window run event loops before the path is
    // used for the last time.
    const std::string oldPath = model.Reader().Path();
    const QString chosen =
        ChooseFile(window_.DialogParent(),
                   {Cz("Převést databázi do nového formátu – nová databáze"),
                    QFileInfo(PathToQt(oldPath)).absolutePath(),
                    QStringLiteral("Databáze (*.db)|*.db|Všechny soubory (*.*)|*.*"), true});
    if (chosen.isEmpty()) return;
    const std::string newPath = session::DatabaseFileName(PathFromQt(chosen));
    // The copying ends, and its progress window is gone, before Tell() shows a message. Both get
    // the same newPath, so the file offered for opening is the one that was written.
    Tell(RunOnWorker(oldPath, newPath), newPath);
}

// The old file is read through a connection of the worker's own, which only reads; the
// window's connection goes on showing it meanwhile.
store::UpgradeResult UpgradeCommand::RunOnWorker(const std::string& oldPath,
                                                 const std::string& newPath) {
    ProgressWindow progress(window_.DialogParent(),
                            {.objectName = "upgradeProgress",
                             .title = Cz("Převod databáze do nového formátu"),
                             .label = Cz("Převádím zprávy do nové databáze...")});
    WorkRunner run(progress, window_.Observer());
    // The paths are captured by value, but run by reference: it must outlive the work, which it
    // does because Run() hands back the finished result.
    return run.Run([&run, oldPath, newPath] {
        return store::UpgradeDatabase(
            oldPath, newPath,
            [&](const store::UpgradeProgress& at) { return run.Report(at.messages, at.total); },
            import::RemadeInUnicode);
    });
}

// Success asks whether to open the new database, a stop leaves only a line in the status bar
// because the user asked for it, and the remaining results are shown as errors. There is no
// default branch, so a compiler can warn when a new status isn't handled.
void UpgradeCommand::Tell(const store::UpgradeResult& result, const std::string& newPath) {
    const std::string text = texts::UpgradeResultText(result, newPath);
    switch (result.status) {
        case store::UpgradeStatus::Upgraded:
            if (AskYesNo(window_.DialogParent(), ToQt(text) + Cz("\r\rOtevřít novou databázi?")))
                window_.OpenDatabase(newPath);
            return;
        case store::UpgradeStatus::Stopped:
            window_.ShowStatusText(ToQt(text));
            return;
        case store::UpgradeStatus::TargetExists:
        case store::UpgradeStatus::AlreadyNewest:
        case store::UpgradeStatus::Failed:
            ShowError(window_.DialogParent(), text);
            return;
    }
}

}  // namespace tolvaro::gui
