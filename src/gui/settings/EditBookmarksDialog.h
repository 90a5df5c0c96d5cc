// EditBookmarksDialog "Editace záložek": the bookmarks of the menu as a tree, for renaming,
// deleting, reordering and filing into folders. The dialog edits a tree of its own (the core's
// EditorTree); the tree widget only shows it and is rebuilt after every change, so every rule
// of the moves lives in the core. OK hands the tree back to the menu.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QTreeWidget>
#include <functional>

#include "core/settings/Bookmarks.h"

class QAction;
class QMenu;
class QPushButton;

namespace tolvaro::gui {

class NewBookmarkDialog;

// tvBook: a tree widget whose drops and label edits go to the dialog instead of moving items
// by itself.
class BookmarkTreeWidget : public QTreeWidget {
  public:
    using QTreeWidget::QTreeWidget;

    // Receives a request to edit a bookmark's label, which is never edited in place.
    std::function<void(QTreeWidgetItem* item)> bookmarkEditRequested;
    // Receives the drop point, in viewport coordinates.
    std::function<void(const QPoint& at)> dropped;
    // Whether an item stands for a folder; the dialog marks every item it makes.
    static bool IsFolderItem(const QTreeWidgetItem* item);
    static void MarkItem(QTreeWidgetItem* item, bool folder);

  protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class EditBookmarksDialog : public QDialog {
    Q_OBJECT
  public:
    // The name dialog is shared with the menu's commands.
    EditBookmarksDialog(QWidget* parent, NewBookmarkDialog& nameDialog);

    // Shows the menu's bookmarks; after OK the menu holds the tree's bookmarks. Returns whether
    // the dialog closed with OK.
    bool Edit(settings::BookmarkTree& menu);

    // The two halves of Edit: the tree made afresh from the menu (folders collapsed, nothing
    // selected), and the menu made from the tree.
    void FillTreeFromMenu(const settings::BookmarkTree& menu);
    void ApplyTreeToMenu(settings::BookmarkTree& menu) const;

    // The tree as edited, the selected node, and the tree widget's picture of them.
    const settings::EditorTree& EditedTree() const { return tree_; }
    settings::NodePath SelectedPath() const;
    void SelectPath(const settings::NodePath& path);
    BookmarkTreeWidget* Tree() const { return treeView_; }
    QTreeWidgetItem* ItemAt(const settings::NodePath& path) const;

    // The editor's commands; the buttons run them whatever the popup's enabled rules say.
    void NewFolder();
    void Rename();
    void Delete();
    void MoveUp();
    void MoveDown();
    void MoveLeft();

    // What a drop at the viewport point does, and the drop itself with the selected node.
    settings::DropPlace DropPlaceAt(const QPoint& at, settings::NodePath& target) const;
    void DropAt(const QPoint& at);

    QMenu* PopupMenu() const { return popup_; }
    QAction* newFolderAction;
    QAction* renameAction;
    QAction* deleteAction;
    QAction* moveLeftAction;
    QAction* moveUpAction;
    QAction* moveDownAction;
    QPushButton* moveLeftButton;
    QPushButton* moveUpButton;
    QPushButton* moveDownButton;
    QPushButton* newFolderButton;
    QPushButton* deleteButton;
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildActions();
    void Rebuild(const settings::NodePath& selected);
    void AddItems(const std::vector<settings::BookmarkNode>& nodes, QTreeWidgetItem* parent);
    settings::NodePath PathOf(QTreeWidgetItem* item) const;
    void RenameBookmark(QTreeWidgetItem* item);
    void FolderRenamed(QTreeWidgetItem* item);
    void ExpansionChanged(QTreeWidgetItem* item, bool expanded);
    void UpdateActions();

    NewBookmarkDialog& nameDialog_;
    QDialogButtonBox* buttons_ = nullptr;
    settings::EditorTree tree_;
    BookmarkTreeWidget* treeView_;
    QMenu* popup_;
    bool rebuilding_ = false;
};

}  // namespace tolvaro::gui
