// The file and directory dialogs of the window, asked through the window's UserPrompts so that
// tests can answer them without a person.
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

// Through the prompts of the parent's window (UserPrompts::ChooseFile and ChooseDirectory): the
// chosen path, or an empty string when the user cancels.
QString ChooseFile(QWidget* parent, const FileRequest& request);
QString ChooseDirectory(QWidget* parent, const QString& caption, const QString& directory);

// Qt's file dialog, and the program's own directory chooser (which carries its own caption),
// as the real prompts show them.
QString ChooseFileWithDialog(QWidget* parent, const FileRequest& request);
QString ChooseDirectoryWithDialog(QWidget* parent, const QString& directory);

// "Name (*.x)|*.x|..." pairs turned into Qt's "Name (*.x);;..." form; "*.*" means every file.
QString QtFileFilter(const QString& pairs);

}  // namespace tolvaro::gui
