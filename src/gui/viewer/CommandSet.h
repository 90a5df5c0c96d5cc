// Every user command of the main window as one QAction: caption, shortcut, hint, picture and
// check state. Menus, toolbars and popups all show these same actions, so a command is enabled
// and checked in one place.
#pragma once

#include <QAction>
#include <QObject>

namespace tolvaro::gui {

struct CommandSet {
    explicit CommandSet(QObject* owner);

    QAction* newDatabase = nullptr;
    QAction* openDatabase = nullptr;
    QAction* addData = nullptr;
    // A list's archive from its web address, and the update of the lists fetched before.
    QAction* addFromWeb = nullptr;
    QAction* updateLists = nullptr;
    QAction* exit = nullptr;
    QAction* find = nullptr;
    QAction* findInText = nullptr;
    QAction* findNextInText = nullptr;
    QAction* goToMessage = nullptr;
    QAction* focusFilter = nullptr;
    QAction* settings = nullptr;
    QAction* showHeader = nullptr;
    QAction* showToolBar = nullptr;
    QAction* showStatusBar = nullptr;
    QAction* showIdColumn = nullptr;
    QAction* showAuthorColumn = nullptr;
    QAction* showDateColumn = nullptr;
    QAction* showAll = nullptr;
    QAction* showFound = nullptr;
    QAction* saveSelection = nullptr;
    QAction* loadSelection = nullptr;
    QAction* wordWrap = nullptr;
    QAction* saveSettings = nullptr;
    QAction* sortById = nullptr;
    QAction* sortBySubject = nullptr;
    QAction* sortByDate = nullptr;
    QAction* sortByAuthor = nullptr;
    QAction* sortByThreads = nullptr;
    QAction* nextInThread = nullptr;
    QAction* priorInThread = nullptr;
    QAction* bookmarks = nullptr;
    QAction* addBookmark = nullptr;
    QAction* editBookmarks = nullptr;
    QAction* copy = nullptr;
    QAction* selectAll = nullptr;
    QAction* print = nullptr;
    QAction* printPreview = nullptr;
    QAction* mailToAuthor = nullptr;
    QAction* openLink = nullptr;
    QAction* copyLink = nullptr;
    QAction* databaseInfo = nullptr;
    QAction* help = nullptr;
    QAction* about = nullptr;
    // The pane popup's own entry, beside the menus' Copy.
    QAction* copyToClipboard = nullptr;
    // The archive at a glance and the found set taken elsewhere.
    QAction* overview = nullptr;
    QAction* exportMbox = nullptr;
    QAction* exportPdf = nullptr;
    // The current message's original, as its input held it.
    QAction* showSource = nullptr;
};

}  // namespace tolvaro::gui
