// How the window feels on a large database: the time from start to the first painted grid,
// switching to subject order and back, to the date, author and thread orders (the first of them
// computing the keys of a database made before them, through the progress window), jumping to
// the last row and showing a 1 MB message; then "Přehled": opened over the whole database (the
// order keys at hand by then), opened again, and switched to a found set of half the messages,
// each until its chart is painted; last "&Vyhledat" over the whole table for a word of the
// subjects, the find dialog answered at once, to the painted found view (the run on its worker
// behind the progress window).
// Figures are also given as multiples of a yardstick measured in the same run: the core alone
// opening the cursor in ID order, which is the least any start can cost. Beside the wall clock
// each step gives the processor time of the process (all its threads), the steadier figure on
// a machine that others share.
//
//   tolvaro_gui_bench [DATABASE]     TOLVARO_BENCH_ROWS=200000 for a smaller run
//                                    TOLVARO_BENCH_DROP_KEYS=1 deletes the order keys first, so
//                                    that the database is as one made before the orders
//
// Without a database argument it builds one under /tmp (kept for later runs of the same size).
#include <sys/resource.h>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "Timing.h"
#include "core/search/FoundSet.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "gui/search/FindDialog.h"
#include "gui/stats/OverviewCommand.h"
#include "gui/stats/OverviewWindow.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/MainWindow.h"
#include "gui/viewer/StopReadDialog.h"

namespace {

using namespace tolvaro;

int64_t RowsWanted() {
    const char* rows = std::getenv("TOLVARO_BENCH_ROWS");
    return rows ? std::atoll(rows) : 1'000'000;
}

// Subjects repeat in threads, as in a real list; the last message is the 1 MB one.
void BuildDatabase(const std::string& path, int64_t rows) {
    std::printf("Building %s with %lld messages...\n", path.c_str(), static_cast<long long>(rows));
    std::fflush(stdout);
    store::MessageStore::Create(path);
    auto db = store::MessageStore::Open(path);
    store::MessageWriter writer(db);
    std::mt19937 random(42);
    const std::string words[] = {"dotaz",
                                 cp1250::FromUtf8("čeština"),
                                 "server",
                                 "tisk",
                                 cp1250::FromUtf8("zálohování"),
                                 "linux",
                                 "databáze",
                                 "sít"};
    std::string body;
    for (int line = 0; line < 20; ++line) body += "Radek textu zpravy s nejakym obsahem.\r\n";
    for (int64_t i = 0; i < rows; ++i) {
        const std::string subject =
            words[random() % 8] + " " + words[random() % 8] + " " + std::to_string(random() % 5000);
        const std::string mail = i + 1 == rows ? std::string() : body;
        std::string big;
        if (i + 1 == rows)
            while (big.size() < 1'048'576)
                big += "> Dlouhy citovany radek s odkazem http://example.org/x\r\n";
        writer.Insert(subject, "Autor " + std::to_string(random() % 2000),
                      std::to_string(1 + i % 28) + " Jan 2003", i + 1 == rows ? big : mail);
        if (i % 1000 == 999) writer.Commit();
    }
    writer.Commit();
}

// Runs the event loop until the widget has painted once after the call.
class PaintWatcher : public QObject {
  public:
    explicit PaintWatcher(QWidget* widget) : widget_(widget) { widget_->installEventFilter(this); }
    void WaitForPaint() {
        painted_ = false;
        widget_->update();
        while (!painted_) QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted_ = true;
        return false;
    }

  private:
    QWidget* widget_;
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int64_t rows = RowsWanted();
    const std::string path =
        argc > 1 ? argv[1] : "/tmp/tolvaro-gui-bench-" + std::to_string(rows) + ".db";
    if (!std::filesystem::exists(path)) BuildDatabase(path, rows);
    if (const char* drop = std::getenv("TOLVARO_BENCH_DROP_KEYS"); drop && *drop == '1') {
        auto db = store::MessageStore::Open(path);
        db.Db().Execute("DELETE FROM message_keys");
        db.Db().Execute("DROP TABLE IF EXISTS thread_rows");
        db.Db().Execute("DROP TABLE IF EXISTS thread_stamp");
    }
    const std::string settings = "/tmp/tolvaro-gui-bench.ini";
    std::filesystem::remove(settings);

    const bench::Timed yardstick = bench::Time([&] {
        auto db = store::MessageStore::Open(path);
        store::MessageCursor cursor;
        cursor.Open(db, store::SortOrder::ById);
    });

    std::unique_ptr<gui::MainWindow> window;
    std::unique_ptr<PaintWatcher> grid;
    const bench::Timed start = bench::Time([&] {
        window = std::make_unique<gui::MainWindow>(std::vector<std::string>{path}, settings);
        window->show();
        window->OpenDatabaseFromCommandLine();
        grid = std::make_unique<PaintWatcher>(
            window->findChild<QTableView*>("messageGrid")->viewport());
        grid->WaitForPaint();
    });
    const bench::Timed toSubject = bench::Time([&] {
        window->Commands().sortBySubject->trigger();
        grid->WaitForPaint();
    });
    const bench::Timed toId = bench::Time([&] {
        window->Commands().sortById->trigger();
        grid->WaitForPaint();
    });
    const auto switchTo = [&](QAction* order) {
        return bench::Time([&] {
            order->trigger();
            grid->WaitForPaint();
        });
    };
    const gui::CommandSet& c = window->Commands();
    const bench::Timed toDateFirst = switchTo(c.sortByDate);
    const bench::Timed toAuthor = switchTo(c.sortByAuthor);
    const bench::Timed toThreadsFirst = switchTo(c.sortByThreads);
    const bench::Timed toDate = switchTo(c.sortByDate);
    const bench::Timed toThreads = switchTo(c.sortByThreads);
    const bench::Timed toAuthorAgain = switchTo(c.sortByAuthor);
    switchTo(c.sortById);
    const bench::Timed last = bench::Time([&] {
        window->Model().Last();
        grid->WaitForPaint();
    });
    // A long message is rendered in turns behind the stop dialog, and reaches the pane as a
    // whole at the last turn: the step ends when the dialog is gone and the pane has painted.
    auto* pane = window->findChild<QTextEdit*>("messagePane");
    PaintWatcher paneShown(pane->viewport());
    const bench::Timed bigMessage = bench::Time([&] {
        window->ShowMail();
        const auto* rendering = window->findChild<gui::StopReadDialog*>();
        while (rendering && rendering->isVisible())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        paneShown.WaitForPaint();
    });

    // The overview's figures are counted on a worker behind a progress window; the step ends
    // when the chart has painted.
    gui::OverviewWindow* overview = nullptr;
    std::unique_ptr<PaintWatcher> chart;
    const auto openOverview = [&] {
        return bench::Time([&] {
            c.overview->trigger();
            overview = window->findChild<gui::OverviewCommand*>()->Window();
            if (!chart) chart = std::make_unique<PaintWatcher>(overview->Chart()->viewport());
            chart->WaitForPaint();
        });
    };
    const bench::Timed overviewFirst = openOverview();
    const bench::Timed overviewAgain = openOverview();
    std::vector<int32_t> half;
    std::mt19937 pick(19);
    for (const int32_t id : window->Model().Reader().ListIds(store::SortOrder::ById))
        if (pick() % 2 == 0) half.push_back(id);
    window->Model().ShowFoundSet(search::FoundSet(half));
    const bench::Timed overviewHalf = bench::Time([&] {
        overview->FoundOnly()->click();
        chart->WaitForPaint();
    });

    // The find dialog is answered at once from its own modal loop; the step ends when the grid
    // has painted the found view.
    window->Model().ShowFoundView(false);
    QTimer answer;
    answer.setInterval(0);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* find = qobject_cast<gui::FindDialog*>(QApplication::activeModalWidget());
        if (!find || !find->isVisible()) return;
        answer.stop();
        find->FindWord()->setEditText("linux");
        find->SubjectToo()->setChecked(true);
        find->OkButton()->click();
    });
    answer.start();
    const bench::Timed search = bench::Time([&] {
        c.find->trigger();
        grid->WaitForPaint();
    });
    const int found = window->Model().Search().found.Count();

    std::printf("\nDatabase: %s, %d messages\n\n", path.c_str(),
                window->Model().Session().Cursor().RecordCount());
    std::printf("| Step | ms | processor ms | x yardstick |\n|---|---:|---:|---:|\n");
    const auto row = [&](const char* name, const bench::Timed& step) {
        std::printf("| %s | %.1f | %.1f | %.2f |\n", name, step.wall * 1e3, step.processor * 1e3,
                    step.wall / yardstick.wall);
    };
    row("yardstick: the core opens the cursor in ID order", yardstick);
    row("start to the first painted grid", start);
    row("switch to subject order (painted)", toSubject);
    row("switch back to ID order (painted)", toId);
    row("first switch to date order (keys computed if missing; painted)", toDateFirst);
    row("switch to author order (painted)", toAuthor);
    row("first switch to thread order (threads built or read back; painted)", toThreadsFirst);
    row("switch to date order again (painted)", toDate);
    row("switch to thread order again (painted)", toThreads);
    row("switch to author order again (painted)", toAuthorAgain);
    row("jump to the last row (painted)", last);
    row("show the 1 MB message (its text painted in the pane)", bigMessage);
    row("open the overview (painted)", overviewFirst);
    row("open the overview again (painted)", overviewAgain);
    row("the overview over a found set of half (painted)", overviewHalf);
    std::printf(
        "| search the table for one word, %d found (found view painted) | %.1f | %.1f | %.2f |\n",
        found, search.wall * 1e3, search.processor * 1e3, search.wall / yardstick.wall);
    window->close();
    return 0;
}
