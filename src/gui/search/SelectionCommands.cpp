// Saved selections: the found set written to a ".sel" file and read back into the found view.
#include <QDir>
#include <QFileInfo>

#include "core/search/SelectionFile.h"
#include "core/settings/RecentFiles.h"
#include "core/util/UserError.h"
#include "gui/search/SearchCommands.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

// SelectionDirectory reads the directory under this key and RememberSelectionDirectory writes it,
// so saving and loading share one remembered place.
const char* const kSelectionKey = "Selection";
const char* const kSelectionFilter = "Výběry (*.sel)|*.sel|Všechny soubory (*.*)|*.*";

}  // namespace

QString WithSelectionExtension(const QString& path) {
    // Without a slash lastIndexOf gives -1, and adding 1 makes the whole path the name. Only the
    // name is looked at, so a dot in a directory does not count: "/a.b/vyber" becomes
    // "/a.b/vyber.sel".
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    return name.contains(QLatin1Char('.')) ? path : path + QStringLiteral(".sel");
}

void SearchCommands::SaveSelection() {
    const QString chosen =
        ChooseFile(window_.DialogParent(),
                   {Cz("Uložit výběr"), SelectionDirectory(), Cz(kSelectionFilter), true});
    if (chosen.isEmpty()) return;
    // Remembered before the write, so the next chooser starts in this directory even if the file
    // cannot be written.
    RememberSelectionDirectory(chosen);
    const std::string path = PathFromQt(WithSelectionExtension(chosen));
    if (!search::WriteSelectionFile(path, window_.Model().Search().found.Ids()))
        ShowPlainMessage(window_.DialogParent(), texts::SelectionNotSavedText());
}

void SearchCommands::LoadSelection() {
    const QString chosen =
        ChooseFile(window_.DialogParent(),
                   {Cz("Načíst výběr"), SelectionDirectory(), Cz(kSelectionFilter), false});
    if (chosen.isEmpty()) return;
    RememberSelectionDirectory(chosen);
    // The name is used just as chosen, without the extension that SaveSelection may add, so a file
    // of any name can be loaded.
    if (!window_.Model().LoadSelection(PathFromQt(chosen)))
        ShowPlainMessage(window_.DialogParent(), texts::SelectionNotLoadedText());
}

QString SearchCommands::SelectionDirectory() const {
    // The home directory is the default handed over for when the settings hold no path yet.
    return PathToQt(
        settings::ReadPath(window_.SettingsPath(), kSelectionKey, PathFromQt(QDir::homePath())));
}

void SearchCommands::RememberSelectionDirectory(const QString& chosenFile) {
    try {
        // absolutePath() leaves out the file name, so what is stored is the directory alone.
        settings::WritePath(window_.SettingsPath(), kSelectionKey,
                            PathFromQt(QFileInfo(chosenFile).absolutePath()));
    } catch (const UserError& failure) {
        // The failure is reported and goes no further, so the save or load that called this still
        // takes place.
        ShowError(window_.DialogParent(), texts::FailureText(failure.Details()));
    }
}

}  // namespace tolvaro::gui
