// Pictures of the commands and of the program. A command takes its picture from the desktop's
// icon theme when the theme has one, and otherwise a pictogram of the program's own, so that
// every toolbar button shows a picture even on a desktop without any theme.
#pragma once

#include <QIcon>
#include <QString>

namespace tolvaro::gui {

// The icon of a command by its action name ("newDatabase", "openDatabase", ...); an empty icon for
// a name without a picture.
QIcon CommandIcon(const QString& commandName);

// A bookmark in the bookmark menu and tree (the folder of bookmarks is CommandIcon("bookmarks")).
QIcon BookmarkIcon();

// The program's own icon, in every size the resources hold.
QIcon ApplicationIcon();

// Whether the program draws a pictogram of its own for the command.
bool HasBuiltInIcon(const QString& commandName);

}  // namespace tolvaro::gui
