// "Přehled" over a small database with known figures: the chart's bars by month and by year,
// the authors with their shares, the threads, the found set as the counted scope, and a click
// on a bar, an author or a thread showing those messages in the grid as the found view.
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/search/FoundSet.h"
#include "core/search/SelectionFile.h"
#include "core/stats/ThreadedArchive.h"
#include "gui/stats/OverviewCommand.h"
#include "gui/stats/OverviewWindow.h"
#include "gui/util/FileChooser.h"
#include "gui/util/ThreadInbox.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/OrderKeysCommand.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

// Drives the overview window through a real main window and checks its figures against small
// databases whose counts can be worked out by hand. Each test writes a database into the fixture's
// folder, opens a main window on it, triggers the overview action and reads the chart, the tables
// and the summary label. Clicks are sent as mouse events to the viewports, and their effect is
// read back from the main window's model, commands and grid. Progress windows are followed by
// watchers given to the main window, and file dialogs are replaced by functions set on the
// fixture. The metatype declared here lets lists of message ids travel through the test data
// table.
Q_DECLARE_METATYPE(std::vector<int32_t>)

namespace {

// January 2003: two messages, February: one, March: none, April: one; one without a date.
// Jan Novák wrote three, Eva and Petr one each; "Dotaz" in three spellings is a thread of three.
std::string OverviewDatabase(const WindowFixture& fixture) {
    // The tests rely on the ids following the order of the rows, 1 to 5: January holds 1 and 2,
    // February 3, April 4, and 5 is the one whose date is the text "None".
    const std::string path = fixture.PathOf("prehled.db");
    store::MessageStore::Create(path);
    auto store = store::MessageStore::Open(path);
    store::MessageWriter writer(store);
    const char* rows[][3] = {
        {"Dotaz", "Jan Novák <jan@x.cz>", "Wed, 8 Jan 2003 10:00:00 +0100"},
        {"dotaz", "Eva <eva@x.cz>", "Thu, 9 Jan 2003 11:00:00 +0100"},
        {"DOTAZ", "Jan Novák <jan@x.cz>", "Mon, 3 Feb 2003 09:00:00 +0100"},
        {"Pes", "jan  NOVÁK <JAN@x.cz>", "Tue, 15 Apr 2003 12:00:00 +0200"},
        {"Kočka", "Petr", "None"},
    };
    for (const auto& row : rows)
        writer.Insert(text::FromUtf8(row[0], store.Texts()), text::FromUtf8(row[1], store.Texts()),
                      row[2], "text\r\n");
    writer.Commit();
    return path;
}

// One message a month, on the 15th, for the months from the first on.
std::string MonthlyDatabase(const WindowFixture& fixture, const char* name, int year, int month,
                            int months) {
    // The messages get the ids 1 to months in date order, so in a chart by months the bar at index
    // n belongs to message n + 1.
    const std::string path = fixture.PathOf(name);
    store::MessageStore::Create(path);
    auto store = store::MessageStore::Open(path);
    store::MessageWriter writer(store);
    const char* names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The index counts months from January of the given year, so the remainder by 12 picks the
    // name and the quotient carries the year. From July 2023 over 23 months it runs from 6 to 28,
    // and 28 gives "May" (28 % 12 = 4) of 2025 (2023 + 28 / 12).
    for (int index = month - 1; index < month - 1 + months; ++index)
        writer.Insert(
            "Zprava", "Autor",
            std::string("15 ") + names[index % 12] + " " + std::to_string(year + index / 12),
            "text");
    writer.Commit();
    return path;
}

std::string ThreadedDatabase(const WindowFixture& fixture) {
    const std::string path = fixture.PathOf("vlakna.db");
    store::MessageStore::Create(path);
    auto store = store::MessageStore::Open(path);
    stats::testing::WriteThreadedArchive(store);
    return path;
}

// The overview's database as a version before the orders left it: no keys beside the messages.
std::string OverviewDatabaseMadeBefore(const WindowFixture& fixture) {
    const std::string path = OverviewDatabase(fixture);
    // Only the keys are deleted; the five messages stay, so the figures expected of this database
    // are the same as those of OverviewDatabase.
    store::MessageStore::Open(path).Db().Execute("DELETE FROM message_keys");
    return path;
}

// Every row must have an item in the column, as the item is read without a null check.
QStringList Column(const QTableWidget& table, int column) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, column)->text();
    return texts;
}

// Null when the chart has no series, when its first series is not a bar series, or when that
// series has no set: value(0) on an empty list gives a null pointer and the cast passes it on.
QBarSet* BarsOf(const OverviewWindow& overview) {
    auto* series = qobject_cast<QBarSeries*>(overview.Chart()->chart()->series().value(0));
    return series ? series->barSets().value(0) : nullptr;
}

// A chart without bars gives an empty list, which is what the test of an empty database compares
// with.
std::vector<qreal> BarValues(const OverviewWindow& overview) {
    std::vector<qreal> values;
    if (QBarSet* set = BarsOf(overview))
        for (int index = 0; index < set->count(); ++index) values.push_back(set->at(index));
    return values;
}

// Empty also when the first horizontal axis is of another kind, as it is once there are too many
// months for a caption each.
QStringList BarCaptions(const OverviewWindow& overview) {
    const auto axes = overview.Chart()->chart()->axes(Qt::Horizontal);
    auto* axis = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first());
    return axis ? axis->categories() : QStringList();
}

// A click into the middle of the bar, where a user would click.
void ClickBar(OverviewWindow& overview, int index) {
    // Bars stand at whole numbers on the horizontal axis, so the middle of a bar is its index and
    // half its value: January with two messages is clicked at (0, 1). The bar must exist and be
    // higher than zero, or there is no area to hit.
    QChart* chart = overview.Chart()->chart();
    QAbstractSeries* series = chart->series().value(0);
    // The point goes from the values of the series to the chart, then to the scene, then to the
    // view. The mouse event needs the last of these, as it is sent to the viewport.
    const QPointF inChart =
        chart->mapToPosition(QPointF(index, BarsOf(overview)->at(index) / 2), series);
    const QPoint inView = overview.Chart()->mapFromScene(chart->mapToScene(inChart));
    QTest::mouseClick(overview.Chart()->viewport(), Qt::LeftButton, {}, inView);
}

void ClickRow(QTableWidget& table, int row) {
    // The item's rectangle is in the viewport's coordinates, so the click has to go to the
    // viewport and not to the table, whose headers would shift it.
    const QRect cell = table.visualItemRect(table.item(row, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, cell.center());
}

// Copied into a plain vector so that it compares directly with the expected ids.
std::vector<int32_t> ListedIds(MainWindow& window) {
    const auto ids = window.Model().Session().Cursor().ListedIds();
    return {ids.begin(), ids.end()};
}

}  // namespace

// Each test keeps its main window in a local variable, so the window is gone before cleanup()
// drops the fixture it was made from. A failed check returns from the test function at once, and
// the locals are destroyed on that path too.
class OverviewTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    // The order keys' gate presses Stop on the window's thread through it.
    ThreadInbox windowThread_;

    // Gives null when no overview came up or it was not exposed in time. The check macros return
    // without a value and so cannot stand in a function with a result; each caller checks the
    // pointer itself before using it. Waiting for exposure matters because the clicks need a
    // window that is laid out and on the screen.
    OverviewWindow* OpenOverview(MainWindow& window) {
        window.Commands().overview->trigger();
        auto* command = window.findChild<OverviewCommand*>();
        if (!command || !command->Window()) return nullptr;
        OverviewWindow* overview = command->Window();
        if (!QTest::qWaitForWindowExposed(overview)) return nullptr;
        return overview;
    }

  private slots:
    // Qt Test calls this before every test function and every row of a data-driven one, so no test
    // sees the files, prompts or messages of another.
    void init() { fixture_ = std::make_unique<WindowFixture>(); }
    void cleanup() { fixture_.reset(); }

    // Three years of a list, a message dated 3609 and one from 1969: the bars are the three
    // years', the two are counted apart, every bar tells its month and count.
    void DatesFarOutsideTheArchiveAreCountedApart() {
        const std::string path = MonthlyDatabase(*fixture_, "mimo.db", 2001, 1, 36);
        {
            // The inner block closes this store and its writer before the main window opens the
            // same file.
            auto store = store::MessageStore::Open(path);
            store::MessageWriter writer(store);
            writer.Insert("Zprava", "Autor", "15 May 3609", "text");
            writer.Insert("Zprava", "Autor", "15 Dec 1969", "text");
            writer.Commit();
        }
        auto window = fixture_->NewWindow(path);
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCOMPARE(overview->ShownPeriod(), OverviewWindow::Period::Months);
        // Had the two distant dates stretched the axis, it would run from 12/1969 to 5/3609, which
        // is 19674 months instead of 36.
        QCOMPARE(overview->BarCount(), 36);
        QCOMPARE(BarsOf(*overview)->count(), 36);
        QCOMPARE(overview->BarCaption(0), QStringLiteral("1/2001"));
        QCOMPARE(overview->BarCaption(35), QStringLiteral("12/2003"));
        QCOMPARE(overview->BarToolTip(0), Cz("1/2001: 1 zpráv (klepnutím je zobrazíte)"));
        QCOMPARE(overview->MessagesOfBar(0), std::vector<int32_t>{1});
        // The total still includes the two messages outside the range: 36 + 2 = 38. They have
        // readable dates, so they do not count as undated.
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(),
                 Cz("Zpráv: 38, bez data: 0, mimo rozsah: 2"));

        overview->ShowPeriod(OverviewWindow::Period::Years);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(BarCaptions(*overview), (QStringList{"2001", "2002", "2003"}));
        QCOMPARE(BarValues(*overview), (std::vector<qreal>{12, 12, 12}));
        QCOMPARE(overview->BarToolTip(2), Cz("2003: 12 zpráv (klepnutím je zobrazíte)"));
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(),
                 Cz("Zpráv: 38, bez data: 0, mimo rozsah: 2"));
    }

    void FiguresOfTheWholeDatabase() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        QVERIFY(window->Commands().overview->isEnabled());
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCOMPARE(overview->windowTitle(), Cz("Přehled"));
        QCOMPARE(overview->ShownPeriod(), OverviewWindow::Period::Months);
        // March has no message but keeps its place as a zero bar. The bars add up to four, as the
        // undated message belongs to none of them.
        QCOMPARE(BarValues(*overview), (std::vector<qreal>{2, 1, 0, 1}));
        QCOMPARE(BarCaptions(*overview), (QStringList{"1/2003", "2/2003", "3/2003", "4/2003"}));
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(), Cz("Zpráv: 5, bez data: 1"));

        QTableWidget* authors = overview->Authors();
        QCOMPARE(authors->rowCount(), 3);
        // The three messages count as one author although the fourth row differs in case and
        // spacing; the name shown is the spelling of the earlier ones.
        QCOMPARE(authors->item(0, 0)->text(), Cz("Jan Novák <jan@x.cz>"));
        QCOMPARE(authors->item(0, 1)->text(), QString("3"));
        // Shares are taken from all five messages, the undated one included: 3 / 5 is 60,0 % and 1
        // / 5 is 20,0 %, with a decimal comma.
        QCOMPARE(authors->item(0, 2)->text(), Cz("60,0 %"));
        QCOMPARE(authors->item(1, 0)->text(), Cz("Eva <eva@x.cz>"));
        QCOMPARE(authors->item(1, 2)->text(), Cz("20,0 %"));
        QCOMPARE(authors->item(2, 0)->text(), Cz("Petr"));

        QTableWidget* threads = overview->Threads();
        // The three spellings of "Dotaz" make one thread, and "Pes" and "Kočka" one each.
        QCOMPARE(threads->rowCount(), 3);
        QCOMPARE(threads->item(0, 0)->text(), Cz("Dotaz"));
        QCOMPARE(threads->item(0, 1)->text(), QString("3"));

        overview->ShowPeriod(OverviewWindow::Period::Years);
        QCOMPARE(BarValues(*overview), (std::vector<qreal>{4}));
        QCOMPARE(BarCaptions(*overview), (QStringList{"2003"}));
    }

    // The index is a bar's position for "month" and "year" and a table row for "author" and
    // "thread". April is bar 3 because the empty March takes position 2. The year leaves out
    // message 5, which has no date, while its author Petr still leads to it.
    void AClickShowsThoseMessagesAsTheFoundView_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("index");
        QTest::addColumn<std::vector<int32_t>>("expected");
        QTest::newRow("January") << "month" << 0 << std::vector<int32_t>{1, 2};
        QTest::newRow("April") << "month" << 3 << std::vector<int32_t>{4};
        QTest::newRow("2003") << "year" << 0 << std::vector<int32_t>{1, 2, 3, 4};
        QTest::newRow("Jan Novák") << "author" << 0 << std::vector<int32_t>{1, 3, 4};
        QTest::newRow("Petr") << "author" << 2 << std::vector<int32_t>{5};
        QTest::newRow("Dotaz") << "thread" << 0 << std::vector<int32_t>{1, 2, 3};
    }
    void AClickShowsThoseMessagesAsTheFoundView() {
        QFETCH(QString, what);
        QFETCH(int, index);
        QFETCH(std::vector<int32_t>, expected);
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // Checked before the click, so that the found view seen afterwards can only come from the
        // click.
        QVERIFY(!window->Model().FoundViewShown());

        // The chart opens by months, so the year's bar exists only after this switch.
        if (what == "year") overview->ShowPeriod(OverviewWindow::Period::Years);
        if (what == "month" || what == "year")
            ClickBar(*overview, index);
        else
            ClickRow(what == "author" ? *overview->Authors() : *overview->Threads(), index);

        // The same ids must appear in the found set, in the list behind the grid and as the number
        // of grid rows; a click that only filled the found set would pass the first check and fail
        // the later ones.
        QCOMPARE(window->Model().Search().found.Ids(), expected);
        QVERIFY(window->Model().FoundViewShown());
        QVERIFY(window->Commands().showFound->isChecked());
        QVERIFY(window->Commands().saveSelection->isEnabled());
        QCOMPARE(ListedIds(*window), expected);
        QCOMPARE(GridOf(*window)->model()->rowCount(), static_cast<int>(expected.size()));
        QVERIFY2(StatusPanelOf(*window, 1)->text().contains(QString::number(expected.size())),
                 qPrintable(StatusPanelOf(*window, 1)->text()));
        // The first of them is the current message, shown and printable as after a search.
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), expected.front());
        window->ShowMail();
        // The body was stored with a line end, so the pane's text is trimmed before it is
        // compared.
        QCOMPARE(PaneOf(*window)->toPlainText().trimmed(), QString("text"));
        QVERIFY(window->Commands().print->isEnabled());
        QVERIFY(window->Commands().exportMbox->isEnabled());
    }

    // Three years of months are too many for a caption each: the years stand beneath them, and
    // a bar still leads to its month's messages.
    void ManyMonthsShowTheirYears() {
        auto window = fixture_->NewWindow(MonthlyDatabase(*fixture_, "roky.db", 2001, 1, 36));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCOMPARE(overview->ShownPeriod(), OverviewWindow::Period::Months);
        QCOMPARE(BarValues(*overview).size(), size_t(36));
        const auto axes = overview->Chart()->chart()->axes(Qt::Horizontal);
        // The axis is of a different class from the one that carries a caption per bar, so the
        // cast itself tells which form the chart chose.
        auto* years = axes.isEmpty() ? nullptr : qobject_cast<QCategoryAxis*>(axes.first());
        QVERIFY(years);
        QCOMPARE(years->categoriesLabels(), (QStringList{"2001", "2002", "2003"}));
        // Bar 13 is the second month of the second year, February 2002, and so message 14.
        ClickBar(*overview, 13);
        QCOMPARE(window->Model().Search().found.Ids(), (std::vector<int32_t>{14}));
    }

    // Up to two years of months each have their caption, turned, and whole: the chart lays the
    // captions out when it is drawn, so it is drawn once first.
    void MonthCaptionsAreShownWhole() {
        auto window = fixture_->NewWindow(MonthlyDatabase(*fixture_, "mesice.db", 2023, 7, 23));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // From 7/2023 to 5/2025 there are 23 months, just under the two years that still get
        // single captions.
        QCOMPARE(BarCaptions(*overview).size(), 23);
        QCOMPARE(BarCaptions(*overview).first(), QStringLiteral("7/2023"));
        overview->Chart()->grab();
        const auto axes = overview->Chart()->chart()->axes(Qt::Horizontal);
        QVERIFY(!axes.isEmpty());
        QCOMPARE(axes.first()->labelsAngle(), -90);
        QVERIFY(!axes.first()->labelsTruncated());
    }

    // Over the found set the figures count only its messages; switching back counts all.
    void TheFoundSetAsTheScope() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCheckBox* foundOnly = overview->FoundOnly();
        // Without a found set there is nothing to narrow the figures to, so the box starts
        // disabled.
        QVERIFY(!foundOnly->isEnabled());

        // The open overview has to notice the new found set by itself; it is not opened again
        // before the box is checked.
        fixture_->LoadSelection(*window, {2, 3, 5});
        QVERIFY(foundOnly->isEnabled());
        foundOnly->click();
        QVERIFY(foundOnly->isChecked());
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(), Cz("Zpráv: 3, bez data: 1"));
        // Messages 2 and 3 fall in January and February and 5 has no date, so the axis shrinks to
        // two bars. With one message for each author, Eva now comes first.
        QCOMPARE(BarValues(*overview), (std::vector<qreal>{1, 1}));
        QCOMPARE(overview->Authors()->item(0, 0)->text(), Cz("Eva <eva@x.cz>"));

        // A bar of the found set's figures narrows the found view to its messages.
        ClickBar(*overview, 1);
        QCOMPARE(window->Model().Search().found.Ids(), (std::vector<int32_t>{3}));

        foundOnly->click();
        // The click on the bar left only message 3 in the found set, yet the whole database is
        // counted again, not what was found.
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(), Cz("Zpráv: 5, bez data: 1"));
    }

    // A selection loaded from a file through "Načíst výběr" is a found set like a search's: the
    // open overview offers it, and counts it.
    void ALoadedSelectionIsAFoundSetToo() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QVERIFY(!overview->FoundOnly()->isEnabled());
        const QString selection = fixture_->dir.filePath("vyber.sel");
        QVERIFY(search::WriteSelectionFile(PathFromQt(selection), {2, 3}));
        // Stands in for the file dialog, so it must be set before the action is triggered. The
        // path is captured by reference and outlives the call.
        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest&) { return selection; };
        window->Commands().loadSelection->trigger();
        QVERIFY(overview->FoundOnly()->isEnabled());
        overview->FoundOnly()->click();
        QVERIFY(overview->FoundOnly()->isChecked());
        QVERIFY(PartOf<QLabel>(*overview, "overviewSummary")->text().startsWith(Cz("Zpráv: 2,")));
    }

    // Stop while counting shows the figures of the messages read so far.
    void StopShowsWhatWasCounted() {
        std::atomic<int> reports = 0;
        // Returning true asks the work to stop. Only the second report does so, and the counter is
        // atomic because reports may come from a working thread.
        WatchedWork stopAtTheSecond("overviewProgress",
                                    [&](const WorkReport&) { return ++reports == 2; });
        // The watcher is declared before the window and so destroyed after it, which keeps the
        // pointer given here valid for the window's whole life.
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_), &stopAtTheSecond);
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // Exactly two reports show that counting went no further after the stop. The two messages
        // read by then are both dated, hence no undated one in the summary.
        QCOMPARE(reports.load(), 2);
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(), Cz("Zpráv: 2, bez data: 0"));
    }

    // Where messages name their parents, the busiest threads are the conversations of the thread
    // order, threaded first behind the orders' progress window and kept: an answer under another
    // subject counts with its thread, and two threads of one subject stay two.
    void ThreadsFollowTheirReferences() {
        const std::string path = ThreadedDatabase(*fixture_);
        int threadings = 0;
        WatchedWork threadingsCounted("orderKeysProgress", [&](const WorkReport& at) {
            // Only reports with a negative count are taken as a threading; reports that carry
            // progress figures are passed over. Returning false lets the work run on.
            if (at.done < 0) ++threadings;
            return false;
        });
        auto window = fixture_->NewWindow(path, &threadingsCounted);
        // The threads are not there before the overview opens, so the single threading counted
        // below is the one that opening it caused.
        QVERIFY(!window->Model().Reader().ThreadsAtHand());
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCOMPARE(threadings, 1);
        QVERIFY(window->Model().Reader().ThreadsAtHand());
        // A reference to the table itself, so the later checks read the rows it holds after the
        // scope has changed.
        const QTableWidget& threads = *overview->Threads();
        // Two rows with the same title must stay apart, with three and two messages; grouping by
        // subject would merge them into one of five.
        QCOMPARE(Column(threads, 0),
                 (QStringList{Cz("Dotaz na tiskárnu"), Cz("Dotaz na tiskárnu"), Cz("Kočka")}));
        QCOMPARE(Column(threads, 1), (QStringList{"3", "2", "1"}));

        ClickRow(*overview->Threads(), 1);
        QCOMPARE(window->Model().Search().found.Ids(), (std::vector<int32_t>{4, 5}));
        QVERIFY(window->Model().FoundViewShown());
        QCOMPARE(ListedIds(*window), (std::vector<int32_t>{4, 5}));

        // Over that found set, the thread keeps its title.
        overview->FoundOnly()->click();
        QCOMPARE(Column(threads, 0), (QStringList{Cz("Dotaz na tiskárnu")}));
        QCOMPARE(Column(threads, 1), (QStringList{"2"}));
        // Still one: neither the click nor the change of scope threads the archive again.
        QCOMPARE(threadings, 1);
        // The fixture collects the messages reported to the user, so an empty list means that no
        // error came up on the way.
        QCOMPARE(fixture_->messages, QStringList());
    }

    // A database made before the orders gets their keys first, behind their progress window, and
    // keeps them; the figures are those of its messages.
    void ADatabaseMadeBeforeGetsItsKeysFirst() {
        std::vector<WorkReport> reports;
        WatchedWork noted("orderKeysProgress", [&](const WorkReport& at) {
            reports.push_back(at);
            return false;
        });
        auto window = fixture_->NewWindow(OverviewDatabaseMadeBefore(*fixture_), &noted);
        QCOMPARE(window->Model().Reader().MessagesWithoutOrderKeys(), int64_t(5));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // Must come before front(), which is undefined on an empty vector.
        QVERIFY(!reports.empty());
        QCOMPARE(reports.front().total, int64_t(5));
        QCOMPARE(window->Model().Reader().MessagesWithoutOrderKeys(), int64_t(0));
        QCOMPARE(BarValues(*overview), (std::vector<qreal>{2, 1, 0, 1}));
        QCOMPARE(overview->Authors()->item(0, 0)->text(), Cz("Jan Novák <jan@x.cz>"));
        QCOMPARE(overview->Authors()->item(0, 1)->text(), QString("3"));
        QCOMPARE(fixture_->messages, QStringList());
    }

    // Stop while those keys are computed opens no overview; the keys computed so far are kept.
    void StopWhileTheKeysAreComputedOpensNothing() {
        // Declared before the watcher because the watcher's function captures it by reference; it
        // is filled only by the later assignment and read when the overview is triggered.
        std::unique_ptr<MainWindow> window;
        bool stopPressed = false;
        WatchedWork stopAtTheFirst("orderKeysProgress", [&](const WorkReport& at) {
            // Acts once, on the report that comes before the first key is done, so the number of
            // keys computed at the stop is known to be zero.
            if (at.done != 0 || stopPressed) return false;
            // Widgets may be touched only on the window's thread, so the press is handed over to
            // it. Waiting for it holds the work at this point until Stop has been pressed, which
            // makes the outcome independent of timing.
            windowThread_.CallAndWait([&] {
                auto* progress = window->findChild<QProgressDialog*>("orderKeysProgress");
                auto* stop = progress ? progress->findChild<QPushButton*>() : nullptr;
                if (!stop) return;
                stop->click();
                stopPressed = true;
            });
            // The watcher itself never asks for a stop, so the work can end early only through the
            // button.
            return false;
        });
        window = fixture_->NewWindow(OverviewDatabaseMadeBefore(*fixture_), &stopAtTheFirst);
        // Triggered directly, as OpenOverview waits for a window that is not meant to appear here.
        window->Commands().overview->trigger();
        QVERIFY(stopPressed);
        auto* command = window->findChild<OverviewCommand*>();
        QVERIFY(!command->Window() || !command->Window()->isVisible());
        // The stop came at zero keys done, so all five messages are still without one.
        QCOMPARE(window->Model().Reader().MessagesWithoutOrderKeys(), int64_t(5));

        // Ends the watching, so the second opening runs through, computes the keys and counts all
        // the messages.
        window->ObserveWork(nullptr);
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(), Cz("Zpráv: 5, bez data: 1"));
    }

    void TheChartSavesAsPng() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // Given without a suffix on purpose: the image is read back from "graf.png", so saving has
        // to add it.
        const QString path = fixture_->dir.filePath("graf");
        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest& request) {
            return request.save ? path : QString();
        };
        PartOf<QPushButton>(*overview, "overviewSavePng")->click();
        const QImage image(path + ".png");
        QVERIFY(!image.isNull());
        // The image is as large as the chart in device pixels: at a ratio of 2, a chart of 800 by
        // 400 gives 1600 by 800.
        QCOMPARE(image.size(), overview->Chart()->size() * overview->devicePixelRatio());
        QCOMPARE(fixture_->messages, QStringList());
    }

    // The chooser starts in the folder the last chart went to.
    void TheChartsFolderIsRemembered() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // The folder must exist before the first save, or writing would fail and leave a message
        // behind.
        QVERIFY(QDir(fixture_->dir.path()).mkdir("grafy"));
        QStringList starts;
        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest& request) {
            // Notes the folder each request starts in: the home folder first, then the one the
            // first chart was saved to.
            starts << request.directory;
            return fixture_->dir.filePath("grafy/graf.png");
        };
        PartOf<QPushButton>(*overview, "overviewSavePng")->click();
        PartOf<QPushButton>(*overview, "overviewSavePng")->click();
        QCOMPARE(starts, (QStringList{QDir::homePath(), fixture_->dir.filePath("grafy")}));
        QCOMPARE(fixture_->messages, QStringList());
    }

    void AFileThatCannotBeWrittenIsReported() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        // The folder "neni" is never made, so the file cannot be created there.
        const QString path = fixture_->dir.filePath("neni/graf.png");
        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest&) { return path; };
        PartOf<QPushButton>(*overview, "overviewSavePng")->click();
        QCOMPARE(fixture_->messages.size(), 1);
        QVERIFY2(fixture_->messages[0].startsWith(Cz("Nepodařilo se zapsat soubor!")),
                 qPrintable(fixture_->messages[0]));
        QVERIFY(!QFile::exists(path));
    }

    // An empty database gives an empty chart and empty lists, and nothing to click.
    void AnEmptyDatabase() {
        const std::string path = fixture_->PathOf("prazdna.db");
        store::MessageStore::Create(path);
        auto window = fixture_->NewWindow(path);
        QVERIFY(!window->Commands().exportMbox->isEnabled());
        QVERIFY(!window->Commands().exportPdf->isEnabled());
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        QCOMPARE(PartOf<QLabel>(*overview, "overviewSummary")->text(), Cz("Zpráv: 0, bez data: 0"));
        QCOMPARE(BarValues(*overview), std::vector<qreal>{});
        QCOMPARE(overview->Authors()->rowCount(), 0);
        QCOMPARE(overview->Threads()->rowCount(), 0);
        // Asking for a bar that does not exist gives an empty list, so index 0 needs no check of
        // the bar count first.
        QVERIFY(overview->MessagesOfBar(0).empty());
        overview->ShowPeriod(OverviewWindow::Period::Years);
        QCOMPARE(BarValues(*overview), std::vector<qreal>{});
        QVERIFY(!window->Model().HasFoundSet());
    }

    void ClosingTheDatabaseClosesTheOverview() {
        auto window = fixture_->NewWindow(OverviewDatabase(*fixture_));
        OverviewWindow* overview = OpenOverview(*window);
        QVERIFY(overview);
        window->CloseDatabase();
        // The overview is still read after the database is closed: closing hides the window and
        // leaves the object in place.
        QVERIFY(!overview->isVisible());
        QVERIFY(!window->Commands().overview->isEnabled());
    }
};

// Supplies main() with an application object for the widgets. The generated .moc is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(OverviewTest)
#include "OverviewTest.moc"
