// "Přidat konferenci z webu…" and "Aktualizovat konference" through the real window, against
// the tests' web server: the months fetched into the open database and shown, Stop between
// two months with the rest taken by the update, and a failure told in its box.
#include <stdlib.h>
#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <fstream>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/fetch/ArchiveFixtures.h"
#include "core/fetch/ArchiveServer.h"
#include "gui/fetch/FetchCommands.h"
#include "gui/fetch/FetchDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/viewer/CommandSet.h"
#include "texts/FetchTexts.h"
#include "texts/MessageCatalogue.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

class FetchCommandsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    // Serves files from a folder inside the fixture's directory, so cleanup() stops it before
    // releasing the fixture.
    std::unique_ptr<fetchtest::ArchiveServer> server_;

    // The settings are written before the window is made, so that it can find them when it starts.
    // The temporary stream closes at the end of its statement, which puts the whole text on disk
    // by then. An observer passed here must outlive the window.
    std::unique_ptr<MainWindow> WindowOnEmptyDatabase(WorkObserver* observer = nullptr) {
        std::ofstream(fixture_->SettingsFile()) << "[Settings]\nFetchPauseMs=0\n";
        return fixture_->NewWindow(fixture_->DatabaseWith({}), observer);
    }

    // Call it before triggering the command, because the dialog holds up trigger() until it is
    // answered. The address is captured by value since the lambda runs after this function has
    // returned; since is kept as a bare pointer, so pass a string literal.
    static void AnswerAddress(const std::string& address, const char* since = "") {
        WhenShown<FetchDialog>([address, since](FetchDialog& dialog) {
            dialog.findChild<QLineEdit*>("fetchAddress")->setText(QString::fromStdString(address));
            dialog.findChild<QLineEdit*>("fetchSince")->setText(QString::fromLatin1(since));
            dialog.accept();
        });
    }

    static int64_t Rows(MainWindow& window) {
        return window.Model().Session().Cursor().RecordCount();
    }

  private slots:
    void init() {
        // The tests' server is asked directly, whatever proxy the machine's environment names.
        ::setenv("no_proxy", "127.0.0.1", 1);
        fixture_ = std::make_unique<WindowFixture>();
        const fetchtest::ArchiveTree tree{fixture_->PathOf("web")};
        // The archive's files are written before the server starts on their folder.
        tree.WritePipermail();
        server_ = std::make_unique<fetchtest::ArchiveServer>(tree.root);
    }
    void cleanup() {
        server_.reset();
        fixture_.reset();
    }

    void TheCommandsWantAnOpenDatabase() {
        // A window made without a path has no database open, which is the state in which both
        // commands must be disabled.
        auto window = fixture_->NewWindow();
        QVERIFY(!window->Commands().addFromWeb->isEnabled());
        QVERIFY(!window->Commands().updateLists->isEnabled());
        auto open = WindowOnEmptyDatabase();
        QVERIFY(open->Commands().addFromWeb->isEnabled());
        QVERIFY(open->Commands().updateLists->isEnabled());
    }

    void AListFromItsAddressIsFetchedAndShown() {
        auto window = WindowOnEmptyDatabase();
        // The archive holds three months with 9 messages, 2 of them in the first. Starting from
        // the second month leaves two months and 9 - 2 = 7 messages.
        AnswerAddress(server_->Url("/pipermail/konf/"), "2026-02");
        window->Commands().addFromWeb->trigger();
        QCOMPARE(fixture_->messages, QStringList());
        QCOMPARE(Rows(*window), 7);
        // Only the start of the status text is compared; what follows the two month counts is left
        // open.
        QVERIFY(StatusPanelOf(*window, 1)
                    ->text()
                    .startsWith(Cz("Staženo měsíců: 2, beze změny: 0, přijato ")));
    }

    // Stop pressed while the second month is awaited: the first stays, and the update takes
    // the two others.
    void StopKeepsTheMonthsFetchedAndTheUpdateTakesTheRest() {
        // Captured by reference, so clearing it later lets the same observer watch the update
        // without stopping it.
        bool stopping = true;
        WatchedWork watched("fetchProgress",
                            [&stopping](const WorkReport& at) { return stopping && at.done == 2; });
        // The observer is declared before the window and is therefore destroyed after it.
        auto window = WindowOnEmptyDatabase(&watched);
        AnswerAddress(server_->Url("/pipermail/konf/"));
        window->Commands().addFromWeb->trigger();
        QCOMPARE(StatusPanelOf(*window, 1)->text(), ToQt(texts::FetchStoppedText()));
        // The 2 messages of the first month, kept although the fetch was stopped.
        QCOMPARE(Rows(*window), 2);

        stopping = false;
        window->Commands().updateLists->trigger();
        QCOMPARE(fixture_->messages, QStringList());
        // The update adds the 7 messages of the two remaining months to the 2 already stored. A
        // month fetched twice must not add its messages again, so the total is 9 and the first
        // month counts as unchanged.
        QCOMPARE(Rows(*window), 9);
        QVERIFY(StatusPanelOf(*window, 1)
                    ->text()
                    .startsWith(Cz("Staženo měsíců: 2, beze změny: 1, přijato ")));
    }

    void AFailureIsToldInItsBox() {
        auto window = WindowOnEmptyDatabase();
        // The empty database has no list to update, so this fails before any address is involved.
        window->Commands().updateLists->trigger();
        QCOMPARE(
            fixture_->messages,
            QStringList{MessageText(ToQt(texts::FailureText(Failure(FailureCode::FetchNoLists))))});
        // Makes the server answer 404 for the list's own page, so the fetch fails at its first
        // step.
        server_->Command("status /pipermail/konf/ 404");
        AnswerAddress(server_->Url("/pipermail/konf/"));
        window->Commands().addFromWeb->trigger();
        // The boxes accumulate within a test: index 0 still holds the failed update, index 1 the
        // failed fetch.
        QCOMPARE(fixture_->messages.size(), 2);
        QCOMPARE(fixture_->messages[1],
                 MessageText(ToQt(texts::FailureText(
                     Failure(FailureCode::FetchNotFound, server_->Url("/pipermail/konf/"))))));
        // A list that could not be found must leave no messages behind.
        QCOMPARE(Rows(*window), 0);
    }
};

QTEST_MAIN(FetchCommandsTest)
#include "FetchCommandsTest.moc"
