// Long work behind the progress window: on a worker while the window shows, Stop heard at the
// work's next report, progress and changes made on the window's thread, the observer told of
// every report, failures thrown back, and work that stays on the window's thread done in turns
// of its event loop.
#include <QPushButton>
#include <QtTest>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gui/util/ProgressWindow.h"
#include "gui/util/ThreadInbox.h"
#include "gui/util/WorkRunner.h"

using tolvaro::gui::ProgressWindow;
using tolvaro::gui::WorkObserver;
using tolvaro::gui::WorkReport;
using tolvaro::gui::WorkRunner;

namespace {

ProgressWindow::Look TestLook(int showAfterMs = 0) {
    return {.objectName = "testProgress",
            .title = QStringLiteral("Title"),
            .label = QStringLiteral("Working..."),
            .showAfterMs = showAfterMs};
}

// Notes every report, on the work's thread, and stops the work at the one asked for.
class NotingObserver : public WorkObserver {
  public:
    explicit NotingObserver(int64_t stopAt = -2) : stopAt_(stopAt) {}

    bool Reported(const WorkReport& report) override {
        reports.push_back({std::string(report.work), report.done, report.total});
        return report.done == stopAt_;
    }

    struct Noted {
        std::string work;
        int64_t done;
        int64_t total;
        bool operator==(const Noted&) const = default;
    };
    std::vector<Noted> reports;

  private:
    const int64_t stopAt_;
};

}  // namespace

class WorkRunnerTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        parent_.resize(400, 300);
        parent_.show();
    }

    void theWorkRunsOnAWorkerWhileTheWindowShows() {
        ProgressWindow window(&parent_, TestLook());
        WorkRunner run(window, nullptr);
        const std::thread::id windowThread = std::this_thread::get_id();
        bool elsewhere = false;
        bool shown = false;
        Qt::WindowModality modality = Qt::NonModal;
        QString title, label, stopCaption;
        const int result = run.Run([&] {
            elsewhere = std::this_thread::get_id() != windowThread;
            OnWindowThread([&] {
                auto* dialog = parent_.findChild<QProgressDialog*>("testProgress");
                if (!dialog) return;
                shown = dialog->isVisible();
                modality = dialog->windowModality();
                title = dialog->windowTitle();
                label = dialog->labelText();
                if (auto* button = dialog->findChild<QPushButton*>()) stopCaption = button->text();
            });
            return 42;
        });
        QCOMPARE(result, 42);
        // Closing the window at the end is no stop.
        QVERIFY(!run.StopRequested());
        QVERIFY(elsewhere);
        QVERIFY(shown);
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(title, QStringLiteral("Title"));
        QCOMPARE(label, QStringLiteral("Working..."));
        QCOMPARE(stopCaption, QStringLiteral("&Stop"));
        QVERIFY(!parent_.findChild<QProgressDialog*>("testProgress")->isVisible());
        QVERIFY(parent_.isVisible());
    }

    void stopIsHeardAtTheNextReport_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("the button") << false;
        QTest::newRow("Esc") << true;
    }
    void stopIsHeardAtTheNextReport() {
        QFETCH(bool, byKey);
        ProgressWindow window(&parent_, TestLook());
        WorkRunner run(window, nullptr);
        std::vector<bool> answers;
        run.Run([&] {
            answers.push_back(run.Report(0, 10));
            OnWindowThread([&] {
                auto* dialog = parent_.findChild<QProgressDialog*>("testProgress");
                if (!dialog) return;
                if (byKey)
                    QTest::keyClick(dialog, Qt::Key_Escape);
                else if (auto* button = dialog->findChild<QPushButton*>())
                    button->click();
            });
            answers.push_back(run.Report(1, 10));
        });
        QCOMPARE(answers, (std::vector<bool>{false, true}));
        QVERIFY(run.StopRequested());
    }

    // The observer hears each report on the work's thread, named by the window, and may stop
    // the work at the very report; a second run starts without the stop.
    void theObserverHearsEveryReportAndMayStop() {
        ProgressWindow window(&parent_, TestLook());
        NotingObserver observer(2);
        WorkRunner run(window, &observer);
        std::vector<bool> answers;
        run.Run([&] {
            for (int64_t done = 1; done <= 3; ++done) answers.push_back(run.Report(done, 3));
        });
        QCOMPARE(answers, (std::vector<bool>{false, true, true}));
        QCOMPARE(observer.reports,
                 (std::vector<NotingObserver::Noted>{
                     {"testProgress", 1, 3}, {"testProgress", 2, 3}, {"testProgress", 3, 3}}));
        QVERIFY(!run.Run([&] { return run.Report(1, 3); }));
    }

    void reportsAndChangesReachTheWindowInOrder() {
        ProgressWindow window(&parent_, TestLook());
        WorkRunner run(window, nullptr);
        int value = -1;
        QString label;
        int maximum = -1;
        QString shownInstead;
        run.Run([&] {
            run.Report(3, 4);
            run.Report(5, 0);  // no total: the bar stays
            OnWindowThread(
                [&] { value = parent_.findChild<QProgressDialog*>("testProgress")->value(); });
            run.Report(1, 4, [&] { shownInstead = QStringLiteral("own figures"); });
            run.Post([&window] { window.ShowUncountedStep(QStringLiteral("Other work...")); });
            OnWindowThread([&] {
                auto* dialog = parent_.findChild<QProgressDialog*>("testProgress");
                label = dialog->labelText();
                maximum = dialog->maximum();
            });
        });
        QCOMPARE(value, 75);
        QCOMPARE(shownInstead, QStringLiteral("own figures"));
        QCOMPARE(label, QStringLiteral("Other work..."));
        QCOMPARE(maximum, 0);
    }

    void aWindowShownLaterStaysHiddenForShortWork() {
        ProgressWindow window(&parent_, TestLook(10 * 60 * 1000));
        WorkRunner run(window, nullptr);
        bool shown = true;
        run.Run([&] {
            OnWindowThread(
                [&] { shown = parent_.findChild<QProgressDialog*>("testProgress")->isVisible(); });
        });
        QVERIFY(!shown);
    }

    void whatTheWorkThrowsIsThrownToTheCaller() {
        ProgressWindow window(&parent_, TestLook());
        WorkRunner run(window, nullptr);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 run.Run([]() -> int { throw std::runtime_error("broken"); }));
        QVERIFY(!parent_.findChild<QProgressDialog*>("testProgress")->isVisible());
    }

    // Steps on the window's thread, one a turn, until the work ends or Stop was pressed (here
    // from within a step, as a click between two turns would).
    void turnsStepUntilTheEndOrStop_data() {
        QTest::addColumn<int>("stopAfter");
        QTest::addColumn<int>("steps");
        QTest::newRow("to the end") << 0 << 5;
        QTest::newRow("stopped after the second step") << 2 << 2;
        QTest::newRow("stopped after the last step") << 5 << 5;
    }
    void turnsStepUntilTheEndOrStop() {
        QFETCH(int, stopAfter);
        QFETCH(int, steps);
        ProgressWindow window(&parent_, TestLook());
        NotingObserver observer(stopAfter);
        WorkRunner run(window, &observer);
        const std::thread::id windowThread = std::this_thread::get_id();
        int done = 0;
        bool elsewhere = false;
        run.RunInTurns([&] {
            elsewhere = elsewhere || std::this_thread::get_id() != windowThread;
            if (done == 5) return false;
            run.Report(++done, 5);
            return true;
        });
        QCOMPARE(done, steps);
        QCOMPARE(static_cast<int>(observer.reports.size()), steps);
        QCOMPARE(run.StopRequested(), stopAfter != 0);
        QVERIFY(!elsewhere);
        QVERIFY(!parent_.findChild<QProgressDialog*>("testProgress")->isVisible());
    }

    void aFailedStepEndsTheTurnsAndIsThrown() {
        ProgressWindow window(&parent_, TestLook());
        WorkRunner run(window, nullptr);
        int steps = 0;
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, run.RunInTurns([&]() -> bool {
            if (++steps == 2) throw std::runtime_error("broken");
            return true;
        }));
        QCOMPARE(steps, 2);
    }

  private:
    // Runs the check on the window's thread while the worker waits for it: what the window shows
    // at this point of the work, with every change the worker posted before made.
    void OnWindowThread(const std::function<void()>& check) { windowThread_.CallAndWait(check); }

    QWidget parent_;
    tolvaro::gui::ThreadInbox windowThread_;
};

QTEST_MAIN(WorkRunnerTest)
#include "WorkRunnerTest.moc"
