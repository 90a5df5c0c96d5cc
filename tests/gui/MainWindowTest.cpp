// Drives the real main window under the offscreen platform: real database files, a real
// settings file, the file dialogs and the message boxes answered through the window's scripted
// prompts.
#include <QAction>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/settings/AppSettings.h"
#include "core/settings/IniFile.h"
#include "core/settings/RecentFiles.h"
#include "core/settings/SideFile.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "gui/search/NumEdit.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/DisplayFonts.h"
#include "gui/viewer/GoToNumberDialog.h"
#include "gui/viewer/HelpDialog.h"
#include "gui/viewer/MainWindow.h"
#include "gui/viewer/MessageGridModel.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using tolvaro::gui::testing::WindowFixture;

// Each test gets a fresh fixture from init(), prepares database and settings files in its
// directory, then opens a window on them and drives it through its commands, its model and key
// strokes. Message boxes end up in the fixture's messages and file dialogs are answered by
// prompts.fileChooser. Tests about stored settings close one window and start a second on the same
// settings file. The pane is filled after a delay, so tests that read it first wait for the
// display timer to stop.
class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;

    // A database of the given subjects, each message with the same text.
    std::string DatabaseWith(const QString& name, const std::vector<const char*>& subjects,
                             const std::string& mail = "Text\r\n") const {
        // The name is that of a file in the fixture's directory. The tests count on the messages
        // getting the IDs 1, 2, 3 and so on in the order of the subjects.
        std::vector<testing::TestMessage> messages;
        for (const char* subject : subjects) messages.push_back({subject, mail.c_str()});
        return fixture_->DatabaseWith(messages, name);
    }

    static QString Value(const QModelIndex& index) { return index.data().toString(); }

  private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        QVERIFY(fixture_->dir.isValid());
    }

    void cleanup() { fixture_.reset(); }

    void startsWithoutADatabase() {
        auto window = fixture_->NewWindow();
        QCOMPARE(window->windowTitle(), QString("Tolvaro"));
        const CommandSet& c = window->Commands();
        // Commands that need messages to work on. The loop reports the object name of the action
        // that breaks the rule, as the line alone would not tell which one it was.
        for (QAction* action :
             {c.addData, c.find, c.findNextInText, c.goToMessage, c.showAll, c.showFound,
              c.saveSelection, c.loadSelection, c.sortById, c.sortBySubject, c.bookmarks,
              c.addBookmark, c.mailToAuthor, c.databaseInfo, c.copy, c.selectAll, c.print})
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        // Commands that make sense without a database must stay usable, the ones for making or
        // opening one above all.
        for (QAction* action :
             {c.newDatabase, c.openDatabase, c.exit, c.findInText, c.settings, c.showHeader,
              c.showToolBar, c.showStatusBar, c.saveSettings, c.editBookmarks, c.about, c.help})
            QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        QCOMPARE(StatusPanelOf(*window, 2)->text(), QString());
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString());
        QCOMPARE(GridOf(*window)->model()->rowCount(), 0);
        QVERIFY(fixture_->messages.isEmpty());
    }

    // The database counts only as the first parameter: after an option it is not opened, and no
    // error is shown. The option is taken in either place and in either case of its letter. A
    // missing database gives a message and a window without one.
    void commandLine_data() {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("database") << QStringList{"konf.db"} << "Tolvaro [konf]" << false;
        QTest::newRow("database then option")
            << QStringList{"konf.db", "/i=jine.ini"} << "Tolvaro [konf]" << false;
        QTest::newRow("option first")
            << QStringList{"/I=jine.ini", "konf.db"} << "Tolvaro" << false;
        QTest::newRow("missing database") << QStringList{"chybi.db"} << "Tolvaro" << true;
    }

    void commandLine() {
        QFETCH(QStringList, parameters);
        QFETCH(QString, caption);
        QFETCH(bool, errorShown);
        DatabaseWith("konf.db", {"Prvni"});
        // Turning the status bar off marks this file: the state of the command at the end tells
        // which settings were read.
        std::ofstream(fixture_->PathOf("jine.ini")) << "[View]\nStatusBar=0\n";

        std::vector<std::string> arguments;
        // The rows name bare files because the directory is known only now. The loop works on
        // copies and replaces inside options too, so "/i=jine.ini" keeps its prefix and gets the
        // full path behind it.
        for (QString parameter : parameters) {
            parameter.replace("konf.db", fixture_->dir.filePath("konf.db"));
            parameter.replace("chybi.db", fixture_->dir.filePath("chybi.db"));
            parameter.replace("jine.ini", fixture_->dir.filePath("jine.ini"));
            arguments.push_back(PathFromQt(parameter));
        }
        auto window = fixture_->NewWindow(arguments);
        QCOMPARE(window->windowTitle(), caption);
        QCOMPARE(!fixture_->messages.isEmpty(), errorShown);
        if (errorShown)
            QVERIFY(fixture_->messages.first().startsWith(Cz("Soubor zadaného jména neexistuje!")));
        // Looks at the untouched parameters of the row, not at the arguments with full paths.
        const bool otherSettings = parameters.join(' ').contains("jine.ini");
        // Compares two truths: the path is the other file's exactly when the option was given.
        QCOMPARE(window->SettingsPath() == fixture_->PathOf("jine.ini"), otherSettings);
        QCOMPARE(window->Commands().showStatusBar->isChecked(), !otherSettings);
    }

    void aFailedOpenKeepsTheOpenDatabaseAndRemembersNothing() {
        const std::string db = DatabaseWith("konf.db", {"A", "B"});
        const std::string notADatabase = fixture_->PathOf("text.db");
        // The file exists, so the failure comes from its content and not from a missing name.
        std::ofstream(notADatabase) << "Toto neni databaze, jen text.\n";
        auto window = fixture_->NewWindow({db});
        // The pane is filled when this timer runs out. Taking its text earlier could record an
        // empty pane, and the comparison below would then say little.
        QTRY_VERIFY(!DisplayTimerOf(*window)->isActive());
        const QString shown = PaneOf(*window)->toPlainText();

        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest&) {
            return PathToQt(notADatabase);
        };
        window->Commands().openDatabase->trigger();
        QCOMPARE(fixture_->messages.size(), 1);
        QVERIFY(fixture_->messages.first().startsWith(Cz("Nepodařilo se otevřít tabulku text")));
        QCOMPARE(window->windowTitle(), QString("Tolvaro [konf]"));
        QCOMPARE(GridOf(*window)->model()->rowCount(), 2);
        // Title, rows, pane and commands must all still belong to the first database, which shows
        // that the failed open did not close it.
        QCOMPARE(PaneOf(*window)->toPlainText(), shown);
        QVERIFY(window->Commands().find->isEnabled());
        // Only the database that did open is in the list; the failed one must not be offered
        // again.
        QCOMPARE(window->RecentFiles().Paths(), std::vector<std::string>{db});
    }

    void createsAndOpensThroughTheFileDialogs() {
        const std::string other = DatabaseWith("druha.db", {"A", "B", "C"});
        auto window = fixture_->NewWindow();

        // Answers a save dialog with a name without an extension and an open dialog with an empty
        // string, which stands for Cancel.
        fixture_->prompts.fileChooser = [this](QWidget*, const FileRequest& request) {
            return request.save ? fixture_->dir.filePath("nova") : QString();
        };
        window->Commands().newDatabase->trigger();
        QCOMPARE(window->windowTitle(), QString("Tolvaro [nova]"));
        // The chosen name was "nova", so the extension was added by the program.
        QVERIFY(QFile::exists(fixture_->dir.filePath("nova.db")));
        QCOMPARE(window->Model().Session().Side().journal.size(), size_t(5));
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Celkem 0 záznamů v databázi."));
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("0"));
        QVERIFY(window->Commands().find->isEnabled());
        // Read from the settings file while the window is still open, so the folder must be stored
        // at once and not only when the window closes.
        QCOMPARE(settings::ReadPath(fixture_->SettingsFile(), "DataPath", ""),
                 PathFromQt(fixture_->dir.path()));

        // Now the answers are swapped: opening gives the other database, saving is cancelled.
        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest& request) {
            return request.save ? QString() : PathToQt(other);
        };
        window->Commands().openDatabase->trigger();
        QCOMPARE(window->windowTitle(), QString("Tolvaro [druha]"));
        QCOMPARE(GridOf(*window)->model()->rowCount(), 3);
        // The side file bears the database's name with the extension ini and lies in the same
        // directory. Its five entries are those counted in memory above.
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("3"));
        // The journal of the first database reached its side file when the second was opened.
        QCOMPARE(settings::LoadSideFile(fixture_->PathOf("nova.ini")).journal.size(), size_t(5));

        // Cancelling a new database leaves none open.
        window->Commands().newDatabase->trigger();
        QCOMPARE(window->windowTitle(), QString("Tolvaro"));
        QVERIFY(!window->Commands().find->isEnabled());
    }

    // Another program stores messages while the window shows the database (an import from the
    // command line): they join the list at the next check, in the order shown, and the message
    // being read stays the current one. Without changes a check changes nothing.
    void messagesStoredByAnotherProgramJoinTheList() {
        const std::string db = DatabaseWith("konf.db", {"beton", "auto"});
        auto window = fixture_->NewWindow({db});
        window->Commands().sortBySubject->trigger();
        QAbstractItemModel* model = GridOf(*window)->model();
        const store::MessageCursor& cursor = window->Model().Cursor();
        // ID 1 is "beton", which stands second in subject order. Its row will change below while
        // its ID must not.
        window->Model().MoveToId(1);
        QCOMPARE(cursor.CurrentId(), 1);
        // Created after the sort and the move, so it counts only resets caused by the checks. The
        // first check follows no change and must cause none.
        QSignalSpy resets(model, &QAbstractItemModel::modelReset);
        window->CheckOutsideChanges();
        QCOMPARE(resets.count(), 0);

        {
            // The inner block ends this second store and its writer before the window checks for
            // changes.
            auto other = store::MessageStore::Open(db);
            store::MessageWriter writer(other);
            writer.Insert("cement", "Autor", "3 Jan 2003", "Text\r\n");
            writer.Insert("asfalt", "Autor", "4 Jan 2003", "Text\r\n");
        }
        window->CheckOutsideChanges();
        QStringList order;
        for (int row = 0; row < model->rowCount(); ++row)
            order << Value(model->index(row, MessageGridModel::kSubject));
        QCOMPARE(order, (QStringList{"asfalt", "auto", "beton", "cement"}));
        QCOMPARE(cursor.CurrentId(), 1);
        // "asfalt" comes in ahead of "auto", so "beton" moves from row 1 to row 2, and the grid's
        // current row has to move along with it.
        QCOMPARE(GridOf(*window)->currentIndex().row(), 2);
        QCOMPARE(InfoValueOf(*window, 0)->text(), QString("beton"));
    }

    // Moving through a grid narrower than its columns scrolls it up and down, never sideways:
    // the ID column stays in view.
    void movingInANarrowGridKeepsItsColumns() {
        // Forty messages leave room for the thirty steps down.
        std::vector<const char*> subjects(40, "Predmet");
        const std::string db = DatabaseWith("konf.db", subjects);
        // The stored width makes the subject column wider than the grid. The check of the scroll
        // bar's maximum below makes sure of it; without that overflow the test could not fail.
        std::ofstream(fixture_->SettingsFile()) << "[View]\nSUBJECT_Width=900\n";
        auto window = fixture_->NewWindow({db});
        QTableView* grid = GridOf(*window);
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
        grid->setFocus();
        for (int step = 0; step < 30; ++step) QTest::keyClick(grid, Qt::Key_Down);
        // Positions count from 0, so thirty steps from the first message end at 30.
        QCOMPARE(window->Model().Cursor().Position(), 30);
        QCOMPARE(grid->horizontalScrollBar()->value(), 0);
        // The centre of the ID cell must lie in the viewport, which proves both that the row was
        // scrolled to and that the column stayed.
        const QRect current = grid->visualRect(grid->model()->index(30, MessageGridModel::kId));
        QVERIFY(grid->viewport()->rect().contains(current.center()));
    }

    void sortsAndGoesToMessages() {
        const std::string db = DatabaseWith("konf.db", {"Žába", "auto", "Čaj", "beton", "caj"});
        auto window = fixture_->NewWindow({db});
        QAbstractItemModel* model = GridOf(*window)->model();
        // A database opens in ID order, with the first stored message on top. The bold title marks
        // the column that sorts.
        QCOMPARE(Value(model->index(0, MessageGridModel::kSubject)), Cz("Žába"));
        QVERIFY(model->headerData(MessageGridModel::kId, Qt::Horizontal, Qt::FontRole)
                    .value<QFont>()
                    .bold());

        window->Commands().sortBySubject->trigger();
        QStringList order;
        for (int row = 0; row < model->rowCount(); ++row)
            order << Value(model->index(row, MessageGridModel::kSubject));
        // The order is that of the Czech alphabet without regard to case: "caj" comes before
        // "Čaj", and "Žába" is last. Plain byte order would put the capital letters elsewhere.
        QCOMPARE(order, (QStringList{"auto", "beton", "caj", Cz("Čaj"), Cz("Žába")}));
        QVERIFY(model->headerData(MessageGridModel::kSubject, Qt::Horizontal, Qt::FontRole)
                    .value<QFont>()
                    .bold());
        QCOMPARE(StatusPanelOf(*window, 1)->text(), QString());

        // In subject order Ctrl+G opens the quick search, which follows every keystroke.
        window->Commands().goToMessage->trigger();
        QVERIFY(QuickSearchPanelOf(*window)->isVisible());
        // The messages have the IDs 1 to 5 in the order given, so 5 is "caj", the first subject in
        // the sorted list that begins with "c". The further letters still match it, and the cursor
        // must not move on to "Čaj".
        QTest::keyClicks(QuickSearchEditOf(*window), "c");
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), 5);
        QTest::keyClicks(QuickSearchEditOf(*window), Cz("aj"));
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), 5);
        QCOMPARE(InfoValueOf(*window, 0)->text(), QString("caj"));
        QTest::keyClick(QuickSearchEditOf(*window), Qt::Key_Return);
        QVERIFY(!QuickSearchPanelOf(*window)->isVisible());

        // Clicking the ID title goes back to the ID order.
        GridOf(*window)->horizontalHeader()->sectionClicked(MessageGridModel::kId);
        // The click must change the checked sort command as well as the order of the rows.
        QVERIFY(window->Commands().sortById->isChecked());
        QCOMPARE(Value(model->index(0, MessageGridModel::kSubject)), Cz("Žába"));
    }

    // IDs have gaps after rows were skipped or removed; the dialog takes any ID up to the
    // largest, whatever the number of rows, and reads the bound anew each time it opens.
    void goToNumberIsBoundedByTheLargestId() {
        const std::string db = DatabaseWith("konf.db", {"a", "b", "c", "d", "e"});
        {
            auto store = store::MessageStore::Open(db);
            // Leaves the IDs 4 and 5: two rows, but a largest ID of 5. A bound taken from the row
            // count would refuse the 5 typed below.
            store.Db().Execute("DELETE FROM messages WHERE ID IN (1, 2, 3)");
        }
        auto window = fixture_->NewWindow({db});
        QCOMPARE(window->Model().RowCount(), 2);
        // Opens the dialog, types a number, accepts it and returns the bound the dialog showed. It
        // returns -1 if no dialog came up, because a failed QVERIFY leaves only the inner
        // function.
        const auto goTo = [&window](const QString& typed) {
            int bound = -1;
            // trigger() does not return while the modal dialog is open, so the work is queued
            // first and runs in the dialog's own event loop.
            QTimer::singleShot(0, [&bound, typed] {
                auto* dialog = qobject_cast<GoToNumberDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                bound = dialog->UpperBound();
                dialog->NumberEdit()->setText(typed);
                dialog->accept();
                // A refused number leaves the dialog open. It has to be closed here, or trigger()
                // would never return.
                if (dialog->isVisible()) dialog->reject();
            });
            window->Commands().goToMessage->trigger();
            return bound;
        };
        QCOMPARE(goTo("5"), 5);
        QVERIFY(fixture_->messages.isEmpty());
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), 5);

        {
            auto store = store::MessageStore::Open(db);
            store::MessageWriter writer(store);
            // The new message gets the ID 6 through another store, and the window is not told to
            // check for changes. The dialog must find the new bound by itself.
            writer.Insert("f", "Autor", "9 Jan 2003", "Text\r\n");
            writer.Commit();
        }
        QCOMPARE(goTo("6"), 6);
        QVERIFY(fixture_->messages.isEmpty());
        // 7 is above the bound, so the dialog shows its message and stays open until the helper
        // rejects it.
        QCOMPARE(goTo("7"), 6);
        QCOMPARE(fixture_->messages, QStringList{Cz("Číslo zprávy musí být v intervalu 1 až 6")});
    }

    void displaysTheCurrentMessageAfterTheDelay() {
        // Four lines, the third of them empty. With the pane's own empty first line they make the
        // five blocks expected below.
        const std::string text = "Ahoj,\r\n> citace s http://example.org/x a dal\r\n\r\nkonec";
        const std::string db = DatabaseWith("konf.db", {"A", "B"}, text);
        auto window = fixture_->NewWindow({db});
        QTRY_VERIFY(!DisplayTimerOf(*window)->isActive());
        QTextDocument* document = PaneOf(*window)->document();
        // The pane's first line stays empty; the message begins on the second.
        QCOMPARE(document->blockCount(), 5);
        QCOMPARE(document->findBlockByNumber(0).text(), QString());
        QCOMPARE(document->findBlockByNumber(2).text(),
                 QString("> citace s http://example.org/x a dal"));
        // The text has 53 bytes, and 53 / 1024 is about 0.052, which is rounded to 0.1.
        QCOMPARE(StatusPanelOf(*window, 2)->text(), QString("0.1 KB"));

        window->Model().Next();
        // After a move the timer runs and the information panel already shows the new subject;
        // only the text waits for the delay.
        QVERIFY(DisplayTimerOf(*window)->isActive());
        QCOMPARE(InfoValueOf(*window, 0)->text(), QString("B"));
        QTRY_VERIFY(!DisplayTimerOf(*window)->isActive());

        // Ctrl+W switches word wrap off and on again.
        QCOMPARE(PaneOf(*window)->lineWrapMode(), QTextEdit::WidgetWidth);
        window->Commands().wordWrap->trigger();
        QCOMPARE(PaneOf(*window)->lineWrapMode(), QTextEdit::NoWrap);
        window->Commands().wordWrap->trigger();
        QCOMPARE(PaneOf(*window)->lineWrapMode(), QTextEdit::WidgetWidth);
    }

    // The 3000 lines hold 42,000 bytes beside their numbers and 10,890 digits. That makes 52,890
    // bytes, and divided by 1024 it gives the 51.7 KB expected in the status bar.
    void rendersALongMessageWholly() {
        std::string mail;
        for (int line = 0; line < 3000; ++line)
            mail += "radek cislo " + std::to_string(line) + "\r\n";
        const std::string db = DatabaseWith("konf.db", {"Dlouha"}, mail);
        auto window = fixture_->NewWindow({db});
        QTRY_VERIFY(!DisplayTimerOf(*window)->isActive());
        // 3000 lines and the empty first one. The line break at the end of the text must not add
        // another block. The block count gets a wait of its own, since the text may still be
        // growing when the timer has stopped.
        QTRY_COMPARE(PaneOf(*window)->document()->blockCount(), 3001);
        QCOMPARE(StatusPanelOf(*window, 2)->text(), QString("51.7 KB"));
    }

    void keepsFourRecentFiles() {
        std::vector<std::string> databases;
        for (const char* name : {"a.db", "b.db", "c.db", "d.db", "e.db"})
            databases.push_back(DatabaseWith(name, {"x"}));
        auto window = fixture_->NewWindow();
        // Five databases for a list of four: "a.db", the oldest, has to drop out, and "e.db",
        // opened last, stands first.
        for (const std::string& db : databases) window->OpenDatabase(db);
        QCOMPARE(window->RecentFiles().Paths().size(), size_t(4));
        QCOMPARE(window->RecentFiles().Paths().front(), databases.back());

        QStringList captions;
        // Recent files are told from the other items of the menu by their form, a digit after "&"
        // and then two spaces, as in "&1  ".
        for (QAction* action : FileMenuOf(*window)->actions())
            if (action->text().startsWith('&') && action->text().contains("  "))
                captions << action->text();
        QCOMPARE(captions.size(), 4);
        QVERIFY(captions.first().startsWith("&1  "));
        QVERIFY(captions.first().endsWith("e.db"));
        QVERIFY(captions.last().startsWith("&4  "));
    }

    void settingsSurviveARestart() {
        const std::string db = DatabaseWith("konf.db", {"x"});
        {
            // The block destroys the first window before the second starts. Each trigger changes a
            // setting from its default, so values that were not read back would show.
            auto window = fixture_->NewWindow({db});
            window->Commands().showStatusBar->trigger();
            window->Commands().showIdColumn->trigger();
            window->Commands().showAuthorColumn->trigger();
            window->Commands().sortBySubject->trigger();
            // Closing is what writes the settings. The empty list of messages below shows that the
            // writing succeeded.
            window->close();
        }
        QVERIFY(fixture_->messages.isEmpty());
        auto window = fixture_->NewWindow();
        const CommandSet& c = window->Commands();
        QVERIFY(!c.showStatusBar->isChecked());
        QVERIFY(!c.showIdColumn->isChecked());
        // The two columns are put away differently: the ID column keeps its place with a width of
        // 0, while the author column is really hidden.
        QCOMPARE(GridOf(*window)->columnWidth(MessageGridModel::kId), 0);
        QVERIFY(!c.showAuthorColumn->isChecked());
        QVERIFY(GridOf(*window)->isColumnHidden(MessageGridModel::kAuthor));
        QVERIFY(c.sortBySubject->isChecked());
        QCOMPARE(window->RecentFiles().Paths(), std::vector<std::string>{db});
    }

    // A first start shows structure: fixed-width text, muted quotes, underlined links, bold
    // searched words, each readable on the palette's background; the next start reads them back.
    void builtInDisplayFontsSurviveTheSettingsRoundTrip() {
        // Declared outside the block, as the values are copied out of the first window and
        // compared after it is gone.
        settings::AppSettings first;
        {
            auto window = fixture_->NewWindow();
            first = window->Settings();
            const QPalette palette = PaneOf(*window)->palette();
            const settings::FontSetting& normal = first.display.normalFont;
            // Font names are held in the windows-1250 code page, so the system's name is converted
            // before the comparison.
            QCOMPARE(normal.name,
                     ToCp1250(QFontDatabase::systemFont(QFontDatabase::FixedFont).family()));
            QVERIFY(normal.size >= 10);
            // What the reader sees, not the font's own flag: Qt calls some fixed-width fonts
            // (Noto Sans Mono) proportional.
            const QFontMetrics metrics(FontOf(normal));
            // A narrow and two wide letters with the same advance show that the font is of fixed
            // width.
            QCOMPARE(metrics.horizontalAdvance('i'), metrics.horizontalAdvance('W'));
            QCOMPARE(metrics.horizontalAdvance('m'), metrics.horizontalAdvance('W'));
            QCOMPARE(first.display.quoteFont.name, normal.name);
            QVERIFY(first.display.quoteFont.color != normal.color);
            QCOMPARE(first.display.hrefFont.style, int32_t(settings::kFontUnderline));
            QCOMPARE(first.display.findFont.style, int32_t(settings::kFontBold));
            for (const auto* font :
                 {&first.display.quoteFont, &first.display.hrefFont, &first.display.findFont})
                QVERIFY(ContrastRatio(ColorOf(font->color, palette),
                                      palette.color(QPalette::Base)) >= 4.5);
            window->close();
        }
        // The colours are the desktop's, so the file leaves them out.
        const settings::IniFile stored(fixture_->SettingsFile());
        // "none" is the default handed to the reader, so getting it back means that the key is not
        // in the file.
        for (const char* key : {"Normal_Color", "Quote_Color", "Href_Color", "Find_Color"})
            QCOMPARE(stored.ReadString("Fonts", key, "none"), std::string("none"));
        QCOMPARE(stored.ReadString("Fonts", "Href_Style", ""), std::string("4"));
        auto again = fixture_->NewWindow();
        const settings::AppSettings& read = again->Settings();
        // The comparison covers the colours too. As the file does not hold them, the second window
        // has to work them out again from the same palette.
        QCOMPARE(read.display.normalFont, first.display.normalFont);
        QCOMPARE(read.display.quoteFont, first.display.quoteFont);
        QCOMPARE(read.display.hrefFont, first.display.hrefFont);
        QCOMPARE(read.display.findFont, first.display.findFont);
    }

    // A dark desktop gets colours of its own, readable on its dark background.
    void builtInColoursSuitADarkPalette() {
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
        // Starts from settings no file has touched, so the four colours come from the built-in
        // choice for this palette alone.
        settings::DisplaySettings values;
        ApplyBuiltInDisplayFonts(values, dark);
        for (const auto* font :
             {&values.normalFont, &values.quoteFont, &values.hrefFont, &values.findFont})
            QVERIFY(ContrastRatio(ColorOf(font->color, dark), dark.color(QPalette::Base)) >= 4.5);
    }

    // A switch to a dark desktop while the window is open, and a start on one after a start on
    // a light one, give the built-in colours of the dark one; a colour the user chose stays.
    void builtInColoursFollowTheDesktop() {
        QPalette light;
        light.setColor(QPalette::Base, Qt::white);
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
        dark.setColor(QPalette::WindowText, QColor(0xe0, 0xe0, 0xe0));
        const QPalette before = QApplication::palette();
        // The palette belongs to the whole application, and a failed check returns at once. The
        // guard puts it back in that case too, so later tests do not run with the wrong one.
        auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
        // Plays a quote colour chosen by the user. It has to stay 255 on both desktops.
        std::ofstream(fixture_->SettingsFile()) << "[Fonts]\nQuote_Color=255\n";

        // Leaves out the quote font, because the user's colour is kept whether or not it suits the
        // background.
        auto readable = [](const settings::DisplaySettings& display, const QPalette& palette) {
            for (const settings::FontSetting* font :
                 {&display.normalFont, &display.hrefFont, &display.findFont})
                if (ContrastRatio(ColorOf(font->color, palette), palette.color(QPalette::Base)) <
                    4.5)
                    return false;
            return true;
        };
        QApplication::setPalette(light);
        {
            auto window = fixture_->NewWindow();
            QVERIFY(readable(window->Settings().display, light));
            // Qt delivers the change to the widgets as a posted event.
            QApplication::setPalette(dark);
            QCoreApplication::sendPostedEvents();
            QVERIFY(readable(window->Settings().display, dark));
            QCOMPARE(window->Settings().display.quoteFont.color, 255);
            // The labels of the information panel have a colour of their own in a style sheet,
            // which has to follow the palette as well.
            QCOMPARE(InfoValueOf(*window, 0)->styleSheet(), QString("color: #ff8a80"));
            // Back to the light palette before closing, so that the next start on a dark one
            // follows a light session and cannot profit from dark colours saved by this one.
            QApplication::setPalette(light);
            QCoreApplication::sendPostedEvents();
            window->close();
        }
        QApplication::setPalette(dark);
        // A second window on the same settings file, this time with the dark palette in place from
        // the start.
        auto again = fixture_->NewWindow();
        QVERIFY(readable(again->Settings().display, dark));
        QCOMPARE(again->Settings().display.quoteFont.color, 255);
    }

    // Fonts saved before keep what the file says, the plain style of a link included.
    void savedFontsKeepTheirs() {
        // Gives the normal and link fonts in full and says nothing of the find font, so both
        // reading and filling in are tested.
        std::ofstream(fixture_->SettingsFile())
            << "[Fonts]\nNormal_Name=MS Sans Serif\nNormal_Size=8\nNormal_Color=-16777208\n"
               "Normal_Charset=238\nNormal_Style=0\nHref_Name=MS Sans Serif\nHref_Size=8\n"
               "Href_Color=-16777208\nHref_Charset=1\nHref_Style=0\n";
        auto window = fixture_->NewWindow();
        const settings::AppSettings& values = window->Settings();
        QCOMPARE(values.display.normalFont,
                 (settings::FontSetting{"MS Sans Serif", 8, -16777208, 238, 0}));
        // The style 0 is a stored value and not a missing one, so the built-in underline must not
        // replace it.
        QCOMPARE(values.display.hrefFont,
                 (settings::FontSetting{"MS Sans Serif", 8, -16777208, 1, 0}));
        // What the file lacks takes the built-in value.
        QCOMPARE(values.display.findFont.style, int32_t(settings::kFontBold));
    }

    // Bounds and a grid width stored on a larger screen while maximised: the window comes up
    // maximised, and restored it fits the screen with its title bar on it and the pane open;
    // closed maximised it keeps those normal-state bounds apart from the state.
    void restoringFromMaximisedGivesASensibleWindow() {
        // The stored bounds are larger than the screen and begin above it, and the grid's width
        // would leave no room for the pane. The status 3 is what makes the window start maximised.
        std::ofstream(fixture_->SettingsFile()) << "[Main Window]\nTop=-20\nLeft=0\nWidth=3000\n"
                                                   "Height=2000\nStatus=3\n[View]\nSplitter=2900\n";
        auto window = fixture_->NewWindow();
        QVERIFY(window->isMaximized());
        const QRect available = window->screen()->availableGeometry();
        // The bounds are corrected while the window is still maximised, before anybody restores
        // it. On failure the message gives them as x,y and width x height.
        QVERIFY2(available.contains(window->normalGeometry()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(window->normalGeometry().x())
                                .arg(window->normalGeometry().y())
                                .arg(window->normalGeometry().width())
                                .arg(window->normalGeometry().height())));
        // The geometry does not include the frame, so its top must lie below the screen's edge to
        // leave room for the title bar.
        QVERIFY(window->normalGeometry().top() > available.top());
        window->showNormal();
        QVERIFY(!window->isMaximized());
        QVERIFY(available.contains(window->geometry()));
        // The stored width of 2900 for the grid must give way so that the pane keeps at least 150
        // pixels.
        QVERIFY(PaneOf(*window)->width() >= 150);
        QVERIFY(GridOf(*window)->width() > 0);
        // Kept for the end of the test: closing the maximised window must store these numbers, not
        // the size of the screen, beside the status 3.
        const QRect normal = window->geometry();

        window->showMaximized();
        window->close();
        const settings::IniFile stored(fixture_->SettingsFile());
        QCOMPARE(stored.ReadInteger("Main Window", "Status", 0), 3);
        QCOMPARE(stored.ReadInteger("Main Window", "Width", 0), normal.width());
        QCOMPARE(stored.ReadInteger("Main Window", "Height", 0), normal.height());
        QCOMPARE(stored.ReadInteger("Main Window", "Top", 0), normal.top());
    }

    // Ctrl+Q quits and Ctrl+, opens the settings, as in other Linux programs, beside the
    // program's own keys, which the menus show.
    void desktopKeysBesideTheProgramsOwn() {
        auto window = fixture_->NewWindow();
        // The order counts: shortcut() returns the first key of the list, and that is the one a
        // menu shows.
        QCOMPARE(window->Commands().exit->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Alt+X"), QKeySequence("Ctrl+Q")}));
        QCOMPARE(window->Commands().settings->shortcuts(),
                 (QList<QKeySequence>{QKeySequence("Ctrl+S"), QKeySequence("Ctrl+,")}));
        QCOMPARE(window->Commands().exit->shortcut(), QKeySequence("Alt+X"));
    }

    // F1 opens the guide shipped with the program, beside the window, and again the same one.
    void f1OpensTheUserGuide() {
        auto window = fixture_->NewWindow();
        QCOMPARE(window->Commands().help->shortcut(), QKeySequence(Qt::Key_F1));
        QVERIFY(window->Commands().help->isEnabled());
        window->Commands().help->trigger();
        HelpDialog* help = HelpOf(*window);
        QVERIFY(help);
        QVERIFY(help->isVisible());
        // The guide is not modal, so trigger() returns while it is open and the main window stays
        // usable.
        QVERIFY(!help->isModal());
        QCOMPARE(help->windowTitle(), Cz("Nápověda"));
        const QString text = help->Browser()->toPlainText();
        // Headings and terms from different parts of the guide. Finding them in the browser's
        // plain text shows that the document was loaded; a missing one is named in the failure.
        for (const char* part :
             {"Přidání zpráv (import)", "Poštovní schránka mbox", "Adresář Maildir",
              "Data ve více souborech", "Hledání", "NOT", "Nerozlišovat diakritiku", "Výběry",
              "Záložky", "tolvaro-cli import"})
            QVERIFY2(text.contains(Cz(part)), part);
        help->close();
        window->Commands().help->trigger();
        // Closing only hides the dialog. The same object must come back, not a second one beside
        // it.
        QCOMPARE(HelpOf(*window), help);
        QVERIFY(help->isVisible());
    }

    void aSettingsFileThatCannotBeWrittenIsReportedAndTheWindowCloses() {
        std::ofstream(fixture_->SettingsFile()) << "[View]\nToolBar=1\n";
        // The file has to exist before it can be made read-only, which is why it is written first.
        QFile::setPermissions(PathToQt(fixture_->SettingsFile()), QFile::ReadOwner);
        auto window = fixture_->NewWindow();
        // close() must still return true: settings that cannot be saved are reported once, with
        // the path of the file, but they do not keep the window open.
        QVERIFY(window->close());
        QCOMPARE(fixture_->messages.size(), 1);
        QVERIFY(
            fixture_->messages.first().startsWith(Cz("Nepodařilo uložit soubor s konfigurací")));
        QVERIFY(fixture_->messages.first().contains(PathToQt(fixture_->SettingsFile())));
        // Gives back the right to write before the fixture is taken down.
        QFile::setPermissions(PathToQt(fixture_->SettingsFile()),
                              QFile::ReadOwner | QFile::WriteOwner);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
