// The filter box above the list, driven through the real window: the words typed filter the list
// (all of them, in subject, author or text, with the settings' diacritics option, with and
// without the substring index), Esc and an empty box show every message, Ctrl+L reaches the box,
// and the next keystroke stops a running filter and drops its result.
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/store/SubstringIndex.h"
#include "gui/search/FilterBox.h"
#include "gui/viewer/CommandSet.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

Q_DECLARE_METATYPE(std::vector<int32_t>)

namespace {

// Thirty messages of other words follow, so that the index's candidates for the words are few
// enough for the run to read only those.
std::vector<TestMessage> Messages() {
    std::vector<TestMessage> list = {
        {"Kočka", "pes\r\n", "Jan Novák"},
        {"B", "kočka a pes\r\n", "Eva"},
        {"C", "KOČKA\r\n", "Novák Petr"},
        {"D", "kocka & pes(\r\n", "Eva"},
    };
    list.insert(list.end(), 30, TestMessage{"Zprava", "nic\r\n", "Adam"});
    return list;
}
constexpr int32_t kMessageCount = 34;

FilterBox* BoxOf(MainWindow& window) {
    return window.findChild<FilterBox*>("filterBox");
}

// One key press per character, as a keyboard gives them (QTest::keyClicks takes ASCII only).
void Type(QLineEdit* edit, const QString& text) {
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(character));
        QApplication::sendEvent(edit, &press);
    }
}

// Types the words as a user does; the pause then ends at once instead of after its time.
void Filter(MainWindow& window, const QString& words) {
    FilterBox* box = BoxOf(window);
    box->Edit()->clear();
    Type(box->Edit(), words);
    QVERIFY(box->Pause()->isActive());
    box->Apply();
}

std::vector<int32_t> Shown(MainWindow& window) {
    if (!window.Model().FoundViewShown()) return {};
    return window.Model().Search().found.Ids();
}

void BuildIndex(const std::string& path) {
    auto store = store::MessageStore::Open(path);
    store::BuildSubstringIndex(store, nullptr);
}

}  // namespace

class FilterBoxTest : public QObject {
    Q_OBJECT
  private slots:
    void showsTheMessagesHoldingEveryWord_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<bool>("ignoreDiacritics");
        QTest::addColumn<std::vector<int32_t>>("ids");
        for (const bool indexed : {false, true}) {
            const QString with = indexed ? " (index)" : "";
            auto row = [&with](const char* name) -> QTestData& {
                return QTest::newRow(qPrintable(QString::fromLatin1(name) + with));
            };
            row("case ignored") << Cz("kočka") << false << std::vector<int32_t>{1, 2, 3};
            row("diacritics ignored") << Cz("kočka") << true << std::vector<int32_t>{1, 2, 3, 4};
            row("all words, subject and text")
                << Cz("pes KOČKA") << false << std::vector<int32_t>{1, 2};
            row("all words, diacritics ignored")
                << Cz("pes KOČKA") << true << std::vector<int32_t>{1, 2, 4};
            row("author") << Cz("novák kočka") << false << std::vector<int32_t>{1, 3};
            row("operators are plain text")
                << Cz("kocka & pes(") << false << std::vector<int32_t>{4};
            row("nothing holds them all") << Cz("pes nic") << false << std::vector<int32_t>{};
        }
    }
    void showsTheMessagesHoldingEveryWord() {
        QFETCH(QString, words);
        QFETCH(bool, ignoreDiacritics);
        QFETCH(std::vector<int32_t>, ids);
        WindowFixture f;
        const std::string path = f.DatabaseWith(Messages());
        const bool indexed = QString(QTest::currentDataTag()).endsWith("(index)");
        if (indexed) BuildIndex(path);
        auto window = f.NewWindow(path);
        QCOMPARE(store::HasSubstringIndex(window->Model().Reader().Db()), indexed);
        window->Settings().searchOptions.ignoreDiacritics = ignoreDiacritics;

        Filter(*window, words);

        QCOMPARE(Shown(*window), ids);
        QCOMPARE(window->Model().RowCount(), static_cast<int32_t>(ids.size()));
        QCOMPARE(StatusPanelOf(*window, 1)->text(),
                 ids.empty() ? Cz("Nebyl nalezen žádný příspěvek odpovídající dotazu!")
                             : Cz("Bylo nalezeno ") + QString::number(ids.size()) +
                                   Cz(" příspěvků vyhovujících dotazu."));
        QVERIFY(f.messages.isEmpty());
    }

    void escapeAndAnEmptyBoxShowEveryMessage_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc") << "escape";
        QTest::newRow("box emptied") << "emptied";
        QTest::newRow("only spaces") << "spaces";
    }
    void escapeAndAnEmptyBoxShowEveryMessage() {
        QFETCH(QString, how);
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(Messages()));
        Filter(*window, Cz("pes"));
        QCOMPARE(window->Model().RowCount(), 3);

        FilterBox* box = BoxOf(*window);
        if (how == "escape") {
            QTest::keyClick(box->Edit(), Qt::Key_Escape);
            QVERIFY(box->Edit()->text().isEmpty());
        } else {
            Filter(*window, how == "spaces" ? QString("   ") : QString());
        }

        QVERIFY(!window->Model().FoundViewShown());
        QCOMPARE(window->Model().RowCount(), kMessageCount);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Celkem 34 záznamů v databázi."));
        QVERIFY(!box->Pause()->isActive());
    }

    void anotherDatabaseEmptiesTheBox() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(Messages()));
        Filter(*window, Cz("pes"));
        QCOMPARE(window->Model().RowCount(), 3);
        window->OpenDatabase(f.DatabaseWith(Messages(), "jina.db"));
        QVERIFY(BoxOf(*window)->Edit()->text().isEmpty());
        QVERIFY(!BoxOf(*window)->Pause()->isActive());
        QCOMPARE(window->Model().RowCount(), kMessageCount);
    }

    // The list shows the dialog's result then, which the words in the box do not describe.
    void anotherFoundSetEmptiesTheBox() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(Messages()));
        Filter(*window, Cz("pes"));
        QCOMPARE(window->Model().RowCount(), 3);
        search::FoundSet chosen;
        chosen.Add(5);
        window->Model().ShowFoundSet(chosen);
        QVERIFY(BoxOf(*window)->Edit()->text().isEmpty());
        QVERIFY(!BoxOf(*window)->Pause()->isActive());
        QCOMPARE(window->Model().RowCount(), 1);
    }

    void ctrlLPutsTheFocusIntoTheBox() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(Messages()));
        FilterBox* box = BoxOf(*window);
        QVERIFY(window->focusWidget() != box->Edit());
        QCOMPARE(window->Commands().focusFilter->shortcut(), QKeySequence("Ctrl+L"));
        window->Commands().focusFilter->trigger();
        QCOMPARE(window->focusWidget(), box->Edit());
    }

    // The first run is held at its report of 50 records while the user types another word; it
    // stops at that very report, and only the second run's messages show.
    void theNextKeystrokeStopsARunningFilter() {
        WindowFixture f;
        std::vector<TestMessage> many;
        for (int i = 0; i < 200; ++i)
            many.push_back(i % 2 == 0 ? TestMessage{"Zprava", "kočka\r\n"}
                                      : TestMessage{"Zprava", "pes\r\n"});
        // The work waits at the first run's report of 50 until the window's thread has typed.
        std::vector<int64_t> reports;
        std::atomic<bool> holding{false};
        std::mutex lock;
        std::condition_variable typedCondition;
        bool typed = false;
        WatchedWork held("filterProgress", [&](const WorkReport& at) {
            reports.push_back(at.done);
            if (reports.size() == 2) {
                holding = true;
                std::unique_lock<std::mutex> waiting(lock);
                typedCondition.wait(waiting, [&typed] { return typed; });
            }
            return false;
        });
        auto window = f.NewWindow(f.DatabaseWith(many), &held);
        FilterBox* box = BoxOf(*window);
        Watch([&] {
            if (!holding) return false;
            QTest::keyClick(box->Edit(), Qt::Key_Backspace);
            box->Edit()->selectAll();
            QTest::keyClicks(box->Edit(), "pes");
            // The pause ends while the first run is still stopping.
            box->Apply();
            {
                const std::lock_guard<std::mutex> done(lock);
                typed = true;
            }
            typedCondition.notify_one();
            return true;
        });

        Filter(*window, Cz("kočka"));

        QCOMPARE(reports, (std::vector<int64_t>{0, 50, 0, 50, 100, 150}));
        QCOMPARE(box->Edit()->text(), QString("pes"));
        std::vector<int32_t> withPes;
        for (int32_t id = 2; id <= 200; id += 2) withPes.push_back(id);
        QCOMPARE(Shown(*window), withPes);
        QCOMPARE(window->Model().Search().findWords, std::vector<std::string>{"pes"});
        QVERIFY(!box->Pause()->isActive());
    }

    // The window takes input while a filter runs: a database opened meanwhile gets none of the
    // last one's result.
    void aDatabaseOpenedWhileAFilterRunsDropsItsResult() {
        WindowFixture f;
        const std::vector<TestMessage> many(200, TestMessage{"Zprava", "pes\r\n"});
        const std::string other = f.DatabaseWith(Messages(), "jina.db");
        std::atomic<bool> holding{false};
        std::mutex lock;
        std::condition_variable openedCondition;
        bool opened = false;
        int reports = 0;
        WatchedWork held("filterProgress", [&](const WorkReport&) {
            if (++reports == 2) {
                holding = true;
                std::unique_lock<std::mutex> waiting(lock);
                openedCondition.wait(waiting, [&opened] { return opened; });
            }
            return false;
        });
        auto window = f.NewWindow(f.DatabaseWith(many), &held);
        Watch([&] {
            if (!holding) return false;
            window->OpenDatabase(other);
            {
                const std::lock_guard<std::mutex> done(lock);
                opened = true;
            }
            openedCondition.notify_one();
            return true;
        });

        Filter(*window, "pes");

        QCOMPARE(reports, 2);
        QCOMPARE(window->Model().Session().DatabasePath(), other);
        QVERIFY(!window->Model().FoundViewShown());
        QVERIFY(window->Model().Search().found.Empty());
        QCOMPARE(window->Model().RowCount(), kMessageCount);
        QVERIFY(BoxOf(*window)->Edit()->text().isEmpty());
    }
};

QTEST_MAIN(FilterBoxTest)
#include "FilterBoxTest.moc"
