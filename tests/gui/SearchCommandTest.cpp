// The search command driven through the real window: the dialog filled and accepted, the run
// behind the progress window, the found view and its two commands, and what the user is told.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/search/FoundSet.h"
#include "core/settings/IniFile.h"
#include "core/settings/SideFile.h"
#include "gui/search/FindDialog.h"
#include "gui/search/NumEdit.h"
#include "gui/search/WaitDialog.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

// Lets QVariant carry the list, as the "ids" column and its QFETCH need. The macro has to stand
// outside every namespace and before the first use.
Q_DECLARE_METATYPE(std::vector<int32_t>)

namespace {

// Subject, text and author. The messages get IDs 1 to 4 in this order and the tests compare
// against those numbers, so reordering or inserting entries changes the expected results. C has
// the word in capitals, and the authors of 1 and 3 share a surname written in different case.
const std::vector<TestMessage> kMessages = {
    {"A", "kočka\r\n", "Jan Novák"},
    {"B", "pes a kočka\r\n", "Eva"},
    {"C", "KOČKA\r\n", "NOVÁK Petr"},
    {"D", "nic\r\n", "Eva"},
};

// The defaults make a plain search over all messages, with the count "0" setting no limit. Method
// 0 searches everything, 1 stays within the messages already found, and 2 goes on after the
// highest found ID.
struct Query {
    QString expression{};
    bool extended = false;
    QString author{};
    QString count = "0";
    int method = 0;
};

// Answers the next search dialog with the query and OK.
void AnswerFind(const Query& query) {
    // The query is captured by value because the answer is given after this function has returned,
    // once the command opens the dialog.
    WhenShown<FindDialog>([query](FindDialog& dialog) {
        dialog.FindWord()->setEditText(query.expression);
        // The dialog can carry its state over from an earlier search and click() toggles, so
        // clicking without a look at the box could switch the extended conditions the wrong way.
        if (dialog.Special()->isChecked() != query.extended) dialog.Special()->click();
        dialog.FromEdit()->setText(query.author);
        dialog.Count()->setText(query.count);
        dialog.MethodItem(query.method)->setChecked(true);
        dialog.OkButton()->click();
    });
}

// The answer is arranged first because trigger() comes back only after the dialog has been
// answered and the run is over. Callers read the results straight afterwards.
void Search(MainWindow& window, const Query& query) {
    AnswerFind(query);
    window.Commands().find->trigger();
}

std::vector<int32_t> FoundIds(MainWindow& window) {
    return window.Model().Search().found.Ids();
}

}  // namespace

class SearchCommandTest : public QObject {
    Q_OBJECT
  private slots:
    void findsTheMessagesOfTheQuery_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("extended");
        QTest::addColumn<QString>("author");
        QTest::addColumn<std::vector<int32_t>>("ids");
        // B holds "kočka" too but falls out for its "pes", while C counts although its word is in
        // capitals. That leaves 1 and 3.
        QTest::newRow("and not") << Cz("kočka & !pes") << false << QString()
                                 << std::vector<int32_t>{1, 3};
        QTest::newRow("case ignored")
            << Cz("Kočka") << false << QString() << std::vector<int32_t>{1, 2, 3};
        // With no word to look for, the author alone selects: "Jan Novák" and "NOVÁK Petr" both
        // fit "novák".
        QTest::newRow("conditions alone decide")
            << QString() << true << Cz("novák") << std::vector<int32_t>{1, 3};
    }
    void findsTheMessagesOfTheQuery() {
        QFETCH(QString, expression);
        QFETCH(bool, extended);
        QFETCH(QString, author);
        QFETCH(std::vector<int32_t>, ids);
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(kMessages));

        // The main window stays in view under the progress window, which alone takes input.
        bool mainWindowShownDuringRun = false;
        bool progressModal = false;
        QString progressLine;
        // Set up before Search, which blocks until the run ends. The probe is asked again while it
        // returns false. The progress window may not exist yet or may still be hidden, so both are
        // checked before anything is read from it.
        Watch([&] {
            const WaitDialog* wait = WindowFixture::CommandsOf(*window)->WaitWindow();
            if (!wait || !wait->isVisible()) return false;
            mainWindowShownDuringRun = window->isVisible();
            progressModal = QApplication::activeModalWidget() == wait;
            progressLine = wait->What()->text();
            return true;
        });
        Search(*window, {expression, extended, author});

        QVERIFY(f.messages.isEmpty());
        QCOMPARE(FoundIds(*window), ids);
        const QString count = QString::number(ids.size());
        QCOMPARE(StatusPanelOf(*window, 1)->text(),
                 Cz("Bylo nalezeno ") + count + Cz(" příspěvků vyhovujících dotazu."));
        QCOMPARE(window->Model().RowCount(), int32_t(ids.size()));
        QVERIFY(window->Commands().showFound->isChecked());
        QCOMPARE(GridOf(*window)->model()->rowCount(), int(ids.size()));
        QCOMPARE(StatusPanelOf(*window, 3)->text(), count);

        // Both flags start as false, so these checks also fail if the probe did not catch the
        // progress window on screen.
        QVERIFY(mainWindowShownDuringRun);
        QVERIFY(progressModal);
        QCOMPARE(progressLine, expression);
        QVERIFY(window->isVisible());
        QVERIFY(!WindowFixture::CommandsOf(*window)->WaitWindow()->isVisible());
    }

    void ignoringDiacriticsFindsEveryFormAndStaysSet() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(
            {{"A", "Život\r\n"}, {"B", "ŽIVOT\r\n"}, {"C", "život\r\n"}, {"D", "zivot\r\n"}}));
        Search(*window, {"zivot"});
        // D alone is spelled without the diacritic, so the plain search finds just ID 4.
        QCOMPARE(FoundIds(*window), (std::vector<int32_t>{4}));
        QVERIFY(!window->Settings().searchOptions.ignoreDiacritics);

        WhenShown<FindDialog>([](FindDialog& dialog) {
            dialog.FindWord()->setEditText("zivot");
            dialog.IgnoreDiacritics()->click();
            dialog.OkButton()->click();
        });
        window->Commands().find->trigger();
        QCOMPARE(FoundIds(*window), (std::vector<int32_t>{1, 2, 3, 4}));
        QVERIFY(window->Settings().searchOptions.ignoreDiacritics);

        // The box stays ticked for the next search, and the program's exit stores the setting.
        bool keptTicked = false;
        // The box is read first and not clicked, so a tick here comes from the search before. The
        // word is now typed as "ŽIVOT", and finding all four messages again shows that the query
        // is stripped of its diacritics as well as the texts.
        WhenShown<FindDialog>([&keptTicked](FindDialog& dialog) {
            keptTicked = dialog.IgnoreDiacritics()->isChecked();
            dialog.FindWord()->setEditText(Cz("ŽIVOT"));
            dialog.OkButton()->click();
        });
        window->Commands().find->trigger();
        QVERIFY(keptTicked);
        QCOMPARE(FoundIds(*window), (std::vector<int32_t>{1, 2, 3, 4}));
        window->close();
        QVERIFY(
            settings::IniFile(f.SettingsFile()).ReadBool("Settings", "IgnoreDiacritics", false));
    }

    void remembersExpressionsAndTheirWords() {
        WindowFixture f;
        const std::string db = f.DatabaseWith(kMessages);
        auto window = f.NewWindow(db);
        Search(*window, {Cz("kočka & !pes")});
        Search(*window, {Cz("kočka & !pes")});
        Search(*window, {"nic"});
        Search(*window, {QString(), true, "Eva"});
        // Four searches leave two entries: the repeat right after its twin adds none, and the
        // search with an empty expression is not recorded. The newest comes first, and the entries
        // are CP1250 bytes.
        QCOMPARE(window->Model().Session().Side().findHistory,
                 (std::vector<std::string>{"nic", cp1250::FromUtf8("kočka & !pes")}));
        // Only the first entry is compared: an older expression comes to the top once more.
        Search(*window, {Cz("kočka & !pes")});
        // The words are those of the latest search, so "nic" is not among them, but the negated
        // "pes" is. They are compared in the encoding given by the model's Texts().
        QCOMPARE(
            window->Model().Search().findWords,
            (std::vector<std::string>{text::FromUtf8("kočka", window->Model().Texts()), "pes"}));
        FindDialog* dialog = WindowFixture::CommandsOf(*window)->FindWindow();
        // The list now holds the expression just used, then "nic", then the older copy of the same
        // expression.
        QCOMPARE(dialog->FindWord()->count(), 3);
        QCOMPARE(dialog->FindWord()->itemText(0), Cz("kočka & !pes"));

        window->close();
        QCOMPARE(settings::LoadSideFile(f.PathOf("konf.ini")).findHistory.size(), size_t(3));
    }

    void viewCommandsSwitchBetweenAllAndFound() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(kMessages));
        const CommandSet& c = window->Commands();
        QVERIFY(!c.showAll->isEnabled());
        QVERIFY(!c.showFound->isEnabled());
        Search(*window, {Cz("kočka & !pes")});
        QVERIFY(c.showAll->isEnabled());
        QVERIFY(c.showFound->isEnabled());

        // Showing all keeps the found set: the grid goes back to 4 rows, and showFound below
        // brings the same 2 back without a new search.
        c.showAll->trigger();
        QVERIFY(c.showAll->isChecked());
        QVERIFY(!c.showFound->isChecked());
        QCOMPARE(GridOf(*window)->model()->rowCount(), 4);
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("4"));

        c.showFound->trigger();
        QVERIFY(c.showFound->isChecked());
        QVERIFY(!c.showAll->isChecked());
        QCOMPARE(GridOf(*window)->model()->rowCount(), 2);
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("2"));
    }

    void methodsWithinFoundAndContinue() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(kMessages));
        const CommandSet& c = window->Commands();

        // Continuing in ID order starts after the highest found ID and reports only the new.
        Search(*window, {Cz("kočka"), true, QString(), "2"});
        QCOMPARE(FoundIds(*window), (std::vector<int32_t>{1, 2}));
        // The search goes on from ID 3 and finds C. The limit of 2 applies to the new hits:
        // counted together with the two already found, it would leave no room for a third.
        Search(*window, {Cz("kočka"), true, QString(), "2", 2});
        QCOMPARE(FoundIds(*window), (std::vector<int32_t>{1, 2, 3}));
        QCOMPARE(StatusPanelOf(*window, 1)->text(),
                 Cz("Bylo nalezeno 1 příspěvků vyhovujících dotazu."));
        QCOMPARE(window->Model().RowCount(), 3);
        QCOMPARE(GridOf(*window)->model()->rowCount(), 3);

        // Within the found messages, a query that fits none leaves an empty found view.
        Search(*window, {"nic", false, QString(), "0", 1});
        QCOMPARE(f.messages, QStringList{Cz("Nebyl nalezen žádný příspěvek odpovídající dotazu!")});
        QVERIFY(c.showFound->isChecked());
        QCOMPARE(GridOf(*window)->model()->rowCount(), 0);
        QVERIFY(!c.showAll->isEnabled());
        QVERIFY(!c.showFound->isEnabled());
        QVERIFY(!c.saveSelection->isEnabled());

        // A search over all messages brings the grid back.
        Search(*window, {"nic"});
        QCOMPARE(FoundIds(*window), std::vector<int32_t>{4});
        QCOMPARE(GridOf(*window)->model()->rowCount(), 1);
    }

    // The column foundViewStays tells two outcomes apart: a query refused for its wording leaves
    // the 2 messages found earlier in view, while a proper query without a hit returns the grid to
    // all 4.
    void tellsWhyNothingWasFound_data() {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<bool>("foundViewStays");
        const QString none = Cz("Nebyl nalezen žádný příspěvek odpovídající dotazu!");
        const int plain = int(MessageKind::Plain);
        const int information = int(MessageKind::Information);
        const int error = int(MessageKind::Error);
        QTest::newRow("nothing matches")
            << "nic & pes" << QStringList{none} << QList<int>{information} << false;
        QTest::newRow("badly written")
            << Cz("kočka) | pes") << QStringList{Cz("Špatně zapsaný výraz!"), none}
            << QList<int>{plain, information} << true;
        for (const int length : {201, 255, 256}) {
            QTest::newRow(qPrintable(QString("word of %1 letters").arg(length)))
                << QString(length, 'x')
                << QStringList{Cz("Hledané slovo je příliš dlouhé: jedno slovo smí mít nejvýše "
                                  "200 znaků!")}
                << QList<int>{error} << true;
        }
        // Each word is within the limit by itself, but they share no beginning, so together they
        // need 3 * 90 = 270 characters, over the 200 allowed.
        QTest::newRow("words need too many states")
            << QString(90, 'a') + " | " + QString(90, 'b') + " | " + QString(90, 'c')
            << QStringList{Cz("Hledaná slova se do vyhledávání nevejdou: dohromady smějí mít "
                              "nejvýše 200 znaků (společný začátek slov se počítá jednou)!")}
            << QList<int>{error} << true;
    }
    void tellsWhyNothingWasFound() {
        QFETCH(QString, expression);
        QFETCH(QStringList, messages);
        QFETCH(QList<int>, kinds);
        QFETCH(bool, foundViewStays);
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(kMessages));
        Search(*window, {Cz("kočka & !pes")});
        const QString status = StatusPanelOf(*window, 1)->text();

        Search(*window, {expression});
        QCOMPARE(f.messages, messages);
        QList<int> shownKinds;
        for (MessageKind kind : f.kinds) shownKinds << int(kind);
        QCOMPARE(shownKinds, kinds);
        QCOMPARE(window->Commands().showFound->isChecked(), foundViewStays);
        QCOMPARE(GridOf(*window)->model()->rowCount(), foundViewStays ? 2 : 4);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), status);
        QVERIFY(window->isVisible());
    }

    void cancelChangesNothing() {
        WindowFixture f;
        auto window = f.NewWindow(f.DatabaseWith(kMessages));
        WhenShown<FindDialog>([](FindDialog& dialog) {
            dialog.FindWord()->setEditText("nic");
            dialog.CancelButton()->click();
        });
        window->Commands().find->trigger();
        QVERIFY(f.messages.isEmpty());
        QVERIFY(window->Model().Session().Side().findHistory.empty());
        QCOMPARE(window->Model().Search().found.Count(), 0);
        // Null means that the progress window was not even created: Cancel in the dialog ends the
        // command before a run begins.
        QVERIFY(WindowFixture::CommandsOf(*window)->WaitWindow() == nullptr);
    }

    // All 200 messages contain the word, so the hits equal the records processed: stopping at 100
    // leaves 100, and letting the run go on gives 200.
    void progressWindowStopsMinimisesAndHides_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("found");
        QTest::newRow("Stop button") << "stop" << 100;
        QTest::newRow("Esc") << "escape" << 100;
        QTest::newRow("close button only hides") << "close" << 200;
    }
    void progressWindowStopsMinimisesAndHides() {
        QFETCH(QString, action);
        QFETCH(int, found);
        WindowFixture f;
        std::vector<TestMessage> many(200, TestMessage{"Zprava", "kočka\r\n"});

        // The run waits at its reports of 50 and 100 records until the window has shown each
        // and the test has acted on it, so Stop is taken exactly at the report of 100.
        QSemaphore looked;
        // The semaphore starts empty, so acquire() holds the run at both reports until the probe
        // releases it, one release for each wait. The window is declared after the semaphore and
        // this object, so it is destroyed while both still exist.
        WatchedWork held("searchProgress", [&looked](const WorkReport& at) {
            if (at.done == 50 || at.done == 100) looked.acquire();
            return false;
        });
        auto window = f.NewWindow(f.DatabaseWith(many), &held);
        QString titleWhileMinimised;
        QString totalShown;
        int barShown = -1;
        QString seen;
        Watch([&] {
            WaitDialog* wait = WindowFixture::CommandsOf(*window)->WaitWindow();
            if (!wait) return false;
            const QString processed = wait->Processed()->text();
            // Remembering the last number keeps one report from being acted on twice. A second
            // look at "50" would release the semaphore again, and the run could pass 100 before
            // the action meant for it.
            if (processed == seen || (processed != "50" && processed != "100")) return false;
            seen = processed;
            if (processed == "50") {
                // Minimised at 50 but read at 100, because the title carries the percentage while
                // the window is minimised: 100 of 200 records gives " 50 % ".
                wait->showMinimized();
                looked.release();
                return false;
            }
            titleWhileMinimised = wait->windowTitle();
            totalShown = wait->Total()->text();
            barShown = wait->Bar()->value();
            if (action == "stop") wait->StopButton()->click();
            if (action == "escape") QTest::keyClick(wait, Qt::Key_Escape);
            if (action == "close") wait->close();
            // Released after the action, so Stop or Esc has already arrived when the run leaves
            // its report of 100, and the count of found messages is exact.
            looked.release();
            return true;
        });
        Search(*window, {Cz("kočka")});

        QCOMPARE(totalShown, QString("200"));
        QCOMPARE(barShown, 50);
        QCOMPARE(titleWhileMinimised,
                 WaitDialog::MinimizedTitle(50, QGuiApplication::applicationDisplayName()));
        QCOMPARE(titleWhileMinimised.left(6), QString(" 50 % "));
        QCOMPARE(window->Model().Search().found.Count(), found);
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Bylo nalezeno ") + QString::number(found) +
                                                        Cz(" příspěvků vyhovujících dotazu."));
        WaitDialog* wait = WindowFixture::CommandsOf(*window)->WaitWindow();
        QVERIFY(!wait->isVisible());
        QCOMPARE(wait->windowTitle(), Cz("Vyhledávám..."));
        // Closing lets the run go on past 100 to the end, so this number is compared just for the
        // two actions that stop it.
        if (action != "close") QCOMPARE(wait->Processed()->text(), QString("100"));
        QVERIFY(window->isVisible());
    }
};

QTEST_MAIN(SearchCommandTest)
#include "SearchCommandTest.moc"
