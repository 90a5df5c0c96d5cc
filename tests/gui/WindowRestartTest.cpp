// What a window started again brings back of the last one: the database and its current message,
// the grid's and the splitter's widths, also for a maximised window; and what a first start
// shows.
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/settings/IniFile.h"
#include "core/store/MessageStore.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MainWindow.h"
#include "gui/viewer/MessageGridModel.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using tolvaro::gui::testing::WindowFixture;

namespace {

// Ends the loop at the resize that gives the window the width.
class WidthWatch : public QObject {
  public:
    WidthWatch(QWidget& window, int width, QEventLoop& loop)
        : window_(window), width_(width), loop_(loop) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Resize &&
            window_.frameGeometry().width() == width_)
            loop_.quit();
        return false;
    }

  private:
    QWidget& window_;
    int width_;
    QEventLoop& loop_;
};

// The platform tells a window shown maximised its size at a later turn of the event loop.
void WaitForTheScreensWidth(QWidget& window) {
    const int width = window.screen()->availableGeometry().width();
    if (window.frameGeometry().width() == width) return;
    QEventLoop loop;
    const WidthWatch watch(window, width, loop);
    loop.exec();
}

}  // namespace

class WindowRestartTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;

    std::string ThreeMessages() const {
        return fixture_->DatabaseWith({{"Prvni", "a\r\n"}, {"Druha", "b\r\n"}, {"Treti", "c\r\n"}});
    }

    // The splitter between the grid and the pane holds the grid (with the filter box above it).
    static QSplitter* SplitterOf(const QWidget& window) {
        for (QWidget* parent = GridOf(window)->parentWidget(); parent != nullptr;
             parent = parent->parentWidget())
            if (auto* splitter = qobject_cast<QSplitter*>(parent)) return splitter;
        qFatal("The grid is not in a splitter");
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

    // The bounds a maximised window returns to are narrower than the grid it had: the grid's
    // width and the columns' come back as they were while maximised, and are stored again so.
    void aMaximisedWindowGetsItsWidthsBack() {
        const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
        QVERIFY2(screenWidth >= 800, qPrintable(QString::number(screenWidth)));
        const int grid = screenWidth - 200;
        std::ofstream(fixture_->SettingsFile())
            << "[Main Window]\nTop=40\nLeft=40\nWidth=640\nHeight=440\nStatus=3\n[View]\n"
            << "Splitter=" << grid << "\nSUBJECT_Width=321\nAUTOR_Width=123\n";
        {
            auto window = fixture_->NewWindow();
            QVERIFY(window->isMaximized());
            WaitForTheScreensWidth(*window);
            // The normal bounds leave no room for the grid beside the pane's 160 pixels.
            QVERIFY(window->normalGeometry().width() < grid + 160);
            QCOMPARE(SplitterOf(*window)->sizes().value(0), grid);
            QCOMPARE(GridOf(*window)->columnWidth(MessageGridModel::kSubject), 321);
            QCOMPARE(GridOf(*window)->columnWidth(MessageGridModel::kAuthor), 123);
            SplitterOf(*window)->setSizes({grid - 30, screenWidth - grid + 30});
            window->close();
        }
        QCOMPARE(settings::IniFile(fixture_->SettingsFile()).ReadInteger("View", "Splitter", 0),
                 grid - 30);
        auto window = fixture_->NewWindow();
        QVERIFY(window->isMaximized());
        WaitForTheScreensWidth(*window);
        QCOMPARE(SplitterOf(*window)->sizes().value(0), grid - 30);
        QCOMPARE(GridOf(*window)->columnWidth(MessageGridModel::kSubject), 321);
    }

    // Without a settings file every column shows, and all fit in the grid beside each other.
    void aFirstStartShowsEveryColumnInTheGrid() {
        QVERIFY(!QFile::exists(PathToQt(fixture_->SettingsFile())));
        auto window = fixture_->NewWindow();
        const QTableView* grid = GridOf(*window);
        int total = 0;
        for (int column = 0; column < MessageGridModel::kColumnCount; ++column) {
            QVERIFY2(!grid->isColumnHidden(column), qPrintable(QString::number(column)));
            QVERIFY2(grid->columnWidth(column) >= 40, qPrintable(QString::number(column)));
            total += grid->columnWidth(column);
        }
        QVERIFY2(total <= grid->viewport()->width(),
                 qPrintable(QString("%1 > %2").arg(total).arg(grid->viewport()->width())));
        QVERIFY(window->Commands().showIdColumn->isChecked());
    }

    // The ID column is widened at opening for the largest ID, but never narrowed nor shown.
    void theIdColumnFitsTheLargestId_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");  // -1: as the largest ID needs
        QTest::newRow("the built-in width") << QString() << -1;
        QTest::newRow("wider than needed") << QString("ID_Width=300\n") << 300;
        QTest::newRow("hidden") << QString("ID=0\n") << 0;
    }

    void theIdColumnFitsTheLargestId() {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        const std::string db = fixture_->PathOf("konf.db");
        store::MessageStore::Create(db);
        {
            auto store = store::MessageStore::Open(db);
            store.Db().Execute(
                "INSERT INTO sqlite_sequence(name, seq) VALUES('messages', 1234566)");
            store::MessageWriter writer(store);
            writer.Insert("Dotaz", "Autor", "1 Jan 2003", "Text\r\n");
            writer.Commit();
        }
        std::ofstream(fixture_->SettingsFile()) << "[View]\n" << stored.toStdString();
        auto window = fixture_->NewWindow({db});
        QCOMPARE(window->Model().Cursor().CurrentId(), 1234567);
        const QTableView* grid = GridOf(*window);
        const int width = grid->columnWidth(MessageGridModel::kId);
        if (expected >= 0) {
            QCOMPARE(width, expected);
            return;
        }
        QVERIFY2(width > grid->fontMetrics().horizontalAdvance("1234567"),
                 qPrintable(QString::number(width)));
        QVERIFY(width > 43);
    }
};

QTEST_MAIN(WindowRestartTest)
#include "WindowRestartTest.moc"
