// The bookmark menu and its commands: adding the current message, following a
// bookmark, and the editor. The menu shows the core's BookmarkTree below its three fixed
// entries; every change of the tree is written into the open database's side-file lists at
// once, so the side file saves the bookmarks whenever the session saves it.
#pragma once

#include <QObject>
#include <cstdint>
#include <vector>

#include "core/settings/Bookmarks.h"

class QAction;
class QMenu;

namespace tolvaro::gui {

class WindowServices;
class EditBookmarksDialog;
class NewBookmarkDialog;

class BookmarkCommands : public QObject {
    Q_OBJECT
  public:
    explicit BookmarkCommands(WindowServices& window);

    const settings::BookmarkTree& Tree() const { return tree_; }

    // The dialogs, created on their first use and kept.
    NewBookmarkDialog& NameDialog();
    EditBookmarksDialog& Editor();

    // The current message under a name the user gives, preset with its subject.
    void AddCurrentMessage();
    // The message of the bookmark becomes the current row, or the user is told it is not
    // there.
    void FollowBookmark(int32_t id);
    // The bookmark tree in its editor.
    void EditBookmarks();

  private:
    // The open database's bookmarks replace the menu's (none when no database is open).
    void LoadFromSideFile();
    // The menu and the side-file list are made to show the tree.
    void TreeChanged();
    void RebuildMenu();
    void AddMenuEntries(QMenu* menu, const std::vector<settings::BookmarkEntry>& entries);

    WindowServices& window_;
    settings::BookmarkTree tree_;
    NewBookmarkDialog* nameDialog_ = nullptr;
    EditBookmarksDialog* editor_ = nullptr;
};

}  // namespace tolvaro::gui
