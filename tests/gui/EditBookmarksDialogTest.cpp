// The bookmark editor on its own: the tree it shows, its commands through the popup entries,
// the buttons and the keys, renaming, and drops at points over the real tree.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "BookmarkTestSupport.h"
#include "ScriptedPrompts.h"
#include "core/settings/Bookmarks.h"
#include "core/util/Cp1250.h"
#include "gui/settings/EditBookmarksDialog.h"
#include "gui/settings/NewBookmarkDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using tolvaro::gui::testing::DescribeItems;
using tolvaro::gui::testing::WhenShown;

namespace {

// Goes through LoadBookmarks, so the editor is given a tree built by the same rules as one read
// from a side file.
settings::BookmarkTree MenuOf(const QStringList& paths) {
    std::vector<std::string> stored;
    for (const QString& path : paths) stored.push_back(ToCp1250(path));
    settings::BookmarkTree menu;
    settings::LoadBookmarks(menu, stored);
    return menu;
}

// Turns a menu back into its stored paths, which show the message IDs and the order along with the
// names.
QStringList PathsOf(const settings::BookmarkTree& menu) {
    QStringList paths;
    for (const std::string& path : settings::SaveBookmarks(menu)) paths << ToQt(path);
    return paths;
}

// "0.1.2" is the path {0, 1, 2}; "" no node.
settings::NodePath PathFrom(const QString& text) {
    settings::NodePath path;
    // Skipping empty parts is what makes "" the empty path. Without it the split would yield one
    // empty part, which toUInt() reads as 0, and the path would name the first node.
    for (const QString& part : text.split('.', Qt::SkipEmptyParts)) path.push_back(part.toUInt());
    return path;
}

// The reverse of PathFrom. The empty path of a tree without a selection becomes "".
QString TextOf(const settings::NodePath& path) {
    QStringList parts;
    for (const size_t index : path) parts << QString::number(index);
    return parts.join('.');
}

// A folder A holding x and the folder B (y, z), and the bookmark w at the top level.
const QStringList kSample = {"A|x|1", "A|B|y|2", "A|B|z|3", "w|4"};
// The picture of kSample, to be changed together with it. A bookmark's label ends in its message
// ID. The paths used below are 0 for A, 0.0 for x, 0.1 for B, 0.1.0 for y, 0.1.1 for z and 1 for
// w.
const QString kSampleTree = "A{x [1], B{y [2], z [3]}}, w [4]";

}  // namespace

// Drives the editor without a main window. A test fills the tree from stored paths, selects a node
// by its path, runs a command by button, popup entry, key or drop point, and compares the picture
// of the tree and the selected path with what it expects. Where names or IDs matter, the tree is
// also applied to an empty menu and read back as paths. Confirmations are answered by the scripted
// prompts, name dialogs by WhenShown.
class EditBookmarksDialogTest : public QObject {
    Q_OBJECT

  private:
    // Declared first: the dialogs given them go before them.
    testing::ScriptedPrompts prompts_;
    // The editor is built on this dialog and asks for names through it, so it has to outlive the
    // editor.
    std::unique_ptr<NewBookmarkDialog> names_;
    std::unique_ptr<EditBookmarksDialog> editor_;
    // The texts of the confirmations asked so far. Messages of other kinds are answered but not
    // recorded.
    QStringList questions_;
    // The reply to the next message box. It is read at the moment of asking, so a test can change
    // it between two commands.
    bool answerYes_ = true;

    QString Picture(bool expansion = false) const {
        QList<QTreeWidgetItem*> top;
        for (int i = 0; i < editor_->Tree()->topLevelItemCount(); ++i)
            top << editor_->Tree()->topLevelItem(i);
        // Folders are told by their mark and not by their children, so an empty folder shows as
        // "N{}" and cannot be mistaken for a bookmark.
        return DescribeItems(top, expansion, &BookmarkTreeWidget::IsFolderItem);
    }

    void Open(const QStringList& paths) {
        editor_->FillTreeFromMenu(MenuOf(paths));
        editor_->show();
        // Key presses and editing in place depend on the focus, so the test goes on only once the
        // window is active.
        QVERIFY(QTest::qWaitForWindowActive(editor_.get()));
    }

  private slots:
    void init() {
        names_ = std::make_unique<NewBookmarkDialog>();
        editor_ = std::make_unique<EditBookmarksDialog>(nullptr, *names_);
        // Both dialogs get the scripted prompts, so that a message from either is answered here
        // and does not wait for a user.
        GivePrompts(*editor_, prompts_);
        GivePrompts(*names_, prompts_);
        questions_.clear();
        answerYes_ = true;
        prompts_.messageBox = [this](MessageKind kind, const QString&, const QString& text) {
            if (kind == MessageKind::Confirmation) questions_ << text;
            return answerYes_;
        };
    }

    void cleanup() {
        // Reverse order of creation: the editor goes first because it was given the name dialog.
        editor_.reset();
        names_.reset();
    }

    void showsTheMenuWithFoldersCollapsed() {
        Open(kSample);
        QCOMPARE(editor_->windowTitle(), Cz("Editace záložek"));
        QVERIFY(editor_->minimumWidth() >= 355 && editor_->minimumHeight() >= 275);
        // The picture is taken with expansion marks, and the expected text has no "+", so this
        // also proves that A and B start collapsed.
        QCOMPARE(Picture(true), kSampleTree);
        QVERIFY(editor_->Tree()->currentItem() == nullptr);
        // A and its sub-folder B share one icon, and the bookmark w has another.
        QCOMPARE(editor_->Tree()->topLevelItem(0)->icon(0).cacheKey(),
                 editor_->Tree()->topLevelItem(0)->child(1)->icon(0).cacheKey());
        QVERIFY(editor_->Tree()->topLevelItem(0)->icon(0).cacheKey() !=
                editor_->Tree()->topLevelItem(1)->icon(0).cacheKey());
        const QStringList captions = {Cz("Doleva"),  Cz("&Nahoru"), Cz("&Dolů"),  Cz("&Nová"),
                                      Cz("&Smazat"), Cz("&OK"),     Cz("&Zrušit")};
        // Must stay in the order of the captions above, as the two lists are compared index by
        // index.
        const QList<QPushButton*> buttons = {editor_->moveLeftButton, editor_->moveUpButton,
                                             editor_->moveDownButton, editor_->newFolderButton,
                                             editor_->deleteButton,   editor_->OkButton(),
                                             editor_->CancelButton()};
        for (int i = 0; i < buttons.size(); ++i) QCOMPARE(buttons[i]->text(), captions[i]);
    }

    void commands_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("selectedAfter");
        // The popup entry is disabled here, and triggering a disabled action does nothing.
        QTest::newRow("popup up at the top of a level is off") << "0"
                                                               << "moveUp" << kSampleTree << "0";
        // The selection goes with the moved node: w leaves index 1 for index 0.
        QTest::newRow("button up") << "1"
                                   << "moveUpButton"
                                   << "w [4], A{x [1], B{y [2], z [3]}}"
                                   << "0";
        QTest::newRow("popup down in a folder") << "0.1.0"
                                                << "moveDown"
                                                << "A{x [1], B{z [3], y [2]}}, w [4]"
                                                << "0.1.1";
        QTest::newRow("button down at the end of a level")
            << "1"
            << "moveDownButton" << kSampleTree << "1";
        // Moving left takes y out of B and puts it right behind B in the parent A, so 0.1.0
        // becomes 0.2.
        QTest::newRow("popup left") << "0.1.0"
                                    << "moveLeft"
                                    << "A{x [1], B{z [3]}, y [2]}, w [4]"
                                    << "0.2";
        QTest::newRow("popup left on the top level is off") << "0"
                                                            << "moveLeft" << kSampleTree << "0";
        // Here the button differs from the popup entry, which is off on the top level. The button
        // moves A behind w, from index 0 to index 1.
        QTest::newRow("button left on the top level") << "0"
                                                      << "moveLeftButton"
                                                      << "w [4], A{x [1], B{y [2], z [3]}}"
                                                      << "1";
        // The folder goes with its contents, and the selection falls to the sibling before it,
        // from 0.1 to 0.0.
        QTest::newRow("popup delete of a folder") << "0.1"
                                                  << "delete"
                                                  << "A{x [1]}, w [4]"
                                                  << "0.0";
        QTest::newRow("button delete") << "1"
                                       << "deleteButton"
                                       << "A{x [1], B{y [2], z [3]}}"
                                       << "0";
        // The buttons stay enabled without a selection, so their commands have to cope with an
        // empty path and leave the tree alone.
        QTest::newRow("buttons without a selection") << ""
                                                     << "deleteButton" << kSampleTree << "";
        QTest::newRow("left without a selection") << ""
                                                  << "moveLeftButton" << kSampleTree << "";
    }

    void commands() {
        QFETCH(QString, selected);
        QFETCH(QString, command);
        QFETCH(QString, tree);
        QFETCH(QString, selectedAfter);
        Open(kSample);
        editor_->SelectPath(PathFrom(selected));
        // A command is the object name of a button or of a popup action. The lookup by type and
        // name finds no button for a name such as "moveUp", and the action is triggered instead.
        if (auto* button = editor_->findChild<QPushButton*>(command))
            button->click();
        else
            editor_->findChild<QAction*>(command)->trigger();
        // Leaves out the expansion marks, so the rows say nothing about which folders a command
        // opens.
        QCOMPARE(Picture(), tree);
        QCOMPARE(TextOf(editor_->SelectedPath()), selectedAfter);
    }

    void popupEntriesFollowTheSelection_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("enabled");  // rename, delete, left, up, down as 0 or 1
        QTest::newRow("nothing") << ""
                                 << "00000";
        // A on the top level cannot go left, and being first it cannot go up, which leaves rename,
        // delete and down.
        QTest::newRow("first top-level folder") << "0"
                                                << "11001";
        QTest::newRow("last top-level bookmark") << "1"
                                                 << "11010";
        // y is the first of two entries in B, so it can go left and down but not up.
        QTest::newRow("middle of a folder") << "0.1.0"
                                            << "11101";
        // B is the last entry of A, so up and left are on and down is off.
        QTest::newRow("end of a folder") << "0.1"
                                         << "11110";
    }

    void popupEntriesFollowTheSelection() {
        QFETCH(QString, selected);
        QFETCH(QString, enabled);
        Open(kSample);
        editor_->SelectPath(PathFrom(selected));
        const QList<QAction*> actions = {editor_->renameAction, editor_->deleteAction,
                                         editor_->moveLeftAction, editor_->moveUpAction,
                                         editor_->moveDownAction};
        // The digit at index i belongs to the action at index i, so this list must keep the order
        // named at the data column.
        for (int i = 0; i < actions.size(); ++i)
            QVERIFY2(actions[i]->isEnabled() == (enabled[i] == '1'),
                     qPrintable(actions[i]->objectName()));
        // A new folder needs no selection, as it can go on the top level.
        QVERIFY(editor_->newFolderAction->isEnabled());
        // Unlike the popup entries, the buttons do not follow the selection. They are enabled in
        // each row, even with nothing selected.
        for (QPushButton* button :
             {editor_->moveLeftButton, editor_->moveUpButton, editor_->moveDownButton,
              editor_->newFolderButton, editor_->deleteButton})
            QVERIFY(button->isEnabled());
    }

    void deleteAsksFirst() {
        Open(kSample);
        editor_->SelectPath({0});
        answerYes_ = false;
        QTest::keyClick(editor_->Tree(), Qt::Key_Delete);
        // One question by now, and after the refusal the tree must be unchanged.
        QCOMPARE(questions_, QStringList{Cz("Opravdu chcete smazat vybranou položku?")});
        QCOMPARE(Picture(), kSampleTree);
        answerYes_ = true;
        // Pressed again without selecting anew, so the refusal must also have left the selection
        // on A. This time A goes with its whole contents and only w is left.
        QTest::keyClick(editor_->Tree(), Qt::Key_Delete);
        QCOMPARE(Picture(), QString("w [4]"));
    }

    void newFolderByInsert_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("tree");
        QTest::addColumn<QString>("selectedAfter");
        // With nothing selected the folder goes to the end of the top level, behind A and w, and
        // so gets index 2.
        QTest::newRow("nothing selected") << ""
                                          << "Nová" << kSampleTree + ", Nová{}"
                                          << "2";
        // A selected folder takes the new one as its last child, here behind y and z.
        QTest::newRow("into a folder") << "0.1"
                                       << "N"
                                       << "A{x [1], B{y [2], z [3], N{}}}, w [4]"
                                       << "0.1.2";
        // With a bookmark selected the folder joins the same parent, but at its end: x is 0.0 and
        // the new folder 0.2, behind B.
        QTest::newRow("beside a bookmark") << "0.0"
                                           << "N"
                                           << "A{x [1], B{y [2], z [3]}, N{}}, w [4]"
                                           << "0.2";
        // An empty answer makes the test press Cancel, and the tree and the selection must stay.
        QTest::newRow("cancelled") << "0"
                                   << "" << kSampleTree << "0";
    }

    void newFolderByInsert() {
        QFETCH(QString, selected);
        QFETCH(QString, answer);
        QFETCH(QString, tree);
        QFETCH(QString, selectedAfter);
        Open(kSample);
        editor_->SelectPath(PathFrom(selected));
        QString title, prompt;
        // Armed before the key press, which returns only when the dialog is closed. The dialog is
        // the one that names bookmarks, so its title and prompt are checked for the folder
        // wording.
        WhenShown<NewBookmarkDialog>([&](NewBookmarkDialog* dialog) {
            title = dialog->windowTitle();
            prompt = dialog->PromptLabel()->text();
            dialog->NameField()->setText(answer);
            (answer.isEmpty() ? dialog->CancelButton() : dialog->OkButton())->click();
        });
        QTest::keyClick(editor_->Tree(), Qt::Key_Insert);
        QCOMPARE(title, Cz("Nová složka"));
        QCOMPARE(prompt, Cz("Název nové složky:"));
        QCOMPARE(Picture(), tree);
        QCOMPARE(TextOf(editor_->SelectedPath()), selectedAfter);
        // The new folder has to be in sight. Since the folders start collapsed, its parent must
        // have been expanded for it, unless it stands on the top level.
        if (!answer.isEmpty())
            QVERIFY(editor_->Tree()->currentItem()->parent() == nullptr ||
                    editor_->Tree()->currentItem()->parent()->isExpanded());
    }

    void renamesABookmarkThroughTheNameDialog_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("paths");
        // The new name ends like a label with an ID. The message must still be 5 and the "[2]"
        // part of the name.
        QTest::newRow("new name") << Cz("Odpověď [2]") << QStringList{Cz("Odpověď [2]|5"), "F|y|6"};
        // OK with an empty field is no error: the bookmark keeps its name and ID.
        QTest::newRow("empty name keeps the old")
            << "" << QStringList{"Re: [konf] Dotaz|5", "F|y|6"};
        // The bar takes effect when the paths are built: "F|z" with ID 5 gives "F|z|5", which
        // shares the folder F with y and comes first because the bookmark stood first.
        QTest::newRow("a bar files it into a folder") << "F|z" << QStringList{"F|z|5", "F|y|6"};
    }

    void renamesABookmarkThroughTheNameDialog() {
        QFETCH(QString, answer);
        QFETCH(QStringList, paths);
        Open({"Re: [konf] Dotaz|5", "F|y|6"});
        editor_->SelectPath({0});
        QString offered, title, prompt;
        WhenShown<NewBookmarkDialog>([&](NewBookmarkDialog* dialog) {
            offered = dialog->NameField()->text();
            title = dialog->windowTitle();
            prompt = dialog->PromptLabel()->text();
            dialog->NameField()->setText(answer);
            dialog->OkButton()->click();
        });
        QTest::keyClick(editor_->Tree(), Qt::Key_F2);
        // Only the ID at the end of the label is left out of the offered name. The brackets inside
        // the subject stay.
        QCOMPARE(offered, QString("Re: [konf] Dotaz"));
        QCOMPARE(title, Cz("Přejmenování záložky"));
        QCOMPARE(prompt, Cz("Nové jméno záložky:"));
        // A bookmark is renamed in the dialog, so no line edit may have opened in the tree, as it
        // does for a folder.
        QVERIFY(editor_->Tree()->findChild<QLineEdit*>() == nullptr);
        // Even the name with a bar leaves the node where it was in the tree.
        QCOMPARE(TextOf(editor_->SelectedPath()), QString("0"));
        settings::BookmarkTree menu;
        // Applied to an empty menu, so the paths come from the tree alone.
        editor_->ApplyTreeToMenu(menu);
        QCOMPARE(PathsOf(menu), paths);
    }

    void renamesAFolderInPlace() {
        Open(kSample);
        editor_->SelectPath({0});
        editor_->renameAction->trigger();
        // Editing in place puts a line edit into the tree. Finding it there proves that the
        // folder's name is edited without the dialog.
        auto* field = editor_->Tree()->findChild<QLineEdit*>();
        QVERIFY(field);
        field->selectAll();
        field->insert(Cz("Články"));
        QTest::keyClick(field, Qt::Key_Return);
        // The view's delegate takes over the text only after the key press has been handled, so
        // the comparison is repeated until the event loop has got there.
        QTRY_COMPARE(Picture(), Cz("Články{x [1], B{y [2], z [3]}}, w [4]"));
        settings::BookmarkTree menu;
        editor_->ApplyTreeToMenu(menu);
        // Renaming one folder changes the paths of the three bookmarks below it, while w keeps its
        // own.
        QCOMPARE(PathsOf(menu),
                 (QStringList{Cz("Články|x|1"), Cz("Články|B|y|2"), Cz("Články|B|z|3"), "w|4"}));
    }

    void drops_data() {
        QTest::addColumn<QString>("dragged");
        // One of "label", "indent", "button", "right" or "below", turned into a point over the
        // tree by the test. All but "below" are measured from the target's row.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("target");
        // The path of a folder to open before the drop, or empty for none. A target inside A needs
        // A open to have a row on the screen.
        QTest::addColumn<QString>("expand");
        QTest::addColumn<QString>("tree");  // empty: nothing moves
        QTest::addColumn<QString>("selectedAfter");
        // A drop on a folder's label appends to the folder and opens it: w becomes the third child
        // of A, 0.2, and A gains its "+".
        QTest::newRow("onto a collapsed folder's label") << "1"
                                                         << "label"
                                                         << "0"
                                                         << ""
                                                         << "A+{x [1], B{y [2], z [3]}, w [4]}"
                                                         << "0.2";
        QTest::newRow("onto a sub-folder's label") << "1"
                                                   << "label"
                                                   << "0.1"
                                                   << "0"
                                                   << "A+{x [1], B+{y [2], z [3], w [4]}}"
                                                   << "0.1.2";
        // A drop left of a node inserts before it on the same level, even if the node is a folder:
        // w takes index 1 in A, and B moves to 2.
        QTest::newRow("into a folder's indentation") << "1"
                                                     << "indent"
                                                     << "0.1"
                                                     << "0"
                                                     << "A+{x [1], w [4], B{y [2], z [3]}}"
                                                     << "0.1";
        QTest::newRow("into a bookmark's indentation") << "1"
                                                       << "indent"
                                                       << "0.0"
                                                       << "0"
                                                       << "A+{w [4], x [1], B{y [2], z [3]}}"
                                                       << "0.0";
        // A bookmark cannot hold children, so a drop on its label inserts before it: B leaves A
        // and lands between A and w.
        QTest::newRow("onto a bookmark's label") << "0.1"
                                                 << "label"
                                                 << "1"
                                                 << "0"
                                                 << "A+{x [1]}, B{y [2], z [3]}, w [4]"
                                                 << "1";
        // The empty space below the rows stands for the end of the top level, so x leaves A and
        // gets index 2, behind w.
        QTest::newRow("below the last node") << "0.0"
                                             << "below"
                                             << ""
                                             << "0"
                                             << "A+{B{y [2], z [3]}}, w [4], x [1]"
                                             << "2";
        QTest::newRow("on an expand button") << "1"
                                             << "button"
                                             << "0.1"
                                             << "0"
                                             << ""
                                             << "1";
        QTest::newRow("right of a label") << "1"
                                          << "right"
                                          << "0"
                                          << ""
                                          << ""
                                          << "1";
        // A folder must not end up inside itself, at whatever depth. The move is refused and the
        // selection stays on A.
        QTest::newRow("a folder onto its sub-folder") << "0"
                                                      << "label"
                                                      << "0.1"
                                                      << "0"
                                                      << ""
                                                      << "0";
        // The place before B lies inside A as well, so it is closed to A although B itself is not
        // the new parent.
        QTest::newRow("a folder into its sub-folder's indentation") << "0"
                                                                    << "indent"
                                                                    << "0.1"
                                                                    << "0"
                                                                    << ""
                                                                    << "0";
        QTest::newRow("a folder onto itself") << "0"
                                              << "label"
                                              << "0"
                                              << ""
                                              << ""
                                              << "0";
    }

    void drops() {
        QFETCH(QString, dragged);
        QFETCH(QString, place);
        QFETCH(QString, target);
        QFETCH(QString, expand);
        QFETCH(QString, tree);
        QFETCH(QString, selectedAfter);
        Open(kSample);
        BookmarkTreeWidget* view = editor_->Tree();
        if (!expand.isEmpty()) editor_->ItemAt(PathFrom(expand))->setExpanded(true);
        editor_->SelectPath(PathFrom(dragged));
        // Taken after the expansion, so a refused drop must leave both the nodes and the open
        // folders as they are.
        const QString before = Picture(true);

        QPoint at;
        if (place == "below") {
            // Three pixels above the lower edge of the view. The sample has few enough rows for
            // this point to lie below the last one.
            at = QPoint(20, view->viewport()->height() - 3);
        } else {
            // The rectangle starts right of the indentation and the expand button and reaches to
            // the end of the column, not of the text.
            const QRect cell = view->visualItemRect(editor_->ItemAt(PathFrom(target)));
            const int y = cell.center().y();
            if (place == "label") at = QPoint(cell.left() + 6, y);
            // Goes past the expand button, which takes up the one indentation left of the cell. If
            // the cell began at 40 with an indentation of 20, the point would be at 16 and the
            // button's middle, used below, at 30.
            if (place == "indent") at = QPoint(cell.left() - view->indentation() - 4, y);
            if (place == "button") at = QPoint(cell.left() - view->indentation() / 2, y);
            // Still inside the cell but far beyond the short label, which must not count as a hit
            // on it.
            if (place == "right") at = QPoint(cell.right() - 2, y);
        }
        // The offscreen platform runs no drag of its own; the tree hands its drop point to
        // this same call.
        editor_->DropAt(at);
        // An empty expectation stands for a refused drop, so the picture from before it is
        // compared, expansion marks included.
        QCOMPARE(Picture(true), tree.isEmpty() ? before : tree);
        QCOMPARE(TextOf(editor_->SelectedPath()), selectedAfter);
    }
};

QTEST_MAIN(EditBookmarksDialogTest)
#include "EditBookmarksDialogTest.moc"
