// "Exportovat do mbox…" and "Exportovat do PDF…" through the real window: the found set or,
// without one, the current message written to the file the user chose (the mbox text in UTF-8,
// the PDF every message from a page of its own with its head, read back with pdftotext), and a
// stopped export leaving neither the file nor a temporary one.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <atomic>

#include "PdfText.h"
#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/search/FoundSet.h"
#include "gui/export/ExportCommands.h"
#include "gui/util/ThreadInbox.h"
#include "gui/viewer/CommandSet.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

// The messages get the ids 1, 2 and 3 in this order. The first has a body line starting with "From
// ", which an mbox file must quote so that it is not read as the start of another message.
std::vector<TestMessage> ThreeMessages() {
    return {{"Prvni zprava", "Text první.\r\nFrom Brna\r\n", "Jan Novák <jan@example.cz>"},
            {"Druha zprava", "Text druhé.\r\n", "Eva Malá <eva@example.cz>"},
            {"Treti zprava", "Text třetí.\r\n", "Petr Velký <petr@example.cz>"}};
}

// A file that cannot be opened gives an empty string, so a missing export shows up as a failed
// comparison of its content.
QString ContentOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

class ExportCommandsTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<WindowFixture> fixture_;
    // The observer looks at the window from the export's thread through it.
    ThreadInbox windowThread_;
    // The path exactly as the chooser returned it. When a test picks a name without an extension,
    // the written file is this path plus ".mbox" or ".pdf".
    QString chosen_;
    QString caption_;
    int choosers_ = 0;

    // Call it after init() and before triggering the export, since it needs the fixture's folder
    // and replaces its file chooser. A request that is not for saving gets an empty answer, the
    // same as a cancelled choice, so an export asking for the wrong kind of chooser would write
    // nothing.
    void ChooseFile(const QString& name) {
        chosen_ = fixture_->dir.filePath(name);
        fixture_->prompts.fileChooser = [this](QWidget*, const FileRequest& request) {
            ++choosers_;
            caption_ = request.caption;
            return request.save ? chosen_ : QString();
        };
    }

  private slots:
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        choosers_ = 0;
    }
    // The window is a local of each test and is gone by now, so the fixture it was made from can
    // be released.
    void cleanup() { fixture_.reset(); }

    void FoundSetGoesToTheFileInUtf8() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        // Leaving out message 2 shows that the export follows the found set and not the whole
        // range between its ends.
        fixture_->LoadSelection(*window, {1, 3});
        QVERIFY(window->Commands().exportMbox->isEnabled());
        ChooseFile("vyvoz");
        window->Commands().exportMbox->trigger();

        QCOMPARE(choosers_, 1);
        QCOMPARE(caption_, Cz("Exportovat do mbox – vyhovující zprávy (2)"));
        // The chosen name "vyvoz" has no extension, so the export is expected to add one.
        const QString text = ContentOf(chosen_ + ".mbox");
        // With the multiline option ^ matches at each line start. The quoted ">From Brna" does not
        // match, so two messages give 2; an unquoted line would give 3.
        QCOMPARE(text.count(QRegularExpression("^From ", QRegularExpression::MultilineOption)), 2);
        QVERIFY(text.startsWith("From jan@example.cz "));
        QVERIFY(text.contains("Subject: Prvni zprava\n"));
        QVERIFY(text.contains("Subject: Treti zprava\n"));
        QVERIFY(!text.contains("Druha"));
        // Covers two conversions at once: CRLF in the stored text becomes LF, and the body line
        // gets its ">" mark.
        QVERIFY(text.contains(Cz("Text první.\n>From Brna\n")));
        QVERIFY(text.contains(Cz("Text třetí.\n")));
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Exportováno zpráv: 2"));
        QCOMPARE(fixture_->messages, QStringList());
    }

    void WithoutFoundSetTheCurrentMessage() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        QVERIFY(!window->Model().HasFoundSet());
        // Rows count from 0 while ids count from 1, so row 1 is message 2.
        window->Model().MoveTo(1);
        QCOMPARE(window->Model().Session().Cursor().CurrentId(), 2);
        ChooseFile("jedna.mbox");
        window->Commands().exportMbox->trigger();

        QCOMPARE(caption_, Cz("Exportovat do mbox – aktuální zpráva"));
        const QString text = ContentOf(chosen_);
        QCOMPARE(text.count(QRegularExpression("^From ", QRegularExpression::MultilineOption)), 1);
        QVERIFY(text.startsWith("From eva@example.cz "));
        QVERIFY(text.contains(Cz("Text druhé.\n")));
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Exportováno zpráv: 1"));
    }

    // Each export starts in the folder its last file went to; the PDF's, before it has one of
    // its own, where the mbox export went.
    void EachExportRemembersItsFolder() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        QVERIFY(QDir(fixture_->dir.path()).mkpath("mbox"));
        QVERIFY(QDir(fixture_->dir.path()).mkpath("pdf"));
        QStringList starts;
        QString answer;
        fixture_->prompts.fileChooser = [&](QWidget*, const FileRequest& request) {
            starts << request.directory;
            return answer;
        };
        // An empty name makes the chooser answer as if cancelled. The starting folder is still
        // recorded, so a command's remembered folder can be read without writing a file.
        const auto exportTo = [&](QAction* command, const QString& name) {
            answer = name.isEmpty() ? QString() : fixture_->dir.filePath(name);
            command->trigger();
        };
        const CommandSet& c = window->Commands();
        exportTo(c.exportMbox, "mbox/a.mbox");
        exportTo(c.exportPdf, "");
        exportTo(c.exportPdf, "pdf/a.pdf");
        exportTo(c.exportMbox, "");
        exportTo(c.exportPdf, "");
        // In order: mbox has no folder yet and starts at home; PDF borrows the mbox folder; it
        // borrows it again, because the cancelled choice stored nothing; mbox keeps its own folder
        // although a PDF went elsewhere; PDF now starts in its own.
        QCOMPARE(starts,
                 (QStringList{QDir::homePath(), fixture_->dir.filePath("mbox"),
                              fixture_->dir.filePath("mbox"), fixture_->dir.filePath("mbox"),
                              fixture_->dir.filePath("pdf")}));
    }

    void CancelledChoiceWritesNothing() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        fixture_->prompts.fileChooser = [this](QWidget*, const FileRequest&) {
            ++choosers_;
            return QString();
        };
        window->Commands().exportMbox->trigger();
        QCOMPARE(choosers_, 1);
        // The trailing * also finds names that continue after ".mbox", so a leftover with such a
        // name would be noticed too.
        QCOMPARE(QDir(fixture_->dir.path()).entryList({"*.mbox*"}, QDir::Files), QStringList());
    }

    // Stop pressed while the first message is written: the old file stays as it was and no
    // temporary file is left beside it. Meanwhile the progress window alone takes input, over
    // the main window still in view, so that no second request starts.
    void StoppedExportLeavesTheOldFile() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        fixture_->LoadSelection(*window, {1, 2, 3});
        ChooseFile("stara.mbox");
        {
            // The inner block closes the file, so the old content is on disk before the export
            // starts.
            QFile old(chosen_);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("stary obsah\n");
        }
        // Atomic because the observer runs on the export's thread while the test reads the values
        // on the window's thread.
        std::atomic<int> reports = 0;
        std::atomic<int64_t> stoppedAt = 0;
        QString modalAtTheReport;
        bool mainWindowShown = false;
        // Returning true asks the work to stop. The counter goes on counting, so a report made
        // after the stop would make the total differ from 1.
        WatchedWork stopAtTheFirst("exportProgress", [&](const WorkReport& at) {
            if (++reports != 1) return false;
            stoppedAt = at.done;
            // Widgets may be touched only on the window's thread. Waiting for the call ensures
            // that both locals are filled in before the export goes on to stop.
            windowThread_.CallAndWait([&] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    modalAtTheReport = modal->objectName();
                mainWindowShown = window->isVisible();
            });
            return true;
        });
        window->ObserveWork(&stopAtTheFirst);
        window->Commands().exportMbox->trigger();
        // The observer is destroyed before the window, being declared after it, so the window must
        // let go of the pointer first.
        window->ObserveWork(nullptr);

        QCOMPARE(reports.load(), 1);
        QCOMPARE(stoppedAt.load(), int64_t(1));
        QCOMPARE(modalAtTheReport, QString("exportProgress"));
        QVERIFY(mainWindowShown);
        QCOMPARE(ContentOf(chosen_), QString("stary obsah\n"));
        QCOMPARE(QDir(fixture_->dir.path()).entryList({"*.mbox*"}, QDir::Files),
                 QStringList{"stara.mbox"});
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Export byl zastaven."));
    }

    // Each message from a page of its own with its subject, author and date; a long one runs
    // over two pages numbered as its own.
    void PdfHasEveryMessageOnItsOwnPages() {
        std::vector<TestMessage> list = ThreeMessages();
        std::string longText;
        // Ninety lines, numbered 0 to 89, are more than one page holds, which forces the third
        // message onto a second page.
        for (int line = 0; line < 90; ++line) longText += "Radek " + std::to_string(line) + "\r\n";
        list[2].mail = longText.c_str();
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(list));
        fixture_->LoadSelection(*window, {1, 3});
        QVERIFY(window->Commands().exportPdf->isEnabled());
        ChooseFile("zpravy");
        window->Commands().exportPdf->trigger();

        QCOMPARE(fixture_->messages, QStringList());
        const QStringList pages = PdfPages(chosen_ + ".pdf");
        // One page for message 1 and two for message 3.
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages[0].contains("Prvni zprava"), qPrintable(pages[0]));
        QVERIFY(pages[0].contains(Cz("Autor: Jan Novák <jan@example.cz>")));
        QVERIFY(pages[0].contains("Datum: 1 Jan 2003"));
        QVERIFY(pages[0].contains(Cz("Text první.")));
        QVERIFY(pages[0].contains("Strana 1 z 1"));
        QVERIFY(!pages.join("").contains("Druha"));
        QVERIFY(pages[1].contains("Treti zprava"));
        QVERIFY(pages[1].contains(Cz("Autor: Petr Velký <petr@example.cz>")));
        QVERIFY(pages[1].contains("Datum: 3 Jan 2003"));
        QVERIFY(pages[1].contains("Radek 0"));
        QVERIFY(pages[1].contains("Strana 1 z 2"));
        // The head with the subject stands only on a message's first page, so the continuation
        // page must lack it.
        QVERIFY(!pages[2].contains("Treti zprava"));
        // The last of the ninety lines shows that the text was not cut off at the page break.
        QVERIFY(pages[2].contains("Radek 89"));
        QVERIFY(pages[2].contains("Strana 2 z 2"));
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Exportováno zpráv: 2"));
        QCOMPARE(QDir(fixture_->dir.path()).entryList({"*.pdf*"}, QDir::Files),
                 QStringList{"zpravy.pdf"});
    }

    void PdfOfTheCurrentMessage() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        window->Model().MoveTo(1);
        ChooseFile("jedna.pdf");
        window->Commands().exportPdf->trigger();
        QCOMPARE(caption_, Cz("Exportovat do PDF – aktuální zpráva"));
        const QStringList pages = PdfPages(chosen_);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains("Druha zprava"));
        QVERIFY(pages[0].contains(Cz("Text druhé.")));
    }

    void StoppedPdfLeavesNoFile() {
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        fixture_->LoadSelection(*window, {1, 2, 3});
        ChooseFile("zastaveno.pdf");
        int reports = 0;
        // Stops at the second report, when part of the work is already done. The count of 2
        // checked below means that no report followed the stop.
        WatchedWork stopAtTheSecond("pdfProgress", [&](const WorkReport& at) {
            ++reports;
            return at.done == 2;
        });
        window->ObserveWork(&stopAtTheSecond);
        window->Commands().exportPdf->trigger();
        window->ObserveWork(nullptr);
        QCOMPARE(reports, 2);
        // No file of this name existed before, so nothing at all may remain, unlike the stopped
        // mbox export, which has an old file to keep.
        QCOMPARE(QDir(fixture_->dir.path()).entryList({"*.pdf*"}, QDir::Files), QStringList());
        QCOMPARE(StatusPanelOf(*window, 1)->text(), Cz("Export byl zastaven."));
        QCOMPARE(fixture_->messages, QStringList());
    }

    // The folder "neni" is not created in the fixture's directory, so the output file cannot be
    // created. The extension in each row also selects the command: "neni/vyvoz.pdf" triggers the
    // PDF export, the other row the mbox one.
    void ADirectoryThatIsNotThereIsReported_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("mbox") << "neni/vyvoz.mbox";
        QTest::newRow("PDF") << "neni/vyvoz.pdf";
    }
    void ADirectoryThatIsNotThereIsReported() {
        QFETCH(QString, name);
        auto window = fixture_->NewWindow(fixture_->DatabaseWith(ThreeMessages()));
        fixture_->LoadSelection(*window, {2});
        ChooseFile(name);
        (name.endsWith(".pdf") ? window->Commands().exportPdf : window->Commands().exportMbox)
            ->trigger();
        // Exactly one box: the failure must be told, and told once.
        QCOMPARE(fixture_->messages.size(), 1);
        QVERIFY2(fixture_->messages[0].startsWith(Cz("Nepodařilo se vytvořit soubor!")),
                 qPrintable(fixture_->messages[0]));
        QVERIFY(!QFile::exists(chosen_));
    }
};

QTEST_MAIN(ExportCommandsTest)
#include "ExportCommandsTest.moc"
