// The file dialogs of the window, behind one replaceable function so that tests can answer
// them without a person.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace tolvaro::gui {

struct FileRequest {
    QString caption;
    QString directory;
    // The filter as the commands give it: "Databáze (*.db)|*.db|Všechny soubory (*.*)|*.*".
    QString filter;
    bool save = false;
};

// Returns the chosen path, or an empty string when the user cancels.
using FileChooser = std::function<QString(QWidget* parent, const FileRequest& request)>;

// The chooser in use: Qt's file dialog unless a test has put another in its place.
FileChooser& ActiveFileChooser();

// Returns the chosen directory, or an empty string when the user cancels. An empty starting
// directory starts at the process's current directory.
using DirectoryChooser =
    std::function<QString(QWidget* parent, const QString& caption, const QString& directory)>;

// The directory chooser in use: SelectDirDialog unless a test has put another in its place.
DirectoryChooser& ActiveDirectoryChooser();

// "Name (*.x)|*.x|..." pairs turned into Qt's "Name (*.x);;..." form; "*.*" means every file.
QString QtFileFilter(const QString& pairs);

}  // namespace tolvaro::gui
