// The date, author and thread orders in the real main window under the offscreen platform:
// chosen from the menu and by a column's title, kept in the settings file, the found view in
// thread order, moving within a thread, and a database made before the orders gaining its keys
// behind the progress window (or keeping its order when Stop is pressed).
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <cmath>
#include <ctime>
#include <fstream>
#include <functional>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/search/FoundSet.h"
#include "core/search/SearchRun.h"
#include "core/settings/IniFile.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "gui/util/DimmedText.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/ThreadInbox.h"
#include "gui/viewer/MainWindow.h"
#include "gui/viewer/MessageGridModel.h"
#include "gui/viewer/OrderKeysCommand.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using tolvaro::gui::testing::WatchedWork;
using tolvaro::gui::testing::WindowFixture;

namespace {

// Holds one message as UTF-8 literals; links carry its own identifier, the one it answers and the
// chain above it. The tests count on ids following the order of the array, so "Otázka" is 1 and
// "Samota" is 6. The threads are then 1-3-4, 2-5 and 6 alone, and message 4 belongs to the first
// by its links only, since its subject differs. Adding or moving an entry changes the id lists
// expected throughout the class.
struct Mail {
    const char* subject;
    const char* author;
    const char* date;
    store::MessageLinks links;
};

// Two conversations: a question with an answer under another subject and an answer to that,
// a second topic begun earlier with an answer whose date cannot be read, and a lone message.
const Mail kConversation[] = {
    {"Otázka", "Petr", "Mon, 1 Jan 2024 10:00:00 +0100", {"a@x", "", ""}},
    {"Jiné téma", "anna", "Sun, 31 Dec 2023 09:00:00 +0000", {"b@x", "", ""}},
    {"Re: Otázka", "Zdeněk", "Tue, 2 Jan 2024 08:00:00 +0100", {"c@x", "a@x", "a@x"}},
    {"Odpověď jinak", "Bohouš", "Wed, 3 Jan 2024 08:00:00 +0100", {"d@x", "c@x", "a@x c@x"}},
    {"Re: Jiné téma", "Cyril", "nečitelné datum", {"e@x", "b@x", "b@x"}},
    {"Samota", "Éva", "Thu, 4 Jan 2024 12:00:00 +0100", {"f@x", "", ""}},
};

}  // namespace

// Drives a real window over a small database written for each test, then compares the ids the
// cursor lists with the order worked out by hand. Qt Test calls init and cleanup around every slot
// and every data row, so settings and databases do not carry over from one to the next.
class OrdersTest : public QObject {
    Q_OBJECT

  private:
    // Must outlive the windows of a test: they are locals of the slot and are destroyed when it
    // returns, before cleanup resets the fixture.
    std::unique_ptr<WindowFixture> fixture_;
    // The observer presses Stop on the window's thread through it.
    ThreadInbox windowThread_;

    // Writes the six messages to a new file and returns its path. The literals are UTF-8 and go
    // through text::FromUtf8 with the store's own text setting before they are inserted. The
    // writer and the store are locals, so both are gone by the time a window opens the file.
    std::string ConversationDatabase(const QString& name = "konf.db") {
        const std::string path = fixture_->PathOf(name);
        store::MessageStore::Create(path);
        auto store = store::MessageStore::Open(path);
        store::MessageWriter writer(store);
        for (const Mail& mail : kConversation)
            writer.Insert(text::FromUtf8(mail.subject, store.Texts()),
                          text::FromUtf8(mail.author, store.Texts()),
                          text::FromUtf8(mail.date, store.Texts()), "Text\r\n", mail.links);
        writer.Commit();
        return path;
    }

    // The same database as a version before the orders left it: no keys beside the messages.
    std::string DatabaseMadeBefore() {
        const std::string path = ConversationDatabase("stara.db");
        auto store = store::MessageStore::Open(path);
        // The messages themselves stay, so the reader then counts six of them without order keys.
        store.Db().Execute("DELETE FROM message_keys");
        return path;
    }

    // Gives the ids in the order of the rows, without those hidden in a folded thread. The copy
    // into a plain vector lets QCOMPARE hold it against a literal list.
    static std::vector<int32_t> ListedIds(MainWindow& window) {
        const auto ids = window.Model().Session().Cursor().ListedIds();
        return {ids.begin(), ids.end()};
    }

    // The subject column as the grid shows it, row by row.
    static QStringList Subjects(MainWindow& window) {
        QStringList subjects;
        // Reads through the model the grid is attached to, so the strings include the thread marks
        // and the indentation, which the stored subjects lack.
        const QAbstractItemModel* model = GridOf(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            subjects << model->index(row, MessageGridModel::kSubject).data().toString();
        return subjects;
    }

    // Asks the model for the title's font rather than looking at the painted header. If the model
    // gives no font for the column, value<QFont>() yields a default font, which these tests count
    // as not bold.
    static bool TitleIsBold(MainWindow& window, int column) {
        return GridOf(window)
            ->model()
            ->headerData(column, Qt::Horizontal, Qt::FontRole)
            .value<QFont>()
            .bold();
    }

    // Presses Stop in the progress window before the first message is computed: the observer
    // hears the report on the computation's thread and waits while the window's thread clicks
    // the button.
    WatchedWork StopAtTheFirstReport(std::unique_ptr<MainWindow>& window, int& reports,
                                     bool& stopPressed) {
        // The window is taken as a reference to the pointer and is looked up only when a report
        // arrives, so the observer may be made before the window exists. The counter and the flag
        // are the caller's locals too, and all three must stay alive while the work can still
        // report.
        return WatchedWork(
            "orderKeysProgress", [this, &window, &reports, &stopPressed](const WorkReport& at) {
                // The increment stands first so that later reports are counted as well, though
                // only the first can press the button. The return value is false here as in the
                // observers that merely count, so what ends the work is the button and not the
                // observer.
                if (++reports > 1 || at.done != 0) return false;
                // Widgets may be touched only on the window's thread, while the report arrives on
                // the computation's. Waiting for the call holds the computation at its first
                // report until the click has been handled; otherwise it could run on, and the
                // number of reports would depend on timing.
                windowThread_.CallAndWait([&window, &stopPressed] {
                    auto* progress = window->findChild<QProgressDialog*>("orderKeysProgress");
                    // Leaving early keeps stopPressed false, so a missing window or button shows
                    // up as a failed check in the test and not as a null pointer used here.
                    if (!progress) return;
                    auto* stop = progress->findChild<QPushButton*>();
                    if (!stop) return;
                    stop->click();
                    stopPressed = true;
                });
                return false;
            });
    }

  private slots:
    void initTestCase() {
        // The date column shows local time: the tests' zone is fixed.
        qputenv("TZ", "Europe/Prague");
        // Changing the environment alone is not enough: tzset makes the C library take over the
        // new zone. The expected "31. 12. 2023 10:00" depends on it, being 09:00 UTC in a zone one
        // hour ahead in winter.
        tzset();
    }

    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        // Qt Test does not run the slot when init fails, so a folder that could not be made ends
        // the test here.
        QVERIFY(fixture_->dir.isValid());
    }

    void cleanup() { fixture_.reset(); }

    void theCommandsSitBesideTheOtherOrders() {
        auto window = fixture_->NewWindow();
        const CommandSet& c = window->Commands();
        const QList<QAction*> orders{c.sortById, c.sortBySubject, c.sortByDate, c.sortByAuthor,
                                     c.sortByThreads};
        // No database is open yet, so the five orders and the two moves within a thread have
        // nothing to act on and must be disabled.
        for (QAction* action : orders + QList<QAction*>{c.nextInThread, c.priorInThread})
            QVERIFY2(!action->isEnabled(), qPrintable(action->objectName()));
        // The menu is recognised by its title. The pointer stays null if no title matches, which
        // the check after the loop catches before the menu is used.
        QMenu* sortMenu = nullptr;
        for (QMenu* menu : window->findChildren<QMenu*>())
            if (menu->title() == Cz("Třídit dle")) sortMenu = menu;
        QVERIFY(sortMenu);
        // Compares the whole list, so the menu must hold exactly these five actions in this
        // sequence, with no separator between them. The toolbar is checked less strictly: it has
        // to contain them, in whatever place.
        QCOMPARE(sortMenu->actions(), orders);
        const QList<QAction*> tools = PartOf<QToolBar>(*window, "mainToolBar")->actions();
        for (QAction* action : orders) QVERIFY(tools.contains(action));
        QCOMPARE(c.sortByDate->text(), Cz("Podle data"));
        QCOMPARE(c.sortByAuthor->text(), Cz("Podle autora"));
        QCOMPARE(c.sortByThreads->text(), Cz("Podle vláken"));
        QCOMPARE(c.nextInThread->text(), Cz("Další ve vlákně"));
        QCOMPARE(c.priorInThread->text(), Cz("Předchozí ve vlákně"));
        QCOMPARE(c.priorInThread->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
        // One order checked at a time.
        QVERIFY(c.sortByDate->actionGroup() == c.sortById->actionGroup());
        // Sharing one group does not suffice; the group must also be exclusive for checking one
        // order to uncheck another.
        QVERIFY(c.sortById->actionGroup()->isExclusive());
    }

    void theDateColumnShowsOneReadableForm() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        const QAbstractItemModel* model = GridOf(*window)->model();
        const QModelIndex first = model->index(0, MessageGridModel::kDate);
        // The stored offset, +0100, is also that of the fixed zone in January, so the hour stays
        // 10. The second message was sent at 09:00 +0000 and so moves to 10:00.
        QCOMPARE(first.data().toString(), QString("1. 1. 2024 10:00"));
        QCOMPARE(model->index(1, MessageGridModel::kDate).data().toString(),
                 QString("31. 12. 2023 10:00"));
        // The stored text stays: in the hint and in the info panel; a date not read shows as is.
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), QString("Mon, 1 Jan 2024 10:00:00 +0100"));
        // The info panel follows the current message, which is the first one after opening; value
        // 2 is its date as stored.
        QCOMPARE(InfoValueOf(*window, 2)->text(), QString("Mon, 1 Jan 2024 10:00:00 +0100"));
        QCOMPARE(model->index(4, MessageGridModel::kDate).data().toString(), Cz("nečitelné datum"));
    }

    void ordersFromTheMenu_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<std::vector<int32_t>>("ids");
        QTest::addColumn<int>("boldColumn");
        // By instant, 2 is from 31 December and 1, 3, 4 and 6 follow from 1 to 4 January. The date
        // of 5 cannot be read, which puts it at the end.
        QTest::newRow("date") << "sortByDate" << std::vector<int32_t>{2, 1, 3, 4, 6, 5}
                              << int(MessageGridModel::kDate);
        // Neither case nor accent pushes a name to the end: "anna" comes before "Bohouš", and
        // "Éva" stands between "Cyril" and "Petr". Comparing plain character codes would put both
        // after "Zdeněk".
        QTest::newRow("author") << "sortByAuthor" << std::vector<int32_t>{2, 4, 5, 6, 1, 3}
                                << int(MessageGridModel::kAuthor);
        // Threads stay together with each answer below what it answers: 2-5 begins on 31 December,
        // 1-3-4 on 1 January and 6 on 4 January. The unreadable date of 5 does not pull it away
        // from 2.
        QTest::newRow("threads") << "sortByThreads" << std::vector<int32_t>{2, 5, 1, 3, 4, 6}
                                 << int(MessageGridModel::kSubject);
        // A reply stands beside what it answers: "Re: " takes no part in the comparison.
        QTest::newRow("subject") << "sortBySubject" << std::vector<int32_t>{2, 5, 4, 1, 3, 6}
                                 << int(MessageGridModel::kSubject);
        // This is the order the window opens in, so the row shows that choosing the current order
        // again leaves it checked and the list unchanged.
        QTest::newRow("id") << "sortById" << std::vector<int32_t>{1, 2, 3, 4, 5, 6}
                            << int(MessageGridModel::kId);
    }
    void ordersFromTheMenu() {
        QFETCH(QString, command);
        QFETCH(std::vector<int32_t>, ids);
        QFETCH(int, boldColumn);
        auto window = fixture_->NewWindow({ConversationDatabase()});
        auto* action = window->findChild<QAction*>(command);
        QVERIFY(action && action->isEnabled());
        action->trigger();
        QVERIFY(action->isChecked());
        QCOMPARE(ListedIds(*window), ids);
        QVERIFY(TitleIsBold(*window, boldColumn));
        // Choosing an order puts the cursor on the first row and does not follow the message that
        // was current. In the date order that row is message 2, although 1 was current after
        // opening.
        QCOMPARE(window->Model().Session().Cursor().Position(), 0);
        QVERIFY(fixture_->messages.isEmpty());
    }

    void aNewDatabaseOpensEmptyInEveryOrder() {
        auto window = fixture_->NewWindow();
        const std::pair<const char*, store::SortOrder> orders[] = {
            {"sortByDate", store::SortOrder::ByDate},
            {"sortByAuthor", store::SortOrder::ByAuthor},
            {"sortByThreads", store::SortOrder::ByThreads}};
        for (const auto& [order, sortOrder] : orders) {
            // Without a database the order commands are disabled; the order is the one the
            // settings gave.
            window->Model().SetOrder(sortOrder);
            // Each order gets a file of its own, such as sortByDate.db. From the second round on
            // the window still has the previous empty database open, so creating one also has to
            // replace it.
            window->CreateDatabase(fixture_->PathOf(QString(order) + ".db"));
            QVERIFY(window->Model().IsOpen());
            QVERIFY(window->findChild<QAction*>(order)->isChecked());
            QCOMPARE(GridOf(*window)->model()->rowCount(), 0);
            window->Commands().nextInThread->trigger();
            // Position -1 means that no row is current. Moving within a thread must leave it so in
            // an empty list and not step to a row 0 that does not exist.
            QCOMPARE(window->Model().Session().Cursor().Position(), -1);
        }
        QVERIFY2(fixture_->messages.isEmpty(), qPrintable(fixture_->messages.join('\n')));
    }

    void columnTitlesSortByTheirColumn() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        QHeaderView* titles = GridOf(*window)->horizontalHeader();
        const CommandSet& c = window->Commands();
        // sectionClicked is a signal of the header; calling it emits it as a click on the title
        // would, without needing the pixel position of the section. Every click in this test goes
        // to a column other than the one sorted by, so each expected order is ascending.
        titles->sectionClicked(MessageGridModel::kDate);
        QVERIFY(c.sortByDate->isChecked());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 1, 3, 4, 6, 5}));
        titles->sectionClicked(MessageGridModel::kAuthor);
        QVERIFY(c.sortByAuthor->isChecked());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 4, 5, 6, 1, 3}));
        titles->sectionClicked(MessageGridModel::kSubject);
        QVERIFY(c.sortBySubject->isChecked());
        // The subject's title picks the plain subject order when another column's order is shown,
        // though the thread order marks the same title. The order itself is compared because both
        // would check out on the column alone.
        QCOMPARE(window->Model().Session().Cursor().Order(), store::SortOrder::BySubject);
        titles->sectionClicked(MessageGridModel::kId);
        QVERIFY(c.sortById->isChecked());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
    }

    // A second click on the title of the order shown turns it round and the title's arrow with
    // it; another title sorts ascending by its column; the menu's orders keep the direction. The
    // thread order, whose title is the subject's, puts the thread of the newest message first.
    void aSecondClickTurnsTheOrderRound() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        QHeaderView* titles = GridOf(*window)->horizontalHeader();
        const CommandSet& c = window->Commands();
        // Pairs an action with the state expected after it: the column with the arrow, the arrow's
        // direction and the listed ids.
        struct Step {
            std::function<void()> act;
            int column;
            Qt::SortOrder arrow;
            std::vector<int32_t> ids;
        };
        // The inner lambda copies the column and the header pointer, so the closures stay valid
        // after click has returned.
        const auto click = [titles](int column) { return [=] { titles->sectionClicked(column); }; };
        // The steps run in sequence and each starts from what the one before left, so one cannot
        // be inserted or moved alone. The date list turned round is an exact mirror, with the
        // unreadable 5 first. The menu then keeps the descending direction for the authors. The
        // threads turned round are no mirror: 6, then 1-3-4, then 2-5, with the answers still
        // below their questions. Clicking the subject's title there turns the threads and does not
        // change to the subject order.
        const Step steps[] = {
            {[] {}, MessageGridModel::kId, Qt::AscendingOrder, {1, 2, 3, 4, 5, 6}},
            {click(MessageGridModel::kId),
             MessageGridModel::kId,
             Qt::DescendingOrder,
             {6, 5, 4, 3, 2, 1}},
            {click(MessageGridModel::kDate),
             MessageGridModel::kDate,
             Qt::AscendingOrder,
             {2, 1, 3, 4, 6, 5}},
            {click(MessageGridModel::kDate),
             MessageGridModel::kDate,
             Qt::DescendingOrder,
             {5, 6, 4, 3, 1, 2}},
            {[&c] { c.sortByAuthor->trigger(); },
             MessageGridModel::kAuthor,
             Qt::DescendingOrder,
             {3, 1, 6, 5, 4, 2}},
            {click(MessageGridModel::kAuthor),
             MessageGridModel::kAuthor,
             Qt::AscendingOrder,
             {2, 4, 5, 6, 1, 3}},
            {[&c] { c.sortByThreads->trigger(); },
             MessageGridModel::kSubject,
             Qt::AscendingOrder,
             {2, 5, 1, 3, 4, 6}},
            {click(MessageGridModel::kSubject),
             MessageGridModel::kSubject,
             Qt::DescendingOrder,
             {6, 1, 3, 4, 2, 5}},
            {click(MessageGridModel::kSubject),
             MessageGridModel::kSubject,
             Qt::AscendingOrder,
             {2, 5, 1, 3, 4, 6}},
        };
        for (const Step& step : steps) {
            step.act();
            QCOMPARE(ListedIds(*window), step.ids);
            QVERIFY(titles->isSortIndicatorShown());
            QCOMPARE(titles->sortIndicatorSection(), step.column);
            QCOMPARE(titles->sortIndicatorOrder(), step.arrow);
            QVERIFY(TitleIsBold(*window, step.column));
        }
        // The last step left the threads ascending, so row 1 is the answer to message 2. value()
        // gives an empty string for a row that is missing, which fails the comparison without
        // reading past the list.
        QCOMPARE(Subjects(*window).value(1), Cz("└ Re: Jiné téma"));
        QVERIFY(fixture_->messages.isEmpty());
    }

    // Moving through a turned list: the next row is the next of the list, the next in the thread
    // the thread's next in its tree order.
    void movesFollowATurnedOrder() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        QHeaderView* titles = GridOf(*window)->horizontalHeader();
        const store::MessageCursor& cursor = window->Model().Cursor();
        // The ID order is already shown, so a single click turns it round and the cursor lands on
        // the new first row, message 6.
        titles->sectionClicked(MessageGridModel::kId);
        QCOMPARE(cursor.CurrentId(), 6);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GridOf(*window)->setFocus();
        QTest::keyClick(GridOf(*window), Qt::Key_Down);
        QCOMPARE(cursor.CurrentId(), 5);
        QTest::keyClick(GridOf(*window), Qt::Key_Up);
        QCOMPARE(cursor.CurrentId(), 6);
        QVERIFY(window->Model().MoveToNearest(2));
        QCOMPARE(cursor.CurrentId(), 2);
        window->Commands().sortByThreads->trigger();
        QVERIFY(window->Model().MoveToNearest(1));
        // The menu keeps the descending direction, so the rows are 6, 1, 3, 4, 2, 5 and message 1
        // stands at position 1.
        QCOMPARE(cursor.Position(), 1);
        window->Commands().nextInThread->trigger();
        QCOMPARE(cursor.CurrentId(), 3);
        QTest::keyClick(GridOf(*window), Qt::Key_Down);
        QCOMPARE(cursor.CurrentId(), 4);
        window->Commands().nextInThread->trigger();
        // Message 4 ends its thread, so the move does nothing although the list goes on with
        // message 2. The plain Down key would have gone there.
        QCOMPARE(cursor.CurrentId(), 4);
        window->Commands().priorInThread->trigger();
        QCOMPARE(cursor.CurrentId(), 3);
    }

    void threadOrderIndentsRepliesByTheirDepth() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        // Message 4 lies two levels deep and so gets two spaces before its corner mark, while 3
        // and 5, one level deep, get the mark alone. "Samota" has no answer and therefore no
        // marker.
        window->Commands().sortByThreads->trigger();
        // The first row of a thread of several bears the marker that folds it.
        QCOMPARE(Subjects(*window), (QStringList{Cz("\u25BE Jiné téma"), Cz("\u2514 Re: Jiné téma"),
                                                 Cz("\u25BE Otázka"), Cz("\u2514 Re: Otázka"),
                                                 Cz("  \u2514 Odpověď jinak"), Cz("Samota")}));
        // The info panel shows the subject as it is stored.
        window->Model().MoveTo(4);
        // Position 4 of 2, 5, 1, 3, 4, 6 is message 4, which the grid shows indented.
        QCOMPARE(InfoValueOf(*window, 0)->text(), Cz("Odpověď jinak"));
        // Other orders show no indentation.
        window->Commands().sortByDate->trigger();
        QCOMPARE(Subjects(*window).value(3), Cz("Odpověď jinak"));
    }

    // Left folds the current thread onto its first row, Right opens it, a backslash folds all
    // and "*" opens all; the grid, the count and the info panel follow the cursor.
    void threadsFoldByTheKeys() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        const store::MessageCursor& cursor = window->Model().Cursor();
        window->Commands().sortByThreads->trigger();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTableView* grid = GridOf(*window);
        grid->setFocus();
        // Starts at the deepest message of a thread, so that folding has to move the cursor off a
        // row that disappears.
        QVERIFY(window->Model().MoveToId(4));
        QCOMPARE(cursor.Position(), 4);
        struct Step {
            std::function<void()> press;
            std::vector<int32_t> ids;
            int32_t current;
            QStringList subjects;
        };
        const auto key = [grid](Qt::Key k) {
            return [=] { QTest::keyClick(grid, k, Qt::NoModifier); };
        };
        // Sends the character as the text of a key event without a key code, so the test does not
        // depend on which key or modifier a layout needs for a backslash or an asterisk.
        const auto typed = [grid](char c) {
            return [=] {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
                QApplication::sendEvent(grid, &press);
            };
        };
        const QStringList all{Cz("\u25BE Jiné téma"),       Cz("\u2514 Re: Jiné téma"),
                              Cz("\u25BE Otázka"),          Cz("\u2514 Re: Otázka"),
                              Cz("  \u2514 Odpověď jinak"), Cz("Samota")};
        // Left hides 3 and 4 and moves the cursor from 4 to message 1, whose marker turns and
        // gains the thread's size, 3, itself included. Right brings the rows back but leaves the
        // cursor on 1. The backslash folds 2-5 as well, giving three rows. "Samota" stays without
        // a marker in every step, being a thread of one.
        const Step steps[] = {
            {key(Qt::Key_Left),
             {2, 5, 1, 6},
             1,
             {Cz("\u25BE Jiné téma"), Cz("\u2514 Re: Jiné téma"), Cz("\u25B8 Otázka (3)"),
              Cz("Samota")}},
            {key(Qt::Key_Right), {2, 5, 1, 3, 4, 6}, 1, all},
            {typed('\\'),
             {2, 1, 6},
             1,
             {Cz("\u25B8 Jiné téma (2)"), Cz("\u25B8 Otázka (3)"), Cz("Samota")}},
            {typed('*'), {2, 5, 1, 3, 4, 6}, 1, all},
        };
        for (const Step& step : steps) {
            step.press();
            QCOMPARE(ListedIds(*window), step.ids);
            QCOMPARE(cursor.CurrentId(), step.current);
            QCOMPARE(grid->currentIndex().row(), cursor.Position());
            QCOMPARE(Subjects(*window), step.subjects);
            // In the full list the count is that of the rows listed, so it drops to 4 and to 3 as
            // threads fold.
            QCOMPARE(StatusPanelOf(*window, 3)->text(), QString::number(step.ids.size()));
            QCOMPARE(InfoValueOf(*window, 0)->text(), Cz("Otázka"));
        }
        // The found view folds alike, and keeps its folds when shown again.
        typed('\\')();
        // Of the thread 1-3-4 the set holds 1 and 3, so folding leaves row 1 with the number 2:
        // messages outside the found view are not counted in the marker.
        window->Model().ShowFoundSet(search::FoundSet({1, 3, 6}));
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{1, 6}));
        QCOMPARE(Subjects(*window).value(0), Cz("\u25B8 Otázka (2)"));
        // Here the panel gives the size of the found set, 3, although folding leaves two rows
        // listed.
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("3"));
        // Going to a message folded away opens its thread.
        window->Model().ShowFoundView(false);
        // Message 4 was hidden under 1, so going to it unfolds that thread and no other. Message 2
        // still hides its answer in row 0, which is why "Otázka" is found in row 1.
        QVERIFY(window->Model().MoveToNearest(4));
        QCOMPARE(cursor.CurrentId(), 4);
        QCOMPARE(Subjects(*window).value(1), Cz("\u25BE Otázka"));
        QCOMPARE(grid->currentIndex().row(), cursor.Position());
        // Other orders list every message; the folds wait for the thread order.
        window->Commands().sortById->trigger();
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        window->Commands().sortByThreads->trigger();
        // Message 5 is still folded under 2 after the detour through the ID order, while the
        // thread opened above has stayed open.
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 1, 3, 4, 6}));
        QVERIFY(fixture_->messages.isEmpty());
    }

    // A search walks the rows listed: it opens the folded threads first, so that it walks them.
    void aSearchOpensTheFoldedThreads() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        SessionModel& model = window->Model();
        window->Commands().sortByThreads->trigger();
        model.SetAllThreadsCollapsed(true);
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 1, 6}));
        search::SearchRequest request;
        request.Expression = "Text";
        // The model turns the request into a plan and calls the first function with it; that
        // function carries the search out over the model's own reader and hands the outcome back.
        const search::SearchOutcome outcome = model.RunSearch(
            request,
            [&model](const search::SearchPlan& plan) {
                return search::RunSearch(plan, model.Reader(), {});
            },
            [] {});
        // Every message has the body "Text", so all six match. A walk over the folded list would
        // have met only rows 2, 1 and 6.
        QCOMPARE(outcome.found, 6);
        QVERIFY(!model.Cursor().AnyThreadCollapsed());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 5, 1, 3, 4, 6}));
        QCOMPARE(GridOf(*window)->model()->rowCount(), 6);
    }

    // An answer whose subject repeats its parent's (compared without the reply prefix) is dimmed,
    // in a colour that still reads on a light and on a dark palette.
    void repeatedSubjectsAreDimmed() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        window->Commands().sortByThreads->trigger();
        const QAbstractItemModel* model = GridOf(*window)->model();
        const QColor dimmed = DimmedTextColor(QPalette());
        // Follows the rows 2, 5, 1, 3, 4, 6. Rows 1 and 3 hold answers whose subject equals the
        // parent's once "Re: " is left out; message 4 is an answer too, but with a subject of its
        // own, so it stays undimmed.
        const bool dim[] = {false, true, false, true, false, false};
        for (int row = 0; row < model->rowCount(); ++row) {
            const QVariant colour =
                model->index(row, MessageGridModel::kSubject).data(Qt::ForegroundRole);
            // For rows that are not dimmed the model must return no colour at all, which leaves
            // the view to use its palette.
            QCOMPARE(colour.isValid(), dim[row]);
            if (dim[row]) QCOMPARE(colour.value<QColor>(), dimmed);
            QVERIFY(
                !model->index(row, MessageGridModel::kAuthor).data(Qt::ForegroundRole).isValid());
        }
        // Computes the relative luminance of WCAG: each channel is first made linear, then
        // weighted by how bright the eye finds it. White gives 1 and black 0.
        const auto luminance = [](const QColor& c) {
            const auto channel = [](double v) {
                return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
                   0.0722 * channel(c.blueF());
        };
        // The contrast ratio of WCAG puts the lighter colour on top, so the order of the arguments
        // does not matter. Black on white gives (1 + 0.05) / (0 + 0.05) = 21.
        const auto contrast = [&](const QColor& a, const QColor& b) {
            const double la = luminance(a), lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        for (const auto& [text, base] :
             {std::pair{QColor(Qt::black), QColor(Qt::white)},
              std::pair{QColor(0xee, 0xee, 0xee), QColor(0x1e, 0x1e, 0x1e)}}) {
            QPalette palette;
            palette.setColor(QPalette::Text, text);
            palette.setColor(QPalette::Base, base);
            const QColor colour = DimmedTextColor(palette);
            // 4.5 is the least ratio WCAG accepts for text of normal size at level AA. The next
            // check sets the upper limit: dimmed text must fall short of the full text by more
            // than 1, so on white it has to stay under 20, or nobody would see the difference.
            QVERIFY2(contrast(colour, base) >= 4.5, qPrintable(colour.name()));
            QVERIFY(contrast(colour, base) < contrast(text, base) - 1);
        }
    }

    void theFoundViewInThreadOrderKeepsTheThreads() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        SessionModel& model = window->Model();
        fixture_->LoadSelection(*window, {4, 2, 6});
        // The order is chosen while the full list is shown, so the found view must take it over
        // when it is shown afterwards.
        window->Commands().showAll->trigger();
        window->Commands().sortByThreads->trigger();
        window->Commands().showFound->trigger();
        QVERIFY(model.FoundViewShown());
        // The selection was given as 4, 2, 6; the view lists it in thread order all the same.
        // Message 2 bears no folding marker in it, since its answer 5 is not in the set.
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 4, 6}));
        // The answer keeps its depth although what it answers is not listed.
        QCOMPARE(Subjects(*window),
                 (QStringList{Cz("Jiné téma"), Cz("  \u2514 Odpověď jinak"), Cz("Samota")}));
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("3"));
    }

    void nextAndPriorInAThread_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int32_t>("start");
        QTest::addColumn<std::vector<int32_t>>("forward");
        QTest::addColumn<std::vector<int32_t>>("back");
        // A repeated id at the end of a list is a move that must do nothing: from 1 the thread
        // gives 3 and 4 and then stays on 4. The way back starts where the way forward ended.
        QTest::newRow("thread order") << "sortByThreads" << 1 << std::vector<int32_t>{3, 4, 4}
                                      << std::vector<int32_t>{3, 1, 1};
        QTest::newRow("ID order") << "sortById" << 1 << std::vector<int32_t>{3, 4, 4}
                                  << std::vector<int32_t>{3, 1, 1};
        // Messages 2 and 5 are the first and the last row by date, so the move has to jump over
        // the four rows of other threads between them.
        QTest::newRow("date order")
            << "sortByDate" << 2 << std::vector<int32_t>{5, 5} << std::vector<int32_t>{2, 2};
    }
    void nextAndPriorInAThread() {
        QFETCH(QString, order);
        QFETCH(int32_t, start);
        QFETCH(std::vector<int32_t>, forward);
        QFETCH(std::vector<int32_t>, back);
        auto window = fixture_->NewWindow({ConversationDatabase()});
        window->findChild<QAction*>(order)->trigger();
        const store::MessageCursor& cursor = window->Model().Cursor();
        QVERIFY(window->Model().MoveToNearest(start));
        QCOMPARE(cursor.CurrentId(), start);
        // Qt matches a window's shortcuts only while that window is active, so sending the keys
        // earlier would not reach the commands.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        GridOf(*window)->setFocus();
        QCOMPARE(window->Commands().nextInThread->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
        // The keys are the commands'; at the thread's end the cursor stays.
        for (int32_t id : forward) {
            QTest::keyClick(GridOf(*window), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
            QCOMPARE(cursor.CurrentId(), id);
            QCOMPARE(GridOf(*window)->currentIndex().row(), cursor.Position());
        }
        for (int32_t id : back) {
            // Goes back by the action itself, so the two loops together cover both the key and the
            // command.
            window->Commands().priorInThread->trigger();
            QCOMPARE(cursor.CurrentId(), id);
        }
        QVERIFY(fixture_->messages.isEmpty());
    }

    // The message pane, read-only text, leaves the keys to the commands as well.
    void theThreadKeysWorkFromTheMessagePane() {
        auto window = fixture_->NewWindow({ConversationDatabase()});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->ShowMail();
        PaneOf(*window)->setFocus();
        QTest::keyClick(PaneOf(*window), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        // The list is in the ID order, so going from 1 to 3 skips row 2, which belongs to the
        // other thread.
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), 3);
        QTest::keyClick(PaneOf(*window), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), 1);
    }

    void theOrderIsKeptInTheSettings() {
        const std::string db = ConversationDatabase();
        {
            auto window = fixture_->NewWindow({db});
            window->Commands().sortByThreads->trigger();
            // The window is closed and destroyed within the inner block, so the file is read only
            // after the session has ended.
            window->close();
        }
        settings::IniFile ini(fixture_->SettingsFile());
        QCOMPARE(ini.ReadString("Settings", "SortOrder", ""), std::string("Threads"));
        // Versions that knew only the ID and subject orders read the older switch.
        QCOMPARE(ini.ReadString("Settings", "SortByID", ""), std::string("0"));
        // A second window over the same settings file stands for the next start of the program.
        auto window = fixture_->NewWindow({db});
        QVERIFY(window->Commands().sortByThreads->isChecked());
        QCOMPARE(window->Model().Session().Cursor().Order(), store::SortOrder::ByThreads);
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 5, 1, 3, 4, 6}));
    }

    // Newest first is kept beside the order, and only while it is chosen.
    void theDirectionIsKeptInTheSettings() {
        const std::string db = ConversationDatabase();
        {
            auto window = fixture_->NewWindow({db});
            // Message ids are the order already shown, so this one click is enough to turn it to
            // descending.
            GridOf(*window)->horizontalHeader()->sectionClicked(MessageGridModel::kId);
            window->close();
        }
        QCOMPARE(settings::IniFile(fixture_->SettingsFile())
                     .ReadString("Settings", "SortDescending", ""),
                 std::string("1"));
        {
            auto window = fixture_->NewWindow({db});
            QCOMPARE(window->Model().Direction(), store::SortDirection::Descending);
            QCOMPARE(ListedIds(*window), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
            QCOMPARE(GridOf(*window)->horizontalHeader()->sortIndicatorOrder(),
                     Qt::DescendingOrder);
            // Turns the restored direction back to ascending, so that the next close has to take
            // the earlier entry out of the file.
            GridOf(*window)->horizontalHeader()->sectionClicked(MessageGridModel::kId);
            window->close();
        }
        settings::IniFile ini(fixture_->SettingsFile());
        // The default "absent" tells a key that is missing from one that is there with an empty
        // value or "0"; the entry has to be gone entirely.
        QCOMPARE(ini.ReadString("Settings", "SortDescending", "absent"), std::string("absent"));
        QCOMPARE(ini.ReadString("Settings", "SortOrder", ""), std::string("ID"));
    }

    void anOlderSettingsFileStillChoosesItsOrder() {
        // The stream is a temporary, destroyed at the end of the statement, so the text is written
        // and the file closed before the window reads it. With no SortOrder entry, SortByID=0
        // selects the subject order.
        std::ofstream(fixture_->SettingsFile()) << "[Settings]\nSortByID=0\n";
        auto window = fixture_->NewWindow({ConversationDatabase()});
        QVERIFY(window->Commands().sortBySubject->isChecked());
        QCOMPARE(window->Model().Session().Cursor().Order(), store::SortOrder::BySubject);
    }

    void aDatabaseMadeBeforeGainsItsKeysWhenAnOrderIsChosen() {
        const std::string db = DatabaseMadeBefore();
        std::vector<WorkReport> reports;
        // Only records the reports and lets the work go on. It is declared before the window and
        // so is destroyed after it, which keeps the pointer given to NewWindow valid for the
        // window's whole life.
        WatchedWork noted("orderKeysProgress", [&](const WorkReport& at) {
            reports.push_back(at);
            return false;
        });
        auto window = fixture_->NewWindow({db}, &noted);
        QCOMPARE(window->Model().Reader().MessagesWithoutOrderKeys(), int64_t(6));
        window->Commands().sortByDate->trigger();
        // The checks from here on rely on trigger() returning after the computation has finished,
        // although the reports come from another thread.
        QVERIFY(!reports.empty());
        QCOMPARE(reports.front().total, int64_t(6));
        QVERIFY(window->Commands().sortByDate->isChecked());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 1, 3, 4, 6, 5}));
        QCOMPARE(window->Model().Reader().MessagesWithoutOrderKeys(), int64_t(0));
        QVERIFY(!window->findChild<QProgressDialog*>("orderKeysProgress"));
        // Kept in the file: the next order needs no computation.
        reports.clear();
        window->Commands().sortByAuthor->trigger();
        // The computation for the date order stored the author's keys along with it, so no work is
        // reported this time.
        QVERIFY(reports.empty());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 4, 5, 6, 1, 3}));
        QVERIFY(fixture_->messages.isEmpty());
    }

    // Threading a large database takes seconds: the worker does it behind the progress window and
    // stores it, once; the window reads it back.
    void theFirstThreadOrderIsBuiltByTheWorker() {
        const std::string db = ConversationDatabase();
        int threadings = 0;
        WatchedWork threadingsCounted("orderKeysProgress", [&](const WorkReport& at) {
            // A negative done marks a report of the threading, as opposed to the counted progress
            // through the messages, so counting those gives the number of times the threads were
            // built.
            if (at.done < 0) ++threadings;
            return false;
        });
        auto window = fixture_->NewWindow({db}, &threadingsCounted);
        QVERIFY(!window->Model().Reader().ThreadsAtHand());
        window->Commands().sortByThreads->trigger();
        QCOMPARE(threadings, 1);
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 5, 1, 3, 4, 6}));
        // Opens the file a second time, beside the window, to see that the threads were stored in
        // it and not just held in memory: one row for each of the six messages.
        QCOMPARE(store::MessageStore::Open(db).Db().QueryInt("SELECT count(*) FROM thread_rows"),
                 int64_t(6));
        window->Commands().sortByDate->trigger();
        window->Commands().sortByThreads->trigger();
        // Leaving the thread order and returning reads the stored rows, so the count does not
        // rise.
        QCOMPARE(threadings, 1);
        QVERIFY(fixture_->messages.isEmpty());
    }

    void stopLeavesThePreviousOrder() {
        const std::string db = DatabaseMadeBefore();
        auto window = fixture_->NewWindow({db});
        window->Commands().sortBySubject->trigger();
        int reports = 0;
        bool stopPressed = false;
        WatchedWork stopAtTheFirst = StopAtTheFirstReport(window, reports, stopPressed);
        // Attached after the subject order has been chosen, so the one report counted below can
        // come only from the thread order.
        window->ObserveWork(&stopAtTheFirst);
        window->Commands().sortByThreads->trigger();
        QVERIFY(stopPressed);
        // The work ended at its first report. As nothing had been computed by then, all six
        // messages must still be without keys, and the subject order, which does not need them,
        // can stay.
        QCOMPARE(reports, 1);
        QVERIFY(window->Commands().sortBySubject->isChecked());
        QCOMPARE(window->Model().Session().Cursor().Order(), store::SortOrder::BySubject);
        QCOMPARE(window->Model().Reader().MessagesWithoutOrderKeys(), int64_t(6));
        QVERIFY(fixture_->messages.isEmpty());

        // Chosen again and not stopped, the order comes.
        window->ObserveWork(nullptr);
        window->Commands().sortByThreads->trigger();
        QVERIFY(window->Commands().sortByThreads->isChecked());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 5, 1, 3, 4, 6}));
    }

    // Stopped while a database opens, a kept order gives way to the ID order.
    void aKeptOrderStoppedAtOpeningShowsTheIdOrder() {
        // SortOrder takes precedence over the older switch: by SortByID=0 alone this would be the
        // subject order, which needs no keys and would leave nothing to stop.
        std::ofstream(fixture_->SettingsFile()) << "[Settings]\nSortByID=0\nSortOrder=Date\n";
        const std::string db = DatabaseMadeBefore();
        std::unique_ptr<MainWindow> window;
        int reports = 0;
        bool stopPressed = false;
        WatchedWork stopAtTheFirst = StopAtTheFirstReport(window, reports, stopPressed);
        // Built by hand because NewWindow opens the database before it returns. The observer would
        // then look for the progress window through a pointer that is still empty, and Stop would
        // never be pressed.
        window = std::make_unique<MainWindow>(std::vector<std::string>{db},
                                              fixture_->SettingsFile(), &fixture_->prompts);
        // Has to come before the database is opened, since the keys are computed during that call.
        window->ObserveWork(&stopAtTheFirst);
        window->show();
        window->OpenDatabaseFromCommandLine();
        QVERIFY(stopPressed);
        QVERIFY(window->Commands().sortById->isChecked());
        QCOMPARE(window->Model().Session().Cursor().Order(), store::SortOrder::ById);
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{1, 2, 3, 4, 5, 6}));
        QVERIFY(fixture_->messages.isEmpty());
    }

    // An order kept from the last session computes the keys when a database made before opens.
    void aKeptOrderPreparesTheDatabaseItOpens() {
        std::ofstream(fixture_->SettingsFile()) << "[Settings]\nSortByID=0\nSortOrder=Author\n";
        int reports = 0;
        WatchedWork counted("orderKeysProgress", [&](const WorkReport&) {
            ++reports;
            return false;
        });
        auto window = fixture_->NewWindow({DatabaseMadeBefore()}, &counted);
        // The work was done while NewWindow was opening the file, without any command being
        // chosen.
        QVERIFY(reports > 0);
        QVERIFY(window->Commands().sortByAuthor->isChecked());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{2, 4, 5, 6, 1, 3}));
    }
};

// Supplies main with the application object the widgets need and runs the slots. The .moc file has
// to be included below because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(OrdersTest)
#include "OrdersTest.moc"
