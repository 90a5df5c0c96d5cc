// Every user command of the main window as one QAction: caption, shortcut, hint, picture and
// check state. Menus, toolbars and popups all show these same actions, so a command is enabled
// and checked in one place.
#pragma once

#include <QAction>
#include <QObject>

namespace tolvaro::gui {

struct CommandSet {
    explicit CommandSet(QObject* owner);

    QAction* acNew;
    QAction* acOpenDB;
    QAction* acAddFile;
    QAction* acExit;
    QAction* acFind;
    QAction* acFindInText;
    QAction* acFindNextInText;
    QAction* acGoToMailNum;
    QAction* acSettings;
    QAction* acHeader;
    QAction* acToolBar;
    QAction* acStatusBar;
    QAction* acID;
    QAction* acAutor;
    QAction* acDate;
    QAction* acShowAll;
    QAction* acShowFound;
    QAction* acSaveFilter;
    QAction* acLoadFilter;
    QAction* acWordWrap;
    QAction* acSaveToINI;
    QAction* acSortID;
    QAction* acSortSubject;
    QAction* acBookmarks;
    QAction* acAddBookmark;
    QAction* acBookmarkSetting;
    QAction* acCopy;
    QAction* acSelectAll;
    QAction* acPrint;
    QAction* acPrintPreview;
    QAction* acMailToAutor;
    QAction* acGoToURL;
    QAction* acCopyURL;
    QAction* acDBInfo;
    QAction* acHelp;
    QAction* acInfo;
    // The pane popup's own entry, not a command of the table.
    QAction* miCopyToClipboard;
};

}  // namespace tolvaro::gui
