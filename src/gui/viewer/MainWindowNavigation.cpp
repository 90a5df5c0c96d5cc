// The main window's navigation: the sort orders, moving within a thread, going to a message by
// number or by the start of its subject, and the keys of the grid and the message pane.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include "core/util/UserError.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/GoToNumberDialog.h"
#include "gui/viewer/MainWindow.h"
#include "gui/viewer/MessageGridModel.h"
#include "gui/viewer/OrderKeysCommand.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

bool IsNavigationKey(int key) {
    switch (key) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            return true;
        default:
            return false;
    }
}

bool OnlyAlt(Qt::KeyboardModifiers modifiers) {
    return (modifiers & ~Qt::KeypadModifier) == Qt::AltModifier;
}

}  // namespace

QAction* MainWindow::OrderCommand(store::SortOrder order) const {
    switch (order) {
        case store::SortOrder::BySubject:
            return commands_.sortBySubject;
        case store::SortOrder::ByDate:
            return commands_.sortByDate;
        case store::SortOrder::ByAuthor:
            return commands_.sortByAuthor;
        case store::SortOrder::ByThreads:
            return commands_.sortByThreads;
        default:
            return commands_.sortById;
    }
}

// The orders that read keys compute them first for a database made before them; a stopped or
// failed computation leaves the order that was shown, and its command checked again.
void MainWindow::ChooseSortOrder(store::SortOrder order) {
    ChooseSortOrder(order, session_->Direction());
}

void MainWindow::ChooseSortOrder(store::SortOrder order, store::SortDirection direction) {
    if (!session_->PrepareOrder(order)) {
        FollowOrder();
        return;
    }
    static const char* const statusTexts[] = {
        "", "Uspořádávám zprávy podle názvu...", "Uspořádávám zprávy podle data...",
        "Uspořádávám zprávy podle autora...", "Uspořádávám zprávy do vláken..."};
    if (order != store::SortOrder::ById) ShowStatusText(Cz(statusTexts[static_cast<int>(order)]));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        session_->SetOrder(order, direction);
    } catch (const UserError& failure) {
        ReportFailure(texts::FailureText(failure.Details()));
    }
    QApplication::restoreOverrideCursor();
    ShowStatusText({});
}

// A click on a column's title sorts by that column, ascending; a click on the title of the
// order shown (the subject's in the thread order) turns the order round.
void MainWindow::SortByColumn(int column) {
    // The header turns its arrow on a click by itself; it shows the session's direction.
    FollowOrder();
    if (!session_->IsOpen()) return;
    static const store::SortOrder orders[] = {store::SortOrder::ById, store::SortOrder::BySubject,
                                              store::SortOrder::ByAuthor, store::SortOrder::ByDate};
    if (column < 0 || column >= MessageGridModel::kColumnCount) return;
    if (column != MessageGridModel::SortColumnOf(session_->Order())) {
        ChooseSortOrder(orders[column], store::SortDirection::Ascending);
        return;
    }
    const bool ascending = session_->Direction() == store::SortDirection::Ascending;
    ChooseSortOrder(session_->Order(),
                    ascending ? store::SortDirection::Descending : store::SortDirection::Ascending);
}

void MainWindow::StepInThread(bool forward) {
    if (!session_->IsOpen() || !session_->Cursor().IsOpen()) return;
    try {
        if (session_->StepInThread(forward)) return;
    } catch (const store::EngineError& failure) {
        ShowError(this, ToQt(texts::MessageNotReadText(failure)));
        return;
    }
    QApplication::beep();
}

void MainWindow::GoToMessage() {
    if (!session_->IsOpen()) return;
    if (session_->Order() == store::SortOrder::BySubject) {
        quickSearch_->clear();
        quickSearchPanel_->show();
        quickSearch_->setFocus();
        return;
    }
    if (!numberDialog_) numberDialog_ = new GoToNumberDialog(this);
    // The number typed is an ID, and IDs have gaps (skipped duplicates) and the found view
    // lists a few of them: the largest ID of the table bounds it, not the number of rows.
    numberDialog_->SetUpperBound(LargestMessageId());
    if (numberDialog_->exec() != QDialog::Accepted) return;
    session_->MoveToNearest(static_cast<int32_t>(numberDialog_->Number()));
}

int32_t MainWindow::LargestMessageId() {
    try {
        return session_->Reader().GetLastMessage().id;
    } catch (const store::EngineError&) {
        return session_->RowCount();
    }
}

void MainWindow::QuickSearchChanged(const QString& text) {
    if (!quickSearchPanel_->isVisible() || !session_->IsOpen()) return;
    if (text.isEmpty())
        session_->First();
    else
        session_->MoveToNearestSubject(FromQt(text, session_->Texts()));
}

void MainWindow::LeaveQuickSearch() {
    grid_->setFocus();
    quickSearchPanel_->hide();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == grid_ && (type == QEvent::KeyPress || type == QEvent::KeyRelease))
        return HandleGridKey(static_cast<QKeyEvent*>(event), type == QEvent::KeyPress);
    if (watched == pane_ && type == QEvent::KeyPress)
        return HandlePaneKey(static_cast<QKeyEvent*>(event));
    if (watched == quickSearch_) {
        if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                LeaveQuickSearch();
                return true;
            }
            if (key == Qt::Key_Escape) return true;  // acted on when released
        } else if (type == QEvent::KeyRelease &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            LeaveQuickSearch();
            return true;
        } else if (type == QEvent::FocusOut) {
            quickSearchPanel_->hide();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// In thread order the keys of mail programs fold the threads: Left and Right the current one,
// "*" opens all, a backslash folds all; those two are taken by what they type, whichever keys
// type them on the keyboard at hand.
bool MainWindow::HandleThreadFoldKey(QKeyEvent* key) {
    if (!session_->IsOpen() || session_->Order() != store::SortOrder::ByThreads) return false;
    const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier |
                                            Qt::MetaModifier | Qt::ShiftModifier)) == 0;
    if (plain && key->key() == Qt::Key_Left) {
        session_->CollapseThread();
    } else if (plain && key->key() == Qt::Key_Right) {
        session_->ExpandThread();
    } else if (key->text() == QLatin1String("*")) {
        session_->SetAllThreadsCollapsed(false);
    } else if (key->text() == QLatin1String("\\")) {
        session_->SetAllThreadsCollapsed(true);
    } else {
        return false;
    }
    return true;
}

bool MainWindow::HandleGridKey(QKeyEvent* key, bool pressed) {
    if (pressed && HandleThreadFoldKey(key)) return true;
    const bool alt = key->modifiers() & Qt::AltModifier;
    if (pressed && alt && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        // Alt+Up and Alt+Down move the pane's caret a line and scroll it; the grid stays.
        QTextCursor caret = pane_->textCursor();
        const int line = pane_->document()->findBlock(caret.selectionStart()).blockNumber();
        const int lines = pane_->document()->blockCount();
        QScrollBar* scroll = pane_->verticalScrollBar();
        if (key->key() == Qt::Key_Up && line > 0) {
            caret.setPosition(pane_->document()->findBlockByNumber(line - 1).position());
            pane_->setTextCursor(caret);
            scroll->setValue(scroll->value() - scroll->singleStep());
        } else if (key->key() == Qt::Key_Down && line < lines - 3) {
            caret.setPosition(pane_->document()->findBlockByNumber(line + 1).position());
            pane_->setTextCursor(caret);
            scroll->setValue(scroll->value() + scroll->singleStep());
        }
        return true;
    }
    if (pressed && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        pane_->setFocus();
        return true;
    }
    if (IsNavigationKey(key->key())) {
        // Holding a key moves through many rows; the pane is filled for the row it stops at.
        if (pressed) showEnabled_ = false;
        if (!pressed && !key->isAutoRepeat() && !OnlyAlt(key->modifiers())) {
            showEnabled_ = true;
            ShowMail();
        }
    }
    return false;
}

bool MainWindow::HandlePaneKey(QKeyEvent* key) {
    if (!(key->modifiers() & Qt::AltModifier) || !session_->IsOpen()) return false;
    const store::MessageCursor& cursor = session_->Cursor();
    if (key->key() == Qt::Key_Up && !cursor.AtStart()) {
        session_->Previous();
        pane_->moveCursor(QTextCursor::Start);
    } else if (key->key() == Qt::Key_Down && !cursor.AtEnd()) {
        session_->Next();
        pane_->moveCursor(QTextCursor::Start);
    }
    return false;
}

}  // namespace tolvaro::gui
