// The substring index's commands in the window: built behind the progress window on a worker,
// stopped exactly at a progress report, removed, and only with a database open.
#include <QAction>
#include <QtTest>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "core/store/SubstringIndex.h"
#include "gui/search/IndexCommands.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

// Opens the file through a store of its own, so the answer comes from what the database file holds
// and not from the window's state. The store is a local and closes on return.
bool HasIndex(const std::string& database) {
    auto store = store::MessageStore::Open(database);
    return store::HasSubstringIndex(store.Db());
}

std::vector<TestMessage> SomeMessages() {
    return {{"Tiskárna", "Nastavení tiskárny v síti"},
            {"Počítač", "Nový počítač nejde zapnout"},
            {"Děkuji", "Děkuji za radu"}};
}

}  // namespace

// Each test builds its own fixture and window and reaches the two commands through findChild. The
// outcome is read twice: from the database by HasIndex, and from the texts the fixture collects in
// messages.
class IndexCommandsTest : public QObject {
    Q_OBJECT

  private slots:
    void buildsAndRemovesTheIndex() {
        WindowFixture fixture;
        const std::string database = fixture.DatabaseWith(SomeMessages());
        auto window = fixture.NewWindow(database);
        auto* commands = window->findChild<IndexCommands*>();
        QVERIFY(commands);
        QVERIFY(commands->BuildAction()->isEnabled());

        // The next line looks for the index without waiting, so the test relies on trigger()
        // coming back only after the build has ended.
        commands->BuildAction()->trigger();
        QVERIFY(HasIndex(database));
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(fixture.messages[0].startsWith(
            QString::fromUtf8("Rejstřík pro rychlé hledání byl vytvořen: ")));

        commands->DropAction()->trigger();
        QVERIFY(!HasIndex(database));
        // The second removal finds no index and must say so with a text of its own. mid(1) below
        // skips the message of the build.
        commands->DropAction()->trigger();
        QCOMPARE(fixture.messages.mid(1),
                 QStringList({QString::fromUtf8("Rejstřík pro rychlé hledání byl odstraněn."),
                              QString::fromUtf8("Databáze rejstřík pro rychlé hledání nemá.")}));
    }

    void aStoppedBuildLeavesNoIndex() {
        WindowFixture fixture;
        const std::string database = fixture.DatabaseWith(SomeMessages());
        int reports = 0;
        // The callback returns true at the first report only, as ++reports == 1 fails from the
        // second on.
        WatchedWork stopAtTheFirst("indexProgress",
                                   [&](const WorkReport&) { return ++reports == 1; });
        auto window = fixture.NewWindow(database, &stopAtTheFirst);
        auto* commands = window->findChild<IndexCommands*>();
        commands->BuildAction()->trigger();
        // Without at least one report the stop was never asked for, and a missing index would
        // prove nothing.
        QVERIFY(reports >= 1);
        QVERIFY(!HasIndex(database));
        QVERIFY(fixture.messages.isEmpty());
    }

    void needsAnOpenDatabase() {
        WindowFixture fixture;
        MainWindow window({}, fixture.SettingsFile());
        auto* commands = window.findChild<IndexCommands*>();
        QVERIFY(commands);
        QVERIFY(!commands->BuildAction()->isEnabled());
        QVERIFY(!commands->DropAction()->isEnabled());
    }
};

QTEST_MAIN(IndexCommandsTest)
#include "IndexCommandsTest.moc"
