// The main window's parts, found by their object names as a user finds them by their role.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QObject>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "gui/viewer/HelpDialog.h"

namespace tolvaro::gui {

// Searches the window's whole tree of children, hidden ones included, for an object that matches
// both the type and the name. A miss ends the test program through qFatal, so callers can use the
// result without a null check. The window keeps ownership.
template <typename Part>
Part* PartOf(const QWidget& window, const QString& name) {
    Part* part = window.findChild<Part*>(name);
    if (!part) qFatal("The window has no part named %s", qPrintable(name));
    return part;
}

inline QTableView* GridOf(const QWidget& window) {
    return PartOf<QTableView>(window, "messageGrid");
}

inline QTextEdit* PaneOf(const QWidget& window) {
    return PartOf<QTextEdit>(window, "messagePane");
}

// The index becomes the end of the object name, so 0 looks for "statusPanel0"; an index without a
// panel ends in PartOf's qFatal.
inline QLabel* StatusPanelOf(const QWidget& window, int index) {
    return PartOf<QLabel>(window, QString("statusPanel%1").arg(index));
}

// 0 the subject, 1 the author, 2 the date.
inline QLabel* InfoValueOf(const QWidget& window, int index) {
    // The index picks straight from this array, so it must be 0, 1 or 2.
    const char* names[] = {"subjectValue", "authorValue", "dateValue"};
    return PartOf<QLabel>(window, names[index]);
}

inline QWidget* QuickSearchPanelOf(const QWidget& window) {
    return PartOf<QWidget>(window, "quickSearchPanel");
}

inline QLineEdit* QuickSearchEditOf(const QWidget& window) {
    return PartOf<QLineEdit>(window, "quickSearch");
}

inline QMenu* FileMenuOf(const QWidget& window) {
    return PartOf<QMenu>(window, "fileMenu");
}

inline QMenu* PaneMenuOf(const QWidget& window) {
    return PartOf<QMenu>(window, "paneMenu");
}

inline QMenu* BookmarkMenuOf(const QWidget& window) {
    return PartOf<QMenu>(window, "bookmarkMenu");
}

inline QTimer* DisplayTimerOf(const QWidget& window) {
    return PartOf<QTimer>(window, "displayTimer");
}

// Null until the guide has been opened once.
inline HelpDialog* HelpOf(const QWidget& window) {
    // Searches by type alone and not through PartOf, which would end the program where null is a
    // valid answer.
    return window.findChild<HelpDialog*>();
}

}  // namespace tolvaro::gui
