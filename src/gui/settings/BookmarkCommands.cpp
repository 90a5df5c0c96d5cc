#include "gui/settings/BookmarkCommands.h"

#include <QMenu>

#include <algorithm>
#include <span>

#include <QAction>
#include <QLineEdit>
#include <QMenu>

#include "gui/settings/EditBookmarksDialog.h"
#include "gui/settings/NewBookmarkDialog.h"
#include "gui/util/Icons.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {
namespace {

// The menu's three fixed entries: "Přidat aktuální příspěvek", "Nastavení záložek", a separator.
constexpr int kFixedEntries = 3;

// A name as a menu caption: "&" is a character of the name, not a mnemonic.
QString CaptionOf(const std::string& name) {
    // Qt shows a doubled ampersand as a single one, so "R&D" is passed as "R&&D" and appears as
    // "R&D".
    QString caption = ToQt(name);
    caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return caption;
}

}  // namespace

BookmarkCommands::BookmarkCommands(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    const CommandSet& c = window.Commands();
    connect(c.addBookmark, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { AddCurrentMessage(); }); });
    connect(c.editBookmarks, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { EditBookmarks(); }); });
    connect(&window.Model(), &SessionModel::databaseChanged, this, [this] { LoadFromSideFile(); });
    // The signal covers only later changes, so the database open now is loaded by hand. This
    // already rebuilds the menu, so the window must have its bookmark menu with the fixed entries
    // before this object is created.
    LoadFromSideFile();
}

NewBookmarkDialog& BookmarkCommands::NameDialog() {
    if (!nameDialog_) nameDialog_ = new NewBookmarkDialog(window_.DialogParent());
    return *nameDialog_;
}

EditBookmarksDialog& BookmarkCommands::Editor() {
    // The editor gets the same name dialog that AddCurrentMessage uses, so opening the editor
    // first creates that dialog too.
    if (!editor_) editor_ = new EditBookmarksDialog(window_.DialogParent(), NameDialog());
    return *editor_;
}

void BookmarkCommands::AddCurrentMessage() {
    SessionModel& model = window_.Model();
    // Without a current message there is nothing a bookmark could lead back to.
    if (!model.HasCurrent()) return;
    const store::MessageRecord row = model.RowAt(model.Cursor().Position());

    NewBookmarkDialog& dialog = NameDialog();
    dialog.NameField()->setText(ToQt(row.subject, window_.Model().Texts()));
    const QString name = dialog.AskName(Cz("Nová záložka"), Cz("Název nové záložky:"));
    if (name.isEmpty()) return;
    // The side file keeps its bookmarks in code page 1250, also those of a UTF-8 database.
    std::string path = ToCp1250(name);
    path += '|';
    path += std::to_string(row.id);
    if (settings::AddBookmarkPath(tree_, path)) TreeChanged();
}

void BookmarkCommands::FollowBookmark(int32_t id) {
    bool found = false;
    SessionModel& model = window_.Model();
    if (model.IsOpen() && model.Cursor().IsOpen()) {
        // The message is looked for among the listed ones (a folded thread opens); the cursor
        // moves only to it.
        found = model.MoveToId(id);
    }
    if (!found) ShowPlainMessage(window_.DialogParent(), Cz("Záložka nebyla nalezena!"));
}

void BookmarkCommands::EditBookmarks() {
    if (Editor().Edit(tree_)) TreeChanged();
}

void BookmarkCommands::LoadFromSideFile() {
    settings::LoadBookmarks(tree_, window_.Model().Session().Side().bookmarks);
    // The list just read is also written back, in the form SaveBookmarks gives it.
    TreeChanged();
}

void BookmarkCommands::TreeChanged() {
    // The side file stores what the menu shows, as it would read it back.
    window_.Model().SetBookmarks(settings::SaveBookmarks(tree_));
    RebuildMenu();
}

void BookmarkCommands::RebuildMenu() {
    QMenu* menu = window_.BookmarkMenu();
    // This list is a copy, so removing actions from the menu inside the loop does not shift the
    // indices. With five actions, 3 and 4 are removed and 0 to 2 stay.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = kFixedEntries; i < actions.size(); ++i) {
        QAction* action = actions[i];
        menu->removeAction(action);
        // A folder's action belongs to its submenu, so the submenu is what gets deleted, and
        // nested folders and bookmarks go with it as its children. deleteLater waits for the event
        // loop, so nothing is destroyed while its own signal may still be running.
        if (QMenu* submenu = action->menu())
            submenu->deleteLater();
        else
            action->deleteLater();
    }
    AddMenuEntries(menu, tree_.entries);
}

void BookmarkCommands::AddMenuEntries(QMenu* menu,
                                      const std::vector<settings::BookmarkEntry>& entries) {
    for (const settings::BookmarkEntry& entry : entries) {
        // The bookmark flag chooses just the icon; whether the entry opens as a submenu depends on
        // its having children.
        const QIcon icon = entry.bookmark ? BookmarkIcon() : CommandIcon("bookmarks");
        if (!entry.children.empty()) {
            auto* folder = new QMenu(CaptionOf(entry.name), menu);
            folder->setObjectName("bookmarkFolder");
            folder->setIcon(icon);
            menu->addMenu(folder);
            // Each level fills its own submenu before the next sibling is added, so the menu keeps
            // the order and nesting of the tree.
            AddMenuEntries(folder, entry.children);
            continue;
        }
        auto* bookmark = new QAction(icon, CaptionOf(entry.name), menu);
        bookmark->setObjectName("bookmark");
        bookmark->setData(entry.id);
        // The handler keeps its own copy of the id, because the entry is a reference into the
        // tree, which may have changed by the time the action is chosen.
        const int32_t id = entry.id;
        connect(bookmark, &QAction::triggered, this, [this, id] {
            ShowFailuresOf(window_.DialogParent(), [this, id] { FollowBookmark(id); });
        });
        menu->addAction(bookmark);
    }
}

}  // namespace tolvaro::gui
