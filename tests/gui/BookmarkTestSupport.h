// What the bookmark tests share: answers to modal dialogs given from the event loop they run
// in, and one-line pictures of the bookmark menu and of the editor's tree.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace tolvaro::gui::testing {

// Runs `answer` on the next modal dialog of the type once it is up. Gives up after five seconds,
// so a dialog that never comes fails the test instead of hanging it.
template <typename Dialog>
void WhenShown(std::function<void(Dialog*)> answer) {
    auto* timer = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, ticks, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog && ++*ticks < 500) return;
        timer->stop();
        timer->deleteLater();
        if (dialog) answer(dialog);
    });
    timer->start(10);
}

// The entries of a menu below its first `skip` ones: "Folder{entry, ...}" for a submenu.
inline QString DescribeMenu(const QMenu* menu, int skip = 0) {
    QStringList entries;
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = skip; i < actions.size(); ++i) {
        const QAction* action = actions[i];
        if (const QMenu* submenu = action->menu())
            entries << action->text() + "{" + DescribeMenu(submenu) + "}";
        else
            entries << action->text();
    }
    return entries.join(", ");
}

// The tree's items: "Folder{...}" for an item with children or marked as folder, "+" after the
// label of an expanded one when asked for.
inline QString DescribeItems(const QList<QTreeWidgetItem*>& items, bool expansion,
                             const std::function<bool(const QTreeWidgetItem*)>& isFolder) {
    QStringList entries;
    for (const QTreeWidgetItem* item : items) {
        QString entry = item->text(0);
        if (isFolder(item)) {
            if (expansion && item->isExpanded()) entry += "+";
            QList<QTreeWidgetItem*> children;
            for (int i = 0; i < item->childCount(); ++i) children << item->child(i);
            entry += "{" + DescribeItems(children, expansion, isFolder) + "}";
        }
        entries << entry;
    }
    return entries.join(", ");
}

}  // namespace tolvaro::gui::testing
