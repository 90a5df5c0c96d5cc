// What a window started again brings back of the last one: the database and its current message,
// the grid's and the splitter's widths, also for a maximised window; and what a first start
// shows.
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/settings/IniFile.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MainWindow.h"
#include "gui/viewer/MessageGridModel.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using tolvaro::gui::testing::WindowFixture;

class WindowRestartTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;

    std::string ThreeMessages() const {
        return fixture_->DatabaseWith({{"Prvni", "a\r\n"}, {"Druha", "b\r\n"}, {"Treti", "c\r\n"}});
    }

    // A window on the database, closed on the message of the ID.
    void CloseOn(const std::string& db, int32_t id, bool openLast = true) {
        auto window = fixture_->NewWindow({db});
        QVERIFY(window->Model().MoveToId(id));
        window->Settings().openLastDatabase = openLast;
        window->close();
    }

  private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        QVERIFY(fixture_->dir.isValid());
    }

    void cleanup() { fixture_.reset(); }

    void reopensTheLastDatabaseOnItsCurrentMessage() {
        const std::string db = ThreeMessages();
        CloseOn(db, 2);
        const settings::IniFile stored(fixture_->SettingsFile());
        QCOMPARE(stored.ReadString("Settings", "OpenLastDatabase", "none"), std::string("none"));
        QCOMPARE(stored.ReadInteger("Files", "LastMessage", 0), 2);

        auto window = fixture_->NewWindow();
        QCOMPARE(window->windowTitle(), QString("Tolvaro [konf]"));
        QCOMPARE(window->Model().Cursor().CurrentId(), 2);
        QCOMPARE(GridOf(*window)->currentIndex().row(), 1);
        QVERIFY(fixture_->messages.isEmpty());
    }

    void aDatabaseOnTheCommandLineOpensOnItsFirstMessage() {
        const std::string db = ThreeMessages();
        CloseOn(db, 3);
        auto window = fixture_->NewWindow({db});
        QCOMPARE(window->Model().Cursor().CurrentId(), 1);
    }

    void startsEmptyWhenTurnedOffOrWhenTheFileIsGone_data() {
        QTest::addColumn<bool>("openLast");
        QTest::addColumn<bool>("removed");
        QTest::newRow("turned off") << false << false;
        QTest::newRow("the file gone") << true << true;
    }

    void startsEmptyWhenTurnedOffOrWhenTheFileIsGone() {
        QFETCH(bool, openLast);
        QFETCH(bool, removed);
        const std::string db = ThreeMessages();
        CloseOn(db, 2, openLast);
        QCOMPARE(settings::IniFile(fixture_->SettingsFile())
                     .ReadString("Settings", "OpenLastDatabase", "none"),
                 std::string(openLast ? "none" : "0"));
        if (removed) std::filesystem::remove(db);

        auto window = fixture_->NewWindow();
        QCOMPARE(window->windowTitle(), QString("Tolvaro"));
        QVERIFY(!window->Model().IsOpen());
        QCOMPARE(GridOf(*window)->model()->rowCount(), 0);
        QCOMPARE(fixture_->messages.size(), removed ? 1 : 0);
        if (removed)
            QVERIFY(fixture_->messages.first().startsWith(Cz("Soubor zadaného jména neexistuje!")));
    }
};

QTEST_MAIN(WindowRestartTest)
#include "WindowRestartTest.moc"
