// The bookmark menu of the real window: adding the current message, following a bookmark, the
// editor's OK and Cancel, and the bookmarks' way through real side files as databases are
// opened, created and closed.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "BookmarkTestSupport.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/settings/SideFile.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "gui/settings/EditBookmarksDialog.h"
#include "gui/settings/NewBookmarkDialog.h"
#include "gui/util/Icons.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MainWindow.h"
#include "texts/MessageCatalogue.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using tolvaro::gui::testing::DescribeMenu;
using tolvaro::gui::testing::WhenShown;
using tolvaro::gui::testing::WindowFixture;

namespace {

// Turns window texts into the Cp1250 byte strings that a side file's bookmarks are made of,
// keeping their order, which is also the order of the menu.
std::vector<std::string> Cp1250Of(const QStringList& texts) {
    std::vector<std::string> converted;
    for (const QString& text : texts) converted.push_back(ToCp1250(text));
    return converted;
}

// The way back from stored bytes, so that expected paths can be written as plain lists and a
// failed comparison prints readable text.
QStringList QtOf(const std::vector<std::string>& texts) {
    QStringList converted;
    for (const std::string& text : texts) converted << ToQt(text);
    return converted;
}

// The first action of the menu tree with the caption, searched depth first.
QAction* FindEntry(QMenu* menu, const QString& caption) {
    // A caption is tested before its submenu is entered, so a folder's own entry wins over an
    // entry of the same name inside it. Texts are compared as the action holds them, with an
    // ampersand doubled.
    for (QAction* action : menu->actions()) {
        if (action->text() == caption) return action;
        if (action->menu())
            if (QAction* found = FindEntry(action->menu(), caption)) return found;
    }
    return nullptr;
}

}  // namespace

// Each test builds its databases on disk, opens them in a real window and triggers the window's
// own commands. A dialog's answer is armed with WhenShown before the command that opens it,
// because the trigger returns only after the dialog's own event loop has ended. Results are then
// read from three places: the menu, the session's bookmark list and the side file on disk.
class BookmarkCommandsTest : public QObject {
    Q_OBJECT

  private:
    // Made anew by init() and dropped by cleanup(). The windows are locals of the tests, so they
    // are gone before the fixture that made them.
    std::unique_ptr<WindowFixture> fixture_;

    // A database of the subjects in ID order 1, 2, 3..., with a side file holding the bookmark
    // paths when there are any.
    std::string DatabaseWith(const QString& name, const QStringList& subjects,
                             const QStringList& bookmarks = {}) {
        const std::string path = fixture_->PathOf(name);
        store::MessageStore::Create(path);
        auto store = store::MessageStore::Open(path);
        store::MessageWriter writer(store);
        int day = 1;
        // The day counter gives each message its own date: the first subject gets 1 Jan 2003, the
        // second 2 Jan 2003.
        for (const QString& subject : subjects)
            writer.Insert(ToCp1250(subject), "Autor", std::to_string(day++) + " Jan 2003",
                          "Text\r\n");
        writer.Commit();
        // Without bookmarks no side file is written, so the window then meets a database that has
        // none yet.
        if (!bookmarks.isEmpty()) {
            settings::SideFile side;
            side.bookmarks = Cp1250Of(bookmarks);
            settings::SaveSideFile(settings::SideFilePath(path), side);
        }
        return path;
    }

    static QString MenuOf(const MainWindow& window) {
        // Skips the two fixed commands and the separator, whose places theMenuShowsTheStoredTree
        // checks. An empty string therefore means a menu without bookmarks.
        return DescribeMenu(BookmarkMenuOf(window), 3);
    }

    static QStringList StoredIn(const std::string& database) {
        // Reads the file itself and not a window's session, so it shows only what has really been
        // saved by then.
        return QtOf(settings::LoadSideFile(settings::SideFilePath(database)).bookmarks);
    }

  private slots:
    // Qt Test calls this before each test and before each data row, so no row sees the files or
    // messages of another.
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        QVERIFY(fixture_->dir.isValid());
    }

    void cleanup() { fixture_.reset(); }

    void theMenuShowsTheStoredTree() {
        // In a path the last part is the message ID and the parts before it are folders and name.
        // The bookmark A gives way to the folder A that "A|B|2" needs, "bez cisla" has no ID and
        // is dropped, the two spellings of one folder merge under the first, and the path named
        // like the menu's own edit command is left out. Of seven paths four remain.
        const std::string path =
            DatabaseWith("konf.db", {"Prvni"},
                         {"A|1", "A|B|2", "bez cisla", Cz("Články|x|1"), Cz("ČLÁNKY|y|2"), "R&D|3",
                          Cz("Nastavení záložek|4")});
        auto window = fixture_->NewWindow();
        window->OpenDatabase(path);
        const QList<QAction*> actions = BookmarkMenuOf(*window)->actions();
        QCOMPARE(actions[0], window->Commands().addBookmark);
        QCOMPARE(actions[1], window->Commands().editBookmarks);
        QVERIFY(actions[2]->isSeparator());
        QCOMPARE(MenuOf(*window), Cz("A{B}, Články{x, y}, R&&D"));
        // What the side file will save is the menu as it reads back.
        QCOMPARE(QtOf(window->Model().Session().Side().bookmarks),
                 (QStringList{"A|B|2", Cz("Články|x|1"), Cz("Články|y|2"), "R&D|3"}));
        // Equal cache keys mean the entry carries the shared bookmark icon itself, not just one
        // that looks like it.
        QCOMPARE(FindEntry(BookmarkMenuOf(*window), "x")->icon().cacheKey(),
                 BookmarkIcon().cacheKey());
        QVERIFY(!FindEntry(BookmarkMenuOf(*window), Cz("Články"))->icon().isNull());
    }

    void addsTheCurrentMessage_data() {
        QTest::addColumn<QString>("typed");  // null: the offered subject stays
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("menu");
        // QString() is null and leaves the offered subject in the field. The ampersand is stored
        // singly but doubled in the menu, where a single one would mark a shortcut letter.
        QTest::newRow("the subject as offered")
            << QString() << false << QStringList{"Druha & treti|2"} << "Druha && treti";
        QTest::newRow("a bar files it into a folder")
            << "Tipy|Indexy" << false << QStringList{"Tipy|Indexy|2"} << "Tipy{Indexy}";
        // Names equal to a fixed entry of the menu are refused without regard to case, so nothing
        // is stored.
        QTest::newRow("a fixed caption in any case")
            << Cz("NASTAVENÍ záložek") << false << QStringList{} << "";
        QTest::newRow("the separator's caption") << "-" << false << QStringList{} << "";
        // The literal arrives as an empty but not null string, so it does overwrite the offered
        // subject.
        QTest::newRow("an empty name") << "" << false << QStringList{} << "";
        // The name would be accepted with OK, so the empty result can only come from Cancel.
        QTest::newRow("cancelled") << "Indexy" << true << QStringList{} << "";
    }

    void addsTheCurrentMessage() {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(QStringList, stored);
        QFETCH(QString, menu);
        const std::string path = DatabaseWith("konf.db", {"Prvni", "Druha & treti"});
        auto window = fixture_->NewWindow();
        window->OpenDatabase(path);
        // Moves off the first message, so the ID 2 in the expected paths shows that the current
        // message was taken.
        window->Model().MoveToNearest(2);

        QString offered, title, prompt;
        // The answer writes to these locals by reference. They are still alive then, since it runs
        // inside the trigger below. If no dialog came, the strings would stay empty and the
        // comparisons would fail.
        WhenShown<NewBookmarkDialog>([&](NewBookmarkDialog* dialog) {
            offered = dialog->NameField()->text();
            title = dialog->windowTitle();
            prompt = dialog->PromptLabel()->text();
            if (!typed.isNull()) dialog->NameField()->setText(typed);
            (cancel ? dialog->CancelButton() : dialog->OkButton())->click();
        });
        window->Commands().addBookmark->trigger();
        QCOMPARE(offered, QString("Druha & treti"));
        QCOMPARE(title, Cz("Nová záložka"));
        QCOMPARE(prompt, Cz("Název nové záložky:"));
        QCOMPARE(QtOf(window->Model().Session().Side().bookmarks), stored);
        QCOMPARE(MenuOf(*window), menu);
    }

    void addingOneNameTwiceKeepsTheFirstMessage() {
        const std::string path = DatabaseWith("konf.db", {"Prvni", "Druha"});
        auto window = fixture_->NewWindow();
        window->OpenDatabase(path);
        // The answer serves one dialog only, so it is armed again for each message. The second
        // round offers the name Indexy for message 2, and the path stored for message 1 has to
        // stay.
        for (const int id : {1, 2}) {
            window->Model().MoveToNearest(id);
            WhenShown<NewBookmarkDialog>([](NewBookmarkDialog* dialog) {
                dialog->NameField()->setText("Indexy");
                dialog->OkButton()->click();
            });
            window->Commands().addBookmark->trigger();
        }
        QCOMPARE(QtOf(window->Model().Session().Side().bookmarks), QStringList{"Indexy|1"});
    }

    void followsABookmark_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("currentId");
        QTest::addColumn<bool>("notFound");
        // The test starts on message 2, so the ID 2 expected in the two failing rows means that
        // the cursor has not moved.
        QTest::newRow("top level") << "Prvni" << 1 << false;
        QTest::newRow("in a folder") << "Treti" << 3 << false;
        QTest::newRow("a deleted message") << "Chybi" << 2 << true;
        // "Nula|x" still gets its entry in the menu. That its ID is no number shows only when it
        // is followed, with the same message as for a missing one.
        QTest::newRow("an ID that was no number") << "Nula" << 2 << true;
    }

    void followsABookmark() {
        QFETCH(QString, entry);
        QFETCH(int, currentId);
        QFETCH(bool, notFound);
        const std::string path = DatabaseWith("konf.db", {"Prvni", "Druha", "Treti"},
                                              {"Prvni|1", "Tipy|Treti|3", "Chybi|9", "Nula|x"});
        auto window = fixture_->NewWindow();
        window->OpenDatabase(path);
        window->Model().MoveToNearest(2);

        QAction* bookmark = FindEntry(BookmarkMenuOf(*window), entry);
        QVERIFY(bookmark);
        bookmark->trigger();
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), currentId);
        // The grid has to move along with the session's cursor, not only the cursor itself.
        QCOMPARE(GridOf(*window)->currentIndex().row(),
                 window->Model().Session().Cursor().Position());
        // Compares the whole list, so a followed bookmark must show no message and a failed one
        // exactly one.
        QCOMPARE(fixture_->messages,
                 notFound ? QStringList{Cz("Záložka nebyla nalezena!")} : QStringList{});
    }

    void theEditorAppliesOnOkOnly_data() {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("menu");
        // From F{x, y}, z the steps delete y and move z up, which gives z, F{x}. With Cancel the
        // stored paths must be as they were before the editor opened.
        QTest::newRow("OK") << true << QStringList{"z|3", "F|x|1"} << "z, F{x}";
        QTest::newRow("Cancel") << false << QStringList{"F|x|1", "F|y|2", "z|3"} << "F{x, y}, z";
    }

    void theEditorAppliesOnOkOnly() {
        QFETCH(bool, ok);
        QFETCH(QStringList, stored);
        QFETCH(QString, menu);
        const std::string path = DatabaseWith("konf.db", {"Prvni"}, {"F|x|1", "F|y|2", "z|3"});
        auto window = fixture_->NewWindow();
        window->OpenDatabase(path);
        QString title;
        WhenShown<EditBookmarksDialog>([&](EditBookmarksDialog* editor) {
            title = editor->windowTitle();
            // Paths count from zero at each level: {0, 1} is y, the second entry of F, and {1}
            // below is z.
            editor->SelectPath({0, 1});
            editor->deleteButton->click();
            editor->SelectPath({1});
            editor->moveUpButton->click();
            // A folder left empty does not reach the menu.
            WhenShown<NewBookmarkDialog>([](NewBookmarkDialog* dialog) {
                dialog->NameField()->setText("Prázdná");
                dialog->OkButton()->click();
            });
            // The click runs the name dialog to its end, which is why its answer is armed above
            // from within the editor's own answer. Only then is the editor closed.
            editor->newFolderButton->click();
            (ok ? editor->OkButton() : editor->CancelButton())->click();
        });
        window->Commands().editBookmarks->trigger();
        QCOMPARE(title, Cz("Editace záložek"));
        QCOMPARE(QtOf(window->Model().Session().Side().bookmarks), stored);
        QCOMPARE(MenuOf(*window), menu);
    }

    void bookmarksFollowTheirDatabaseThroughTheSideFiles() {
        const std::string first = DatabaseWith("prvni.db", {"Prvni"}, {"Stara|1"});
        // Starts without a side file, so any bookmark showing up in it would have leaked from the
        // first database.
        const std::string second = DatabaseWith("druha.db", {"Druha"});
        {
            auto window = fixture_->NewWindow();
            window->OpenDatabase(first);
            WhenShown<NewBookmarkDialog>([](NewBookmarkDialog* dialog) {
                dialog->NameField()->setText(Cz("Články|Nová"));
                dialog->OkButton()->click();
            });
            window->Commands().addBookmark->trigger();
            QCOMPARE(MenuOf(*window), Cz("Stara, Články{Nová}"));

            // Opening another database saves the first one's side file before reading its own.
            window->OpenDatabase(second);
            QCOMPARE(StoredIn(first), (QStringList{"Stara|1", Cz("Články|Nová|1")}));
            QCOMPARE(MenuOf(*window), QString());

            // The menu now comes from the file just saved, which closes the circle of saving and
            // loading.
            window->OpenDatabase(first);
            QCOMPARE(MenuOf(*window), Cz("Stara, Články{Nová}"));
            window->CloseDatabase();
            QCOMPARE(MenuOf(*window), QString());
            // Editing stays possible with no database open, while adding needs a current message.
            QVERIFY(window->Commands().editBookmarks->isEnabled());
            QVERIFY(!window->Commands().addBookmark->isEnabled());
            QVERIFY(!window->Commands().bookmarks->isEnabled());

            window->OpenDatabase(second);
            WhenShown<NewBookmarkDialog>([](NewBookmarkDialog* dialog) {
                dialog->NameField()->setText("Jen v druhe");
                dialog->OkButton()->click();
            });
            window->Commands().addBookmark->trigger();
            // Closing the window also saves the side file. The files are read only after the block
            // has destroyed the window.
            window->close();
        }
        QCOMPARE(StoredIn(second), QStringList{"Jen v druhe|1"});
        QCOMPARE(StoredIn(first), (QStringList{"Stara|1", Cz("Články|Nová|1")}));
    }

    // Two windows on one database: the second is told of the first, and what each adds survives
    // the other's closing.
    void aSecondWindowIsToldAndBothKeepTheirBookmarks() {
        const std::string path = DatabaseWith("konf.db", {"Prvni"}, {"Stara|1"});
        auto first = fixture_->NewWindow(path);
        QVERIFY(fixture_->messages.isEmpty());
        // The second is told of the first.
        auto second = fixture_->NewWindow(path);
        // Exactly one message: the first window opened silently, and the notice comes from the
        // second.
        QCOMPARE(fixture_->messages, QStringList{MessageText(ToQt(texts::OpenElsewhereText()))});
        QCOMPARE(fixture_->kinds, std::vector<MessageKind>{MessageKind::Information});
        for (auto* window : {first.get(), second.get()}) {
            const QString name = window == first.get() ? "Z prvniho" : "Z druheho";
            WhenShown<NewBookmarkDialog>([name](NewBookmarkDialog* dialog) {
                dialog->NameField()->setText(name);
                dialog->OkButton()->click();
            });
            window->Commands().addBookmark->trigger();
        }
        // The order of closing matters. The first window saves Stara and Z prvniho, then the
        // second merges its Z druheho into that file instead of overwriting it.
        first->close();
        second->close();
        // The later one puts its own after the entry it follows in its menu.
        QCOMPARE(StoredIn(path), (QStringList{"Stara|1", "Z druheho|1", "Z prvniho|1"}));
    }

    void aNewDatabaseStartsWithoutBookmarks() {
        const std::string first = DatabaseWith("prvni.db", {"Prvni"}, {"Stara|1"});
        auto window = fixture_->NewWindow();
        window->OpenDatabase(first);
        QCOMPARE(MenuOf(*window), QString("Stara"));
        // Creates the new database while the first is still open, so the first one's bookmarks
        // must leave the menu yet stay in its side file.
        window->CreateDatabase(fixture_->PathOf("nova.db"));
        QVERIFY(window->Model().Session().IsOpen());
        QCOMPARE(MenuOf(*window), QString());
        QCOMPARE(StoredIn(first), QStringList{"Stara|1"});
    }
};

QTEST_MAIN(BookmarkCommandsTest)
#include "BookmarkCommandsTest.moc"
