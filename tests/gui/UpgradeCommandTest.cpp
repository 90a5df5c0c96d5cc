// The conversion into the newest format from the window: the new file named through the file
// chooser, written behind the progress window, stopped exactly at a progress report, and offered
// for opening; only for an open database of an earlier format.
#include <QAction>
#include <QMenu>
#include <QtTest>
#include <filesystem>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "core/store/FormatUpgrade.h"
#include "gui/store/UpgradeCommand.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

// Czech letters, typographic quotes and the dash take one byte each in CP1250 but two or three in
// UTF-8, so a conversion that only copied bytes would fail the comparison of texts.
std::vector<TestMessage> SomeMessages() {
    return {{"Tiskárna", "Nastavení tiskárny v síti", "Jiří Ňový"},
            {"Počítač", "Nový počítač nejde zapnout"},
            {"Děkuji", "Děkuji za radu – „díky“"}};
}

// The chooser answers with the name in the fixture's directory.
void ChooseNewFile(WindowFixture& fixture, const QString& name) {
    // The path is worked out now and owned by the closure, because the command asks the chooser
    // only after this function has returned.
    fixture.prompts.fileChooser = [path = PathToQt(fixture.PathOf(name))](
                                      QWidget*, const FileRequest&) { return path; };
}

}  // namespace

// Each slot builds its own WindowFixture, so databases, settings and captured messages do not
// carry over between tests. The fixture is declared before the window, which gets a pointer to its
// prompts and so has to be destroyed first.
class UpgradeCommandTest : public QObject {
    Q_OBJECT

  private slots:
    void convertsTheOpenDatabaseAndOpensTheNewOne() {
        WindowFixture fixture;
        const std::string old = fixture.DatabaseWith(SomeMessages(), QStringLiteral("stara.db"),
                                                     store::kFirstFormatKeepingMailWhole);
        auto window = fixture.NewWindow(old);
        auto* command = window->findChild<UpgradeCommand*>();
        QVERIFY(command);
        QVERIFY(command->Action()->isEnabled());
        // In the file menu, after the index commands.
        auto* menu = window->findChild<QMenu*>("fileMenu");
        QVERIFY(menu);
        const QList<QAction*> items = menu->actions();
        const qsizetype at = items.indexOf(command->Action());
        // indexOf gives -1 for an action missing from the menu, and 0 would leave no entry before
        // it to look at below.
        QVERIFY(at > 0);
        QCOMPARE(items[at - 1]->objectName(), QStringLiteral("dropSubstringIndex"));
        // The name has no extension, while the file is expected as nova.db: the command has to add
        // it.
        ChooseNewFile(fixture, QStringLiteral("nova"));

        // The chooser must be set by now. The trigger returns only when the conversion, the
        // question and the opening are over, so the results can be checked at once.
        command->Action()->trigger();
        const std::string made = fixture.PathOf(QStringLiteral("nova.db"));
        // One box carries both the result and the question. The count also guards the access to
        // messages[0].
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(fixture.messages[0].startsWith(
            QString::fromUtf8("Databáze byla převedena do nového formátu.")));
        QVERIFY(fixture.messages[0].contains(QString::fromUtf8("Převedeno zpráv: 3.")));
        QVERIFY(fixture.messages[0].endsWith(QString::fromUtf8("Otevřít novou databázi?")));
        {
            auto before = store::MessageStore::Open(old);
            auto after = store::MessageStore::Open(made);
            QCOMPARE(after.Texts(), TextEncoding::Utf8);
            QCOMPARE(after.CountRecords(), 3);
            // The conversion keeps the IDs, so the same ID must give the same message in both
            // files.
            for (int32_t id = 1; id <= 3; ++id) {
                store::MessageRecord converted = before.Fetch(id);
                for (std::string* field :
                     {&converted.date, &converted.author, &converted.subject, &converted.mail})
                    *field = text::ToUtf8(*field, TextEncoding::Cp1250);
                // Only the four texts were re-encoded above; whatever else the record's comparison
                // covers must come through unchanged.
                QVERIFY(after.Fetch(id) == converted);
            }
        }
        // Asked "Otevřít novou databázi?" and answered yes by the scripted prompts.
        QCOMPARE(window->findChild<SessionModel*>()->Reader().Path(), made);
        QVERIFY(!command->Action()->isEnabled());
    }

    void aStopLeavesNoNewFile() {
        WindowFixture fixture;
        const std::string old = fixture.DatabaseWith(SomeMessages(), QStringLiteral("stara.db"),
                                                     store::kFirstFormatKeepingMailWhole);
        // Filled on the work's thread and read only after the trigger has returned, so it needs no
        // lock.
        std::vector<int64_t> reports;
        // At the report after the last message, before the new file would take its name.
        WatchedWork stopAtTheEnd("upgradeProgress", [&](const WorkReport& at) {
            reports.push_back(at.done);
            // At 0 of 3 this is false and the work goes on; at 3 of 3 it is true and stops it.
            return at.done == at.total;
        });
        auto window = fixture.NewWindow(old, &stopAtTheEnd);
        auto* command = window->findChild<UpgradeCommand*>();
        ChooseNewFile(fixture, QStringLiteral("nova.db"));
        command->Action()->trigger();
        // Three messages give just a report at the start and one at the end, none for each
        // message.
        QCOMPARE(reports, (std::vector<int64_t>{0, 3}));
        const std::string made = fixture.PathOf(QStringLiteral("nova.db"));
        QVERIFY(!std::filesystem::exists(made));
        QVERIFY(!std::filesystem::exists(store::UpgradeWorkPath(made)));
        // A stop is silent: neither a result nor the question to open is shown.
        QVERIFY(fixture.messages.isEmpty());
        QCOMPARE(window->findChild<SessionModel*>()->Reader().Path(), old);
    }

    void anExistingNameIsRefused() {
        WindowFixture fixture;
        const std::string old = fixture.DatabaseWith(SomeMessages(), QStringLiteral("stara.db"),
                                                     store::kFirstFormatKeepingMailWhole);
        // A valid database without messages, so that overwriting it would show as a count of 3
        // instead of 0.
        const std::string taken = fixture.DatabaseWith({}, QStringLiteral("jina.db"),
                                                       store::kFirstFormatKeepingMailWhole);
        auto window = fixture.NewWindow(old);
        ChooseNewFile(fixture, QStringLiteral("jina.db"));
        window->findChild<UpgradeCommand*>()->Action()->trigger();
        QCOMPARE(fixture.messages.size(), 1);
        QVERIFY(fixture.messages[0].startsWith(
            QString::fromUtf8("Soubor zadaného jména už existuje; převod jej nepřepíše.")));
        QCOMPARE(fixture.kinds[0], MessageKind::Error);
        QCOMPARE(store::MessageStore::Open(taken).CountRecords(), 0);
    }

    void needsAnOpenDatabaseOfAnEarlierFormat() {
        WindowFixture fixture;
        {
            // Built directly, without the fixture's prompts or the opening step of NewWindow, to
            // see the command's state before any database is open.
            MainWindow window({}, fixture.SettingsFile());
            auto* command = window.findChild<UpgradeCommand*>();
            QVERIFY(command);
            QVERIFY(!command->Action()->isEnabled());
        }
        const std::string newest = fixture.DatabaseWith(SomeMessages(), QStringLiteral("nova.db"),
                                                        store::kFirstFormatInUnicode);
        auto window = fixture.NewWindow(newest);
        QVERIFY(!window->findChild<UpgradeCommand*>()->Action()->isEnabled());
    }
};

// Makes the application object and runs the private slots as tests. The moc output is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(UpgradeCommandTest)
#include "UpgradeCommandTest.moc"
