// "&Přidat data" in the real window: the kind dialog, the choosers and the attachment question
// answered by the test, the progress dialog running real imports of files the test writes, and
// the report it leaves in the journal.
#include <sqlite3.h>
#include <zlib.h>

#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "WatchedWork.h"
#include "WindowFixture.h"
#include "WindowParts.h"
#include "core/import/readers/InputReaders.h"
#include "core/settings/IniFile.h"
#include "core/settings/RecentFiles.h"
#include "core/store/Sqlite.h"
#include "gui/import/CopyAnimation.h"
#include "gui/import/ImportCommand.h"
#include "gui/import/ImportProgressDialog.h"
#include "gui/import/InputKindCaptions.h"
#include "gui/import/KindDialog.h"

using namespace tolvaro;
using namespace tolvaro::gui;
using namespace tolvaro::gui::testing;

namespace {

namespace fs = std::filesystem;

// A message of the mailbox format, ended by the default end-of-message line.
std::string Mail(const std::string& subject, const std::string& body = "Text\n") {
    // Each message takes six lines with the default body: three headers, an empty line, the text
    // and the end line. The line counts expected below rest on that. The body has to end in a
    // newline, or the end line would run on from its last line.
    return "From: Petr\nSubject: " + subject + "\nDate: 1 Mar 2003\n\n" + body + "-- End --\n";
}

// A web archive page with title, author and date in its head and a body after it. The date is the
// same on each page, whatever directory the page is written to, so tests tell pages apart by
// title.
std::string Page(const std::string& title) {
    return "<html><head>\n<title>" + title +
           "</title>\n<meta name=\"AUTHOR\" content=\"Redakce\">\n"
           "<meta name=\"DATE\" content=\"7.3.2003\">\n</head>\n<body>\nObsah\n</body>\n</html>\n";
}

void Write(const QString& path, const std::string& bytes) {
    // The directories are made first because an ofstream creates the file but not the folders
    // above it. That lets callers pass nested names such as "archiv/JAN/01/dlfaaaaa.htm".
    fs::create_directories(fs::path(PathFromQt(path)).parent_path());
    // Binary mode keeps line ends as given. The stream is a temporary, so the file is flushed and
    // closed before the function returns and the import can read it at once.
    std::ofstream(PathFromQt(path), std::ios::binary) << bytes;
}

void WriteGzip(const QString& path, const std::string& bytes) {
    fs::create_directories(fs::path(PathFromQt(path)).parent_path());
    gzFile file = gzopen(PathFromQt(path).c_str(), "wb");
    // gzwrite takes the length as unsigned int, hence the cast.
    gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
    // Closing writes the rest of the compressed data and the gzip trailer; until then the file is
    // not a complete gzip stream.
    gzclose(file);
}

// Two messages of a standard mailbox file, the second with a quoted "From " line.
std::string Mbox() {
    // The envelope lines begin with "From " and a space, the headers with "From:". The second
    // message spells its header FROM: in capitals, so a reader must match header names without
    // regard to case.
    return "From jan@example.cz Mon Mar  3 10:15:00 2003\nFrom: Jan\nSubject: Prvni\n\nText\n\n"
           "From petr@example.cz Tue Mar  4 09:00:00 2003\nFROM: Petr\nSubject: Druhy\n\n"
           ">From the start\n";
}

void WriteMaildir(const QString& directory) {
    // One message lies in cur, with the flags suffix a Maildir gives to messages already seen, and
    // one in new without it. The leading numbers put Prvni before Druhy, the order in which tests
    // expect the rows.
    Write(directory + "/cur/1046686500.M1.host:2,S", "From: Jan\nSubject: Prvni\n\nText\n");
    Write(directory + "/new/1046686600.M2.host", "From: Petr\nSubject: Druhy\n\nText\n");
}

// Drags a local path over the window and drops it there, as a file manager does.
bool DropOnto(QWidget& window, const QString& path) {
    // Both events hold just a pointer to this object, so it has to outlive them. sendEvent
    // delivers at once, which makes a local sufficient.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    // A window that refuses the drag gets no drop, just as on a real desktop. The caller sees
    // false either way and cannot tell which of the two was refused.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);
    return drop.isAccepted();
}

// The journal's value of a report line, found by its label ("Soubor", "Komentar"...).
QString JournalValue(const std::vector<std::string>& journal, const QString& label) {
    // The first matching line wins, so with several reports in the journal the earliest is read.
    // The colon belongs to the match, which keeps a label from matching a longer one that begins
    // with it.
    for (const std::string& line : journal) {
        const QString text = ToQt(line);
        // The value starts after the first colon and keeps later ones: "Posledni prispevek pred:
        // ID: 1 (Stary [Autor])" gives "ID: 1 (Stary [Autor])".
        if (text.startsWith(label + ':')) return text.mid(text.indexOf(':') + 1).trimmed();
    }
    // Differs from an empty value, so a test can tell a missing line from a line with nothing
    // after its label.
    return "<none>";
}

// Answers the progress dialog: whileRunning sees it at every progress update, atEnd once the
// run has ended (it must close the dialog). Stops looking when it goes out of scope, so that a
// dialog that was never shown leaves nothing behind.
class AddFileAnswer {
  public:
    // Must be created before the command is triggered: the trigger does not return until the modal
    // dialog is closed, and this timer is what acts inside the dialog's own event loop.
    AddFileAnswer(std::function<void(ImportProgressDialog&)> atEnd,
                  std::function<void(ImportProgressDialog&)> whileRunning = {}) {
        // With interval 0 the timer fires on each pass of the event loop, so whileRunning may be
        // called many times in one state and has to guard itself against acting twice.
        timer_.setInterval(0);
        // The callbacks are captured by value, so the caller's temporaries may go. The timer is
        // the sender and a member, so the connection ends together with this object and the
        // captured this cannot outlive it.
        QObject::connect(&timer_, &QTimer::timeout, [this, atEnd, whileRunning] {
            // Another modal window, such as an error box or the kind dialog, makes the cast give
            // null; the timer then simply tries again on the next pass.
            auto* dialog = qobject_cast<ImportProgressDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // Set at the first sight of the dialog, before its result is known, so a run that
            // closes the dialog by itself still counts as shown.
            shown = true;
            // Without a result the run has not ended. The further test of Running() keeps
            // whileRunning away from a dialog that is visible but has not started its work.
            if (!dialog->Result()) {
                if (whileRunning && dialog->Running()) whileRunning(*dialog);
                return;
            }
            // Stopped before the call, because atEnd may let the event loop run and would
            // otherwise be entered again for the same dialog.
            timer_.stop();
            atEnd(*dialog);
        });
        timer_.start();
    }

    // Read by tests after the command has returned, mostly to prove that a command ended before
    // any import dialog appeared.
    bool shown = false;

  private:
    QTimer timer_;
};

// Wraps a path for the shell that popen starts, so spaces and other special characters reach the
// tool as one argument. The path must hold no single quote of its own, as that would end the
// quoting.
std::string Quoted(const std::string& path) {
    std::string quoted = "'";
    quoted.append(path).append("'");
    return quoted;
}

// tolvaro-cli's standard output for the arguments, its standard error left out.
std::string CliOutput(const std::string& arguments) {
    const std::string command = std::string(TOLVARO_CLI_PATH) + " " + arguments + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    // A shell that could not be started gives an empty string, which then fails the caller's
    // comparison with the expected output.
    if (!pipe) return out;
    // The output is gathered in pieces of up to 4096 bytes; each piece is appended with its own
    // length, so neither a short read nor a zero byte cuts the text.
    char buffer[4096];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Splits at newlines and leaves them out. A line counts only once it is ended: "a\nb\n" gives a
// and b, while "a\nb" gives a alone. Empty lines are kept as empty strings.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Ends the dialog the way that writes the report into the journal. Caption and state are checked
// first, since the same button says Stop during a run and a click on a disabled button would do
// nothing.
void PressOk(ImportProgressDialog& dialog) {
    QCOMPARE(dialog.StopButton()->text(), Cz("&OK"));
    QVERIFY(dialog.StopButton()->isEnabled());
    QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
}

}  // namespace

// Each test sets the answers first, then triggers the command, then checks what is left behind.
// The order matters: the trigger blocks while dialogs are open, so anything that is to answer them
// must already be in place.
class ImportCommandTest : public QObject {
    Q_OBJECT

  private:
    // Owns the temporary directory, the settings file and the prompts the windows use. Tests keep
    // their window in a local variable, so it is destroyed before cleanup takes the fixture away.
    std::unique_ptr<WindowFixture> fixture_;
    // Filled by the file chooser that Answer installs, one entry per question, so tests can check
    // both how often it was asked and what it was asked for.
    std::vector<FileRequest> fileRequests_;
    int directoryRequests_ = 0;

    QString PathIn(const QString& name) const { return fixture_->dir.filePath(name); }

    // Opens a window over a fresh database holding one short message per subject, in the given
    // order; an empty list gives an open database with no messages.
    std::unique_ptr<MainWindow> WindowWith(const std::vector<const char*>& subjects) {
        std::vector<TestMessage> messages;
        for (const char* subject : subjects) messages.push_back({subject, "Text\r\n"});
        return fixture_->NewWindow(fixture_->DatabaseWith(messages));
    }

    // The answers of the kind dialog and the choosers for the next command; an empty answer
    // cancels.
    void Answer(std::optional<import::InputKind> kind, const QString& chosen) {
        // The dialog is left unread here, so the choice it would have offered has no influence.
        // Tests interested in the offer install their own chooser after calling Answer.
        fixture_->prompts.kindChooser = [kind](KindDialog&) { return kind; };
        // The path is captured by value because the chooser is called long after Answer has
        // returned.
        fixture_->prompts.fileChooser = [this, chosen](QWidget*, const FileRequest& request) {
            fileRequests_.push_back(request);
            return chosen;
        };
        fixture_->prompts.directoryChooser = [this, chosen](QWidget*, const QString&,
                                                            const QString& start) {
            // Counted even when the answer is empty, so a cancelled chooser still shows as asked.
            ++directoryRequests_;
            // The tests that use this chooser have no archive folder remembered, so the start must
            // be empty. Otherwise the answer is a name that is no folder, and the test fails on
            // the result it expected.
            return start.isEmpty() ? chosen : QString("<not empty>");
        };
    }

    // Column 1 of the grid is the subject, read row by row in the order shown, so comparing the
    // list checks both the messages and their order.
    static QStringList Subjects(MainWindow& window) {
        QStringList subjects;
        QAbstractItemModel* model = GridOf(window)->model();
        for (int row = 0; row < model->rowCount(); ++row)
            subjects << model->index(row, 1).data().toString();
        return subjects;
    }

  private slots:
    // Qt calls this before each test function and again before each data row, while the test
    // object stays the same. The recorded requests must therefore be cleared by hand along with
    // the new fixture.
    void init() {
        fixture_ = std::make_unique<WindowFixture>();
        fileRequests_.clear();
        directoryRequests_ = 0;
    }

    void cleanup() { fixture_.reset(); }

    // The kind column holds the number of an InputKind. The row that cancels the kind dialog still
    // names a usable file, so nothing but the cancel can be what ends the command.
    void endsWithoutImporting_data() {
        QTest::addColumn<int>("kind");  // -1: the kind dialog cancelled
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("directoryRemembered");
        QTest::newRow("kind cancelled") << -1 << "mbox.txt" << false;
        QTest::newRow("file cancelled") << 0 << "" << false;
        // The folder is remembered as soon as a file name was chosen, even if the file does not
        // exist; a cancelled chooser leaves the setting alone.
        QTest::newRow("missing file") << 0 << "chybi/mbox.txt" << true;
        QTest::newRow("directory given for a file") << 0 << "archiv" << true;
        QTest::newRow("directory cancelled") << 1 << "" << false;
        QTest::newRow("missing directory") << 1 << "chybi" << false;
        QTest::newRow("file given for a directory") << 1 << "mbox.txt" << false;
    }

    void endsWithoutImporting() {
        QFETCH(int, kind);
        QFETCH(QString, chosen);
        QFETCH(bool, directoryRemembered);
        Write(PathIn("mbox.txt"), Mail("Novy"));
        fs::create_directories(PathFromQt(PathIn("archiv")));
        auto window = WindowWith({"Stary"});
        // Taken as a copy, not a reference, since it is compared with the journal after the
        // command.
        const auto journal = window->Model().Session().Side().journal;
        // An empty name must stay empty, for that is the cancel. Joined with the test directory it
        // would turn into an existing path.
        Answer(kind < 0 ? std::nullopt : std::optional(import::InputKind(kind)),
               chosen.isEmpty() ? chosen : PathIn(chosen));

        // No dialog is expected. Should one come up, it is closed here so that the trigger returns
        // and the check of shown reports the failure instead of the test hanging.
        AddFileAnswer answer([](ImportProgressDialog& dialog) { dialog.reject(); });
        window->Commands().addData->trigger();

        QVERIFY(!answer.shown);
        QVERIFY(fixture_->messages.isEmpty());
        QCOMPARE(window->Model().Session().Side().journal, journal);
        QCOMPARE(Subjects(*window), QStringList{"Stary"});
        // Which chooser opens follows from the kind: 0 reads a file, 1 a directory, and with the
        // kind cancelled neither is asked.
        QCOMPARE(fileRequests_.size(), size_t(kind == 0 ? 1 : 0));
        QCOMPARE(directoryRequests_, kind == 1 ? 1 : 0);
        const std::string remembered =
            settings::ReadPath(fixture_->SettingsFile(), "NewsFile", "<none>");
        // What is kept is the folder, not the file: "chybi/mbox.txt" leaves the path of chybi, and
        // "archiv" chosen as a file leaves the test directory itself.
        QCOMPARE(PathToQt(remembered),
                 directoryRemembered ? QFileInfo(PathIn(chosen)).absolutePath() : "<none>");
        // Archives have a key of their own, and it holds the folder above the one chosen. It is
        // written for a missing directory too, but not after a cancel.
        const std::string archiveFolder =
            settings::ReadPath(fixture_->SettingsFile(), "ArchiveDir", "<none>");
        QCOMPARE(PathToQt(archiveFolder), kind == 1 && !chosen.isEmpty()
                                              ? QFileInfo(PathIn(chosen)).absolutePath()
                                              : "<none>");
    }

    // The folder chooser starts in the folder that held the archive chosen last.
    void theFolderChooserStartsWhereTheLastArchiveWas() {
        auto window = WindowWith({"Stary"});
        // Sets the kind; the directory chooser it also installs is replaced just below by one that
        // records where it starts.
        Answer(import::InputKind::WebArchive, {});
        QStringList starts;
        fixture_->prompts.directoryChooser = [&](QWidget*, const QString&, const QString& start) {
            starts << start;
            // This folder does not exist, so both commands end right after the choice and no
            // import dialog needs an answer. Its parent is remembered all the same.
            return PathIn("archivy/chybi");
        };
        window->Commands().addData->trigger();
        window->Commands().addData->trigger();
        QCOMPARE(starts, (QStringList{QString(), PathIn("archivy")}));
    }

    // The kind chosen last is offered first the next time, also after a restart, unless the
    // input tells its own kind or reads otherwise (a folder for a kind that reads a file).
    void theKindChosenLastIsOfferedNext() {
        // The three inputs differ in what they tell: this text matches no kind, the mbox names its
        // own kind, and the empty folder tells none but rules out the kinds that read a file.
        Write(PathIn("poznamky.txt"), "Jen text, zadna posta.\n");
        Write(PathIn("list.mbox"), Mbox());
        fs::create_directories(PathFromQt(PathIn("slozka")));
        const std::string db = fixture_->DatabaseWith({{"Stary", "Text\r\n"}});
        std::vector<import::InputKind> offered;
        std::optional<import::InputKind> answer = import::InputKind::Mbox;
        fixture_->prompts.kindChooser = [&](KindDialog& dialog) {
            // The preselected kind is noted before the answer is given, so the list holds what the
            // program offered and not what the test chose.
            offered.push_back(dialog.Kind());
            return answer;
        };
        // The input is cancelled each time. The kind is remembered nevertheless, as it is stored
        // once the kind dialog has been answered.
        fixture_->prompts.fileChooser = [](QWidget*, const FileRequest&) { return QString(); };
        {
            auto window = fixture_->NewWindow(db);
            window->Commands().addData->trigger();
            QCOMPARE(settings::IniFile(fixture_->SettingsFile())
                         .ReadString("Settings", "ImportKind", ""),
                     std::string("mbox"));
            window->close();
        }
        // A second window over the same database and settings file stands for the restart; the
        // kind can reach it through the settings file alone.
        auto window = fixture_->NewWindow(db);
        // From here the dialog is cancelled, so the following offers are recorded without changing
        // the remembered kind.
        answer = std::nullopt;
        window->Commands().addData->trigger();
        ImportCommand* command = window->findChild<ImportCommand*>();
        for (const char* input : {"poznamky.txt", "list.mbox", "slozka"})
            command->ImportInput(PathFromQt(PathIn(input)));
        using import::InputKind;
        // In order: the default on first use, the remembered Mbox after the restart, Mbox for the
        // text that tells nothing, Mbox by content for list.mbox, and the default for the folder,
        // since the remembered Mbox reads a file.
        QCOMPARE(offered,
                 (std::vector<InputKind>{InputKind::MailboxFile, InputKind::Mbox, InputKind::Mbox,
                                         InputKind::Mbox, InputKind::MailboxFile}));

        // The kind the dialog offers by itself is no key of the file.
        answer = InputKind::MailboxFile;
        window->Commands().addData->trigger();
        // The default differs from the empty one used above, so getting it back proves that the
        // key is gone and not merely empty.
        QCOMPARE(settings::IniFile(fixture_->SettingsFile())
                     .ReadString("Settings", "ImportKind", "none"),
                 std::string("none"));
    }

    void importsAMailboxFileAndReportsItInTheJournal() {
        // The third message differs from the second in its text alone and is still counted as
        // already stored, so the text has no part in recognising a duplicate. The "Re: " of the
        // first is dropped from the stored subject.
        Write(PathIn("posta/mbox.txt"),
              Mail("Re: Prvni") + Mail("Druhy") + Mail("Druhy", "Jiny text\n"));
        auto window = WindowWith({"Stary"});
        Answer(import::InputKind::MailboxFile, PathIn("posta/mbox.txt"));
        const size_t journalBefore = window->Model().Session().Side().journal.size();

        AddFileAnswer answer([this](ImportProgressDialog& dialog) {
            // The full path is in the tooltip; of the label itself only the end is checked, so it
            // may show a shortened path.
            QCOMPARE(dialog.FileLabel()->toolTip(), PathIn("posta/mbox.txt"));
            QVERIFY(dialog.FileLabel()->text().endsWith("mbox.txt"));
            QCOMPARE(dialog.LineCaption()->text(), Cz("Řádek:"));
            // The running import has replaced the starting caption, which ends in a colon.
            QCOMPARE(dialog.MailCaption()->text(), Cz("Zpráva"));
            // Fewer than 51 ticks: the counters were never updated.
            QCOMPARE(dialog.LineValue()->text(), QString("0"));
            QCOMPARE(dialog.MailValue()->text(), QString("0"));
            QVERIFY(dialog.Bar()->isVisible());
            QCOMPARE(dialog.Bar()->value(), 100);
            QVERIFY(!dialog.Animation()->Running());
            // The message stored before is told apart from those stored now.
            QVERIFY(dialog.ResultLabel()->isVisible());
            QCOMPARE(dialog.ResultLabel()->text(),
                     Cz("Zpracováno zpráv: 3, uloženo nových: 2, přeskočeno již uložených: 1"));
            // Typed before OK is pressed, because OK is what writes the report and takes the
            // comment into it.
            dialog.Comment()->insert(Cz("Březnová pošta"));
            PressOk(dialog);
        });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        QVERIFY(fixture_->messages.isEmpty());
        QCOMPARE(fileRequests_.size(), size_t(1));
        QCOMPARE(fileRequests_[0].filter,
                 Cz("Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*"));
        QCOMPARE(fileRequests_[0].save, false);

        QCOMPARE(Subjects(*window), (QStringList{"Stary", "Prvni", "Druhy"}));
        // One message stored before and two new ones make three.
        QCOMPARE(StatusPanelOf(*window, 3)->text(), QString("3"));
        const auto& journal = window->Model().Session().Side().journal;
        // A report is twelve journal lines, the empty one that ends it included. The other tests
        // count on the same number.
        QCOMPARE(journal.size(), journalBefore + 12);
        QCOMPARE(JournalValue(journal, "Soubor"), PathIn("posta/mbox.txt"));
        QCOMPARE(JournalValue(journal, "Prispevku pred"), QString("1"));
        QCOMPARE(JournalValue(journal, "Prispevku po"), QString("3"));
        QCOMPARE(JournalValue(journal, "Pridano prispevku"), QString("2"));
        // Three messages of six lines each; the lines of the skipped duplicate count too.
        QCOMPARE(JournalValue(journal, "Zpracovanych radku"), QString("18"));
        QCOMPARE(JournalValue(journal, "Posledni prispevek pred"),
                 QString("ID: 1 (Stary [Autor])"));
        // Id, subject and author of the last message. The skipped duplicate has used up no id, so
        // the second new message has number 3.
        QCOMPARE(JournalValue(journal, "Posledni prispevek po"), QString("ID: 3 (Druhy [Petr])"));
        QCOMPARE(JournalValue(journal, "Komentar"), Cz("Březnová pošta"));
        QCOMPARE(journal.back(), std::string());

        // The next choice starts where the file was found.
        AddFileAnswer again([](ImportProgressDialog& dialog) { dialog.reject(); });
        window->Commands().addData->trigger();
        QCOMPARE(fileRequests_.back().directory, PathIn("posta"));
        QCOMPARE(Subjects(*window).size(), 3);
    }

    void closeBoxWritesNoReport() {
        Write(PathIn("mbox.txt"), Mail("Prvni"));
        auto window = WindowWith({});
        Answer(import::InputKind::MailboxFile, PathIn("mbox.txt"));
        const auto journal = window->Model().Session().Side().journal;

        // The run has already ended here, so closing the dialog cannot undo it: the message stays
        // stored and just the report is left out.
        AddFileAnswer answer([](ImportProgressDialog& dialog) { dialog.close(); });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        QCOMPARE(window->Model().Session().Side().journal, journal);
        QCOMPARE(Subjects(*window), QStringList{"Prvni"});
    }

    // The window and the command-line tool import the same input into the same database: the
    // closing line and the report's figures are the same.
    void theWindowAndTheCommandLineToolTellTheSame() {
        Write(PathIn("mbox.txt"), Mail("Prvni") + Mail("Druhy") + Mail("Druhy"));
        const std::string database = fixture_->DatabaseWith({{"Stary", "Text\n"}});
        const std::string cliDatabase = fixture_->PathOf("cli/konf.db");
        fs::create_directories(fs::path(cliDatabase).parent_path());
        // Copied before the window opens or changes the original, so both programs start from the
        // same single message.
        fs::copy_file(database, cliDatabase);
        auto window = fixture_->NewWindow(database);
        Answer(import::InputKind::MailboxFile, PathIn("mbox.txt"));

        QString shownSummary;
        AddFileAnswer answer([&shownSummary](ImportProgressDialog& dialog) {
            // Read before OK, since the dialog's labels cannot be relied on once the command has
            // returned.
            shownSummary = dialog.ResultLabel()->text();
            PressOk(dialog);
        });
        window->Commands().addData->trigger();
        QVERIFY(answer.shown);

        // The tool is pointed at another settings file than the window's, and --mailbox-file names
        // the kind that the window gets from the kind dialog.
        const std::string printed = CliOutput(
            "import " + Quoted(cliDatabase) + " " + Quoted(PathFromQt(PathIn("mbox.txt"))) +
            " --mailbox-file --settings " + Quoted(fixture_->PathOf("none.ini")));
        // The tool ends its closing line with a newline, which the label does not have. Equality
        // also shows that nothing else went to standard output.
        QCOMPARE(shownSummary + "\n", QString::fromStdString(printed));
        QCOMPARE(shownSummary,
                 Cz("Zpracováno zpráv: 3, uloženo nových: 2, přeskočeno již uložených: 1"));

        const auto& journal = window->Model().Session().Side().journal;
        const std::vector<std::string> cliJournal = Lines(CliOutput("info " + Quoted(cliDatabase)));
        for (const char* label :
             {"Soubor", "Prispevku pred", "Prispevku po", "Pridano prispevku", "Zpracovanych radku",
              "Posledni prispevek pred", "Posledni prispevek po"})
            QCOMPARE(JournalValue(cliJournal, label), JournalValue(journal, label));
        QCOMPARE(JournalValue(journal, "Pridano prispevku"), QString("2"));
    }

    // The messages are in; the table is taken away before OK writes the report: the box tells
    // it in the program's words, and the journal is left as it was.
    void aReportThatCannotBeMadeIsToldInCzech() {
        Write(PathIn("mbox.txt"), Mail("Prvni"));
        auto window = WindowWith({"Stary"});
        Answer(import::InputKind::MailboxFile, PathIn("mbox.txt"));
        const auto journal = window->Model().Session().Side().journal;

        AddFileAnswer answer([this](ImportProgressDialog& dialog) {
            // A second connection to the same file changes the database behind the window's back
            // while the dialog waits for OK.
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(fixture_->PathOf("konf.db").c_str(), &other), SQLITE_OK);
            QCOMPARE(sqlite3_exec(other, "ALTER TABLE messages RENAME TO jinam", nullptr, nullptr,
                                  nullptr),
                     SQLITE_OK);
            // Closed before OK is pressed, so this connection holds no lock and the missing table
            // is the sole reason for the failure.
            sqlite3_close(other);
            PressOk(dialog);
        });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        // The first line is the program's own sentence, the second SQLite's error text passed on
        // as it came. The list is searched for a whole entry, so the wording must match exactly.
        QVERIFY2(fixture_->messages.contains(
                     Cz("Záznam o importu nelze sestavit: databázi se nepodařilo přečíst.\n"
                        "no such table: messages")),
                 qPrintable(fixture_->messages.join("|")));
        QCOMPARE(window->Model().Session().Side().journal, journal);
    }

    // Both ways stop the run alike and differ in what follows: after Stop the dialog waits for OK
    // and a report is written, while the close box ends the dialog without one.
    void stopEndsTheRunBeforeTheNextMessage_data() {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("Stop") << false;
        QTest::newRow("close box") << true;
    }

    void stopEndsTheRunBeforeTheNextMessage() {
        QFETCH(bool, byCloseBox);
        std::string mailbox;
        // Enough messages that plenty are left when the run is stopped at the first one.
        for (int message = 1; message <= 400; ++message)
            mailbox += Mail("Zprava " + std::to_string(message));
        Write(PathIn("mbox.txt"), mailbox);
        auto window = WindowWith({});
        Answer(import::InputKind::MailboxFile, PathIn("mbox.txt"));
        const size_t journalBefore = window->Model().Session().Side().journal.size();

        // The run waits at the first update that shows a message until the test has acted on
        // it, so Stop comes exactly after that message.
        QSemaphore looked;
        bool held = false;
        // This is called on the thread doing the import; blocking it leaves the window's thread
        // free to run the timer that presses Stop.
        WatchedWork holdAtTheFirstMessage("importProgress", [&looked, &held](const WorkReport& at) {
            // Reports with nothing done pass without touching held. The first one with a message
            // sets it and waits; later ones find it set and pass, since nobody would release them
            // again.
            if (at.done == 0 || std::exchange(held, true)) return false;
            looked.acquire();
            return false;
        });
        window->ObserveWork(&holdAtTheFirstMessage);
        QString shownAtStop;
        bool ended = false;
        AddFileAnswer answer(
            [&](ImportProgressDialog& dialog) {
                // Reached for Stop alone: after the close box the dialog goes away by itself when
                // the run ends, so the answer no longer finds it.
                ended = true;
                QCOMPARE(dialog.Result()->exit, import::ImportExit::Stopped);
                if (!byCloseBox) PressOk(dialog);
            },
            [&](ImportProgressDialog& dialog) {
                // Called on each pass of the event loop, so it acts once, when the counter first
                // shows a message. A non-empty shownAtStop marks that this has happened.
                if (!shownAtStop.isEmpty() || dialog.MailValue()->text() == "0") return;
                shownAtStop = dialog.MailValue()->text();
                if (byCloseBox) {
                    // The stop is requested first and the run released after it. In the other
                    // order the import could go on to further messages before it learned of the
                    // request.
                    dialog.close();
                    looked.release();
                    // Closing during a run is just a request: the dialog stays until the import
                    // has ended.
                    QVERIFY(dialog.isVisible());
                    return;
                }
                QTest::mouseClick(dialog.StopButton(), Qt::LeftButton);
                looked.release();
                // The button already says OK but waits for the message in progress.
                QCOMPARE(dialog.StopButton()->text(), Cz("&OK"));
                QVERIFY(!dialog.StopButton()->isEnabled());
            });
        window->Commands().addData->trigger();
        // The observer is a local object, so the window must let go of it before the function
        // returns.
        window->ObserveWork(nullptr);

        QCOMPARE(ended, !byCloseBox);
        // The message being read when Stop came was finished and stored; no other was begun.
        QVERIFY(!shownAtStop.isEmpty());
        // With 1 on the counter at Stop there must be exactly one row. More would mean that
        // another message was begun, fewer that the current one was dropped.
        QCOMPARE(Subjects(*window).size(), shownAtStop.toInt());
        QVERIFY(shownAtStop.toInt() < 400);
        QCOMPARE(window->Model().Session().Side().journal.size(),
                 journalBefore + (byCloseBox ? 0 : 12));
    }

    // The stored column shows that messages completed before the failure are kept, not rolled
    // back.
    void failuresAreShownAndTheRunWaitsForOk_data() {
        QTest::addColumn<QString>("input");  // "archiv" is read as a web archive
        QTest::addColumn<bool>("insertRefused");
        QTest::addColumn<int>("kind");  // of the message box
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("stored");
        QTest::newRow("only empty lines") << "mbox.txt" << false << int(MessageKind::Error)
                                          << Cz("Neočekávaný konec souboru (3)") << 0;
        // The number in brackets matches the lines of the file: six of the whole message, an empty
        // one and the lone header make 8, as the three empty lines above make 3.
        QTest::newRow("header at the end") << "konec.txt" << false << int(MessageKind::Error)
                                           << Cz("Neočekávaný konec souboru (8)") << 1;
        // The last line of the message is the text raised by the trigger the test puts into the
        // database. This box is of the plain kind, unlike the others.
        QTest::newRow("insert refused")
            << "dobry.txt" << true << int(MessageKind::Plain)
            << Cz("Chyba pči vkládání záznamu do databáze:\nrefused") << 0;
        QTest::newRow("page without body") << "archiv" << false << int(MessageKind::Error)
                                           << Cz("Neočekávaný konec souboru!") << 1;
    }

    void failuresAreShownAndTheRunWaitsForOk() {
        QFETCH(QString, input);
        QFETCH(bool, insertRefused);
        QFETCH(int, kind);
        QFETCH(QString, message);
        QFETCH(int, stored);
        // The inputs of all rows are written each time; the row picks one of them by name.
        Write(PathIn("mbox.txt"), "\n\n\n");
        Write(PathIn("konec.txt"), Mail("Prvni") + "\nFrom: Petr\n");
        Write(PathIn("dobry.txt"), Mail("Prvni"));
        Write(PathIn("archiv/JAN/01/dlfaaaaa.htm"), Page("Prvni"));
        // A title but no body. It sorts after the good page in the same directory, and that page
        // is stored before this one fails.
        Write(PathIn("archiv/JAN/01/dlfaaaab.htm"), "<title>Bez tela</title>\n");
        const std::string database = fixture_->DatabaseWith({});
        // The trigger is made before the window opens the database, on a connection that is closed
        // at the end of this block. It lets the table be read and refuses each insert.
        if (insertRefused) {
            store::Connection db = store::Connection::Open(database, SQLITE_OPEN_READWRITE);
            db.Execute(
                "CREATE TRIGGER refuse BEFORE INSERT ON messages "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        auto window = fixture_->NewWindow(database);
        const bool archive = input == "archiv";
        Answer(archive ? import::InputKind::WebArchive : import::InputKind::MailboxFile,
               PathIn(input));
        const size_t journalBefore = window->Model().Session().Side().journal.size();

        AddFileAnswer answer([&](ImportProgressDialog& dialog) {
            // By the time the dialog has a result, the box has been shown and answered, once and
            // with this text alone.
            QCOMPARE(fixture_->messages, QStringList{message});
            QCOMPARE(int(fixture_->kinds.at(0)), kind);
            QCOMPARE(dialog.Result()->exit, import::ImportExit::Failed);
            QVERIFY(dialog.isVisible());
            PressOk(dialog);
        });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        QCOMPARE(Subjects(*window).size(), stored);
        const auto& journal = window->Model().Session().Side().journal;
        // A failed run gets a full report as well, and its count covers what was stored before the
        // failure.
        QCOMPARE(journal.size(), journalBefore + 12);
        QCOMPARE(JournalValue(journal, "Pridano prispevku"), QString::number(stored));
    }

    // An input of another kind than the one chosen is told, naming what was expected, and
    // nothing of it is imported.
    void anInputOfAnotherKindIsToldAndNothingImported_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("mail client's text as mbox")
            << int(import::InputKind::Mbox) << "export.txt"
            << Cz("Soubor není poštovní schránka mbox: nezačíná řádkem „From “.");
        QTest::newRow("web archive without pages")
            << int(import::InputKind::WebArchive) << "prazdny"
            << Cz("V adresáři není žádná stránka webového archivu.");
        QTest::newRow("pipermail tree as web archive")
            << int(import::InputKind::WebArchive) << "pipermail"
            << Cz("Adresář obsahuje webový archiv jiného druhu (pipermail, hypermail nebo "
                  "MHonArc). Stránky archivu hypermail nebo MHonArc importujte jako stránky "
                  "zpráv; z archivu pipermail stáhněte měsíční soubory mbox (.txt.gz)");
        QTest::newRow("Maildir without cur and new")
            << int(import::InputKind::Maildir) << "prazdny"
            << Cz("Adresář není složka Maildir: chybí v něm podadresáře cur a new.");
    }

    void anInputOfAnotherKindIsToldAndNothingImported() {
        QFETCH(int, kind);
        QFETCH(QString, input);
        QFETCH(QString, message);
        // Many messages of which only a few lines begin with "From ": read as mbox, they used
        // to become a handful of odd messages.
        std::string exported;
        // Every header here begins with "From:", so the file does not open with the "From " line
        // an mbox needs.
        for (int n = 0; n < 20; ++n) exported += Mail("Zprava " + std::to_string(n));
        exported += "From the list archive\n";
        Write(PathIn("export.txt"), exported);
        // Serves two rows: as a web archive it has no pages, as a Maildir it has neither cur nor
        // new.
        QVERIFY(QDir().mkpath(PathIn("prazdny")));
        // Together with the compressed month file beside it, this has the layout pipermail leaves
        // on a web server.
        Write(PathIn("pipermail/2003-March/thread.html"), "<html></html>\n");
        WriteGzip(PathIn("pipermail/2003-March.txt.gz"), Mbox());
        auto window = WindowWith({"Stary"});
        Answer(import::InputKind(kind), PathIn(input));

        AddFileAnswer answer([&](ImportProgressDialog& dialog) {
            QCOMPARE(fixture_->messages.size(), 1);
            // Just the beginning is compared, because the message goes on to name the input, which
            // the next check looks for.
            QVERIFY2(fixture_->messages.first().startsWith(message),
                     qPrintable(fixture_->messages.first()));
            QVERIFY(fixture_->messages.first().contains(PathIn(input)));
            QCOMPARE(dialog.Result()->exit, import::ImportExit::Failed);
            PressOk(dialog);
        });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        QCOMPARE(Subjects(*window), QStringList{"Stary"});
    }

    // The middle row is the telling one: after Yes the messages are imported although their
    // attachments cannot be saved.
    void unusableAttachmentDirectoryIsAskedAbout_data() {
        QTest::addColumn<QString>("attachDir");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<bool>("attachmentWritten");
        QTest::newRow("usable: no question") << "prilohy" << true << true << true;
        QTest::newRow("unusable, Yes") << "chybi" << true << true << false;
        QTest::newRow("unusable, No") << "chybi" << false << false << false;
    }

    void unusableAttachmentDirectoryIsAskedAbout() {
        QFETCH(QString, attachDir);
        QFETCH(bool, yes);
        QFETCH(bool, imported);
        QFETCH(bool, attachmentWritten);
        // Looked up relative to this test's source, so the test does not depend on the directory
        // it is run from.
        QFile fixture(QFINDTESTDATA("../core/import/fixtures/multipart-with-attachment.txt"));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        Write(PathIn("mbox.txt"), fixture.readAll().toStdString());
        fs::create_directories(PathFromQt(PathIn("prilohy")));
        auto window = WindowWith({});
        // Changed in the open window, so the next command has to read the rules from the window's
        // current settings.
        window->Settings().importRules.saveAttach = true;
        window->Settings().importRules.attachDir = PathFromQt(PathIn(attachDir));
        Answer(import::InputKind::MailboxFile, PathIn("mbox.txt"));
        QStringList questions;
        // Replaces the fixture's own answer to message boxes. Confirmations are collected, while
        // any other box is answered alike but not recorded.
        fixture_->prompts.messageBox = [&](MessageKind kind, const QString&, const QString& text) {
            if (kind == MessageKind::Confirmation) questions << text;
            return yes;
        };

        AddFileAnswer answer([](ImportProgressDialog& dialog) { PressOk(dialog); });
        window->Commands().addData->trigger();

        const bool asked = attachDir == "chybi";
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QCOMPARE(questions[0],
                     Cz("Název adresáře, kam se mají přílohy ukládat je neplatný.\nAdresář: ") +
                         PathIn("chybi") +
                         Cz("\nPřílohy se proto nebudou ukládat.\n\nPokračovat s tímto "
                            "nastavením?"));
        // After No the command ends before the import dialog appears, so nothing is read at all.
        QCOMPARE(answer.shown, imported);
        QCOMPARE(Subjects(*window).size(), imported ? 2 : 0);
        QCOMPARE(QFileInfo::exists(PathIn("prilohy/faktura.pdf")), attachmentWritten);
        // A missing attachment directory is not created, whichever way the question is answered.
        QVERIFY(!QFileInfo::exists(PathIn("chybi")));
        if (imported) {
            window->Model().First();
            // The note stands in the text even when the attachment was not saved, since this check
            // also runs for the row answered with Yes.
            QVERIFY(ToQt(window->Model().Current().mail, window->Model().Texts())
                        .startsWith(Cz("[Příloha v souboru: faktura.pdf]")));
        }
        // The setting itself stays as it was.
        QCOMPARE(PathToQt(window->Settings().importRules.attachDir), PathIn(attachDir));
    }

    void importsAWebArchiveThroughTheKindDialog() {
        // The pages lie in month and day directories, and the same file name occurs in two of
        // them. The expected order follows the directories first, then the file names.
        Write(PathIn("archiv/JAN/01/dlfaaaaa.htm"), Page("Prvni"));
        Write(PathIn("archiv/JAN/01/dlfaaaab.htm"), Page("Re: Druhy"));
        Write(PathIn("archiv/MAR/07/dlfaaaaa.htm"), Page("Treti"));
        auto window = WindowWith({});
        // Without a chooser the real kind dialog opens and is operated by the mouse, so its items
        // and buttons are tested too.
        fixture_->prompts.kindChooser = nullptr;
        fixture_->prompts.directoryChooser = [this](QWidget*, const QString&,
                                                    const QString& start) {
            return start.isEmpty() ? PathIn("archiv") : QString();
        };
        // Registered before the trigger, because the dialog blocks the command until it is
        // answered.
        WhenShown<KindDialog>([](KindDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), Cz("Výběr druhu vstupních dat"));
            QVERIFY(dialog.KindItem(0)->isChecked());
            QTest::mouseClick(dialog.KindItem(1), Qt::LeftButton);
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });

        AddFileAnswer answer([](ImportProgressDialog& dialog) {
            // A web archive shows the date it has reached instead of a line number, and has no
            // progress bar.
            QCOMPARE(dialog.LineCaption()->text(), Cz("Datum:"));
            QVERIFY(dialog.Bar()->isHidden());
            QCOMPARE(dialog.Result()->exit, import::ImportExit::Regular);
            PressOk(dialog);
        });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        QCOMPARE(Subjects(*window), (QStringList{"Prvni", "Druhy", "Treti"}));
        // A directory is reported with a slash at its end, though it was chosen without one.
        QCOMPARE(JournalValue(window->Model().Session().Side().journal, "Soubor"),
                 PathIn("archiv") + "/");

        // The kind dialog offers the kind chosen last time; cancelling ends the command.
        bool offeredArchive = false;
        WhenShown<KindDialog>([&](KindDialog& dialog) {
            offeredArchive = dialog.KindItem(1)->isChecked();
            QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
        });
        window->Commands().addData->trigger();
        QVERIFY(offeredArchive);
    }

    void importsMboxAndMaildirThroughTheKindDialog_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("input");
        QTest::newRow("gzip'd mbox") << 2 << "2003-March.txt.gz";
        QTest::newRow("Maildir") << 3 << "posta";
    }

    void importsMboxAndMaildirThroughTheKindDialog() {
        QFETCH(int, item);
        QFETCH(QString, input);
        WriteGzip(PathIn("2003-March.txt.gz"), Mbox());
        WriteMaildir(PathIn("posta"));
        auto window = WindowWith({});
        Answer(std::nullopt, PathIn(input));
        // Has to follow Answer, which installed a kind chooser. The two input choosers it set stay
        // in force.
        fixture_->prompts.kindChooser = nullptr;
        WhenShown<KindDialog>([item](KindDialog& dialog) {
            QCOMPARE(dialog.KindItem(2)->text(),
                     Cz("Poštovní schránka mbox (také komprimovaná .gz)"));
            QCOMPARE(dialog.KindItem(3)->text(), Cz("Adresář Maildir"));
            // A radio button takes clicks on its circle and caption only.
            QRadioButton* choice = dialog.KindItem(item);
            QTest::mouseClick(choice, Qt::LeftButton, {}, QPoint(6, choice->height() / 2));
            QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
        });

        AddFileAnswer answer([](ImportProgressDialog& dialog) {
            QCOMPARE(dialog.LineCaption()->text(), Cz("Řádek:"));
            QVERIFY(dialog.Bar()->isVisible());
            // The bar also fills up for a Maildir, unlike the web archive, where it is hidden.
            QCOMPARE(dialog.Bar()->value(), 100);
            QCOMPARE(dialog.Result()->exit, import::ImportExit::Regular);
            PressOk(dialog);
        });
        window->Commands().addData->trigger();

        QVERIFY(answer.shown);
        QCOMPARE(Subjects(*window), (QStringList{"Prvni", "Druhy"}));
        // One chooser is asked and the other left alone, according to whether the kind reads a
        // file or a directory.
        QCOMPARE(fileRequests_.size(), size_t(item == 2 ? 1 : 0));
        if (item == 2) QVERIFY(fileRequests_[0].filter.contains("*.gz"));
        QCOMPARE(directoryRequests_, item == 3 ? 1 : 0);
    }

    void droppedInputsOfferTheirKind_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("recognised");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QStringList>("subjects");
        QTest::addColumn<bool>("mismatch");
        const QStringList both{"Stary", "Prvni", "Druhy"};
        QTest::newRow("mbox") << "list.mbox" << 2 << 2 << both << false;
        QTest::newRow("gzip'd mbox") << "list.txt.gz" << 2 << 2 << both << false;
        QTest::newRow("Maildir") << "posta" << 3 << 3 << both << false;
        QTest::newRow("mail client's file")
            << "export.txt" << 0 << 0 << QStringList{"Stary", "Treti"} << false;
        // A Maildir is dropped and the user insists on mbox, a kind that reads a file. The input
        // is refused with a message and no import dialog opens.
        QTest::newRow("kind that does not fit")
            << "posta" << 3 << 2 << QStringList{"Stary"} << true;
    }

    void droppedInputsOfferTheirKind() {
        QFETCH(QString, input);
        QFETCH(int, recognised);
        QFETCH(int, chosen);
        QFETCH(QStringList, subjects);
        QFETCH(bool, mismatch);
        Write(PathIn("list.mbox"), Mbox());
        WriteGzip(PathIn("list.txt.gz"), Mbox());
        WriteMaildir(PathIn("posta"));
        Write(PathIn("export.txt"), Mail("Treti"));
        auto window = WindowWith({"Stary"});
        // Left empty until the chooser has been called, which is how the wait below knows that the
        // kind dialog was reached.
        std::optional<import::InputKind> offered;
        fixture_->prompts.kindChooser = [&offered, chosen](KindDialog& dialog) {
            offered = dialog.Kind();
            return std::optional(import::InputKind(chosen));
        };
        QStringList errors;
        fixture_->prompts.messageBox = [&errors](MessageKind, const QString&, const QString& text) {
            errors << text;
            return true;
        };

        AddFileAnswer answer([](ImportProgressDialog& dialog) { PressOk(dialog); });
        QVERIFY(DropOnto(*window, PathIn(input)));
        // The drop is accepted first and the question comes from a later pass of the event loop,
        // so the test has to wait while events are handled.
        QTRY_VERIFY(offered.has_value());
        QCOMPARE(*offered, import::InputKind(recognised));
        QTRY_COMPARE(Subjects(*window), subjects);
        QCOMPARE(answer.shown, !mismatch);
        QCOMPARE(errors.size(), mismatch ? 1 : 0);
        if (mismatch) QVERIFY(errors[0].contains(PathIn(input)));
    }

    // "Přidat data" asks for the kind before the input, to know whether to choose a file or a
    // directory; once chosen, an input whose content tells another kind that reads the same is
    // offered in the dialog again under that kind (-1: the dialog is not asked again).
    void chosenInputsOfferTheirKind_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<int>("offered");
        QTest::addColumn<QStringList>("subjects");
        const QStringList both{"Stary", "Prvni", "Druhy"};
        QTest::newRow("mbox chosen as the mail client's file") << "list.mbox" << 0 << 2 << both;
        QTest::newRow("gzip'd mbox chosen as the mail client's file")
            << "list.txt.gz" << 0 << 2 << both;
        QTest::newRow("mail client's file chosen as mbox")
            << "export.txt" << 2 << 0 << QStringList{"Stary", "Treti"};
        QTest::newRow("Maildir chosen as a web archive") << "posta" << 1 << 3 << both;
        QTest::newRow("kind and content agree") << "list.mbox" << 2 << -1 << both;
        // An empty folder matches no kind, so the choice stands without a second question; the
        // import then finds nothing to store.
        QTest::newRow("directory no kind claims") << "prazdny" << 1 << -1 << QStringList{"Stary"};
    }

    void chosenInputsOfferTheirKind() {
        QFETCH(QString, input);
        QFETCH(int, chosen);
        QFETCH(int, offered);
        QFETCH(QStringList, subjects);
        Write(PathIn("list.mbox"), Mbox());
        WriteGzip(PathIn("list.txt.gz"), Mbox());
        WriteMaildir(PathIn("posta"));
        Write(PathIn("export.txt"), Mail("Treti"));
        QVERIFY(QDir().mkpath(PathIn("prazdny")));
        auto window = WindowWith({"Stary"});
        Answer(std::nullopt, PathIn(input));
        QList<int> offers;
        fixture_->prompts.kindChooser = [&offers, chosen](KindDialog& dialog) {
            // The first entry is the offer made before any input is known; only the second
            // reflects the content of the input.
            offers << int(dialog.Kind());
            // The first answer is the kind chosen; the second takes the kind offered.
            return std::optional(offers.size() == 1 ? import::InputKind(chosen) : dialog.Kind());
        };

        AddFileAnswer answer([](ImportProgressDialog& dialog) { PressOk(dialog); });
        window->Commands().addData->trigger();

        QCOMPARE(offers.size(), offered < 0 ? 1 : 2);
        if (offered >= 0) QCOMPARE(offers[1], offered);
        QCOMPARE(Subjects(*window), subjects);
    }

    void droppedDatabaseOpensAndOtherDragsAreRefused() {
        // Needs a name of its own, as the window's database already takes the default one in the
        // same directory.
        const std::string other = fixture_->DatabaseWith({{"Jiny", "Text\r\n"}}, "jina.db");
        auto window = WindowWith({"Stary"});
        bool kindAsked = false;
        fixture_->prompts.kindChooser = [&kindAsked](KindDialog&) {
            kindAsked = true;
            return std::optional<import::InputKind>();
        };
        QVERIFY(DropOnto(*window, PathToQt(other)));
        QTRY_COMPARE(Subjects(*window), QStringList{"Jiny"});
        QVERIFY(!kindAsked);

        // The text looks like a mail header but names no file, so the window must refuse it when
        // the drag enters.
        QMimeData text;
        text.setText("From: Jan");
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(!enter.isAccepted());
    }

    // With no database open, a save-style chooser proposes one named after the input in the
    // folder of the last database: an existing database chosen takes the data, a new name is
    // created for them, and a cancel is told in the status bar.
    void mboxGivenToTheProgramAsksForTheDatabase_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("opened");  // empty: none
        QTest::addColumn<QStringList>("subjects");
        QTest::newRow("an existing database")
            << "konf.db"
            << "konf.db" << QStringList{"Stary", "Prvni", "Druhy"};
        QTest::newRow("a new one") << "data/list.db"
                                   << "data/list.db" << QStringList{"Prvni", "Druhy"};
        QTest::newRow("a new one without the extension")
            << "data/novy"
            << "data/novy.db" << QStringList{"Prvni", "Druhy"};
        // After a cancel no database is open, so the grid has no rows either.
        QTest::newRow("cancelled") << ""
                                   << "" << QStringList{};
    }

    void mboxGivenToTheProgramAsksForTheDatabase() {
        QFETCH(QString, chosen);
        QFETCH(QString, opened);
        QFETCH(QStringList, subjects);
        Write(PathIn("list.mbox"), Mbox());
        // Made on disk but not opened by a window, so the program starts with no database of its
        // own to import into.
        fixture_->DatabaseWith({{"Stary", "Text\r\n"}});
        QVERIFY(QDir(fixture_->dir.path()).mkdir("data"));
        // Written before the window is made, since the proposal appears while the window is still
        // opening its input.
        settings::WritePath(fixture_->SettingsFile(), "DataPath", PathFromQt(PathIn("data")));
        Answer(import::InputKind::Mbox, chosen.isEmpty() ? QString() : PathIn(chosen));

        // Created ahead of the window here, because the whole import runs inside NewWindow.
        AddFileAnswer answer([](ImportProgressDialog& dialog) { PressOk(dialog); });
        auto window = fixture_->NewWindow(PathFromQt(PathIn("list.mbox")));

        QCOMPARE(answer.shown, !opened.isEmpty());
        // The single question is the one for the database; the input is already known and must not
        // be asked for.
        QCOMPARE(fileRequests_.size(), size_t(1));
        QCOMPARE(fileRequests_[0].caption, Cz("Do které databáze načíst data?"));
        QVERIFY(fileRequests_[0].save);
        // The remembered folder joined with the input's base name: list.mbox becomes list.db in
        // data.
        QCOMPARE(fileRequests_[0].directory, PathIn("data/list.db"));
        QVERIFY(fixture_->messages.isEmpty());
        QCOMPARE(Subjects(*window), subjects);
        if (opened.isEmpty()) {
            QVERIFY(!window->Model().IsOpen());
            QCOMPARE(StatusPanelOf(*window, 1)->text(),
                     Cz("Data nebyla načtena: nebyla zvolena databáze."));
            return;
        }
        QCOMPARE(PathToQt(window->Model().Session().DatabasePath()), PathIn(opened));
        // The folder of the database just opened replaces the one set above: choosing konf.db
        // moves it from data to the test directory.
        QCOMPARE(settings::ReadPath(fixture_->SettingsFile(), "DataPath", "<none>"),
                 PathFromQt(QFileInfo(PathIn(opened)).absolutePath()));
    }

    // The dialog offers the registered kinds in their order, each under its caption, and
    // answers with the kind of the item checked.
    void kindDialogOffersEveryRegisteredKind() {
        KindDialog dialog;
        const QStringList captions = {
            Cz("Data z jednoho souboru (který byl vygenerován poštovním klientem)"),
            Cz("Data ve více souborech (ve formátu archívu na webu)"),
            Cz("Poštovní schránka mbox (také komprimovaná .gz)"), Cz("Adresář Maildir"),
            Cz("Stránky zpráv archivu hypermail nebo MHonArc (adresář)")};
        const std::vector<const import::InputReader*>& readers = import::InputReaders();
        // A newly registered reader fails here until its caption is added to the list above.
        QCOMPARE(readers.size(), size_t(captions.size()));
        for (int index = 0; index < captions.size(); ++index) {
            QCOMPARE(dialog.KindItem(index)->text(), captions[index]);
            // Position and kind are checked both ways: setting the kind must check the item at the
            // reader's index, and that item must give the kind back.
            dialog.SetKind(readers[size_t(index)]->Kind());
            QVERIFY(dialog.KindItem(index)->isChecked());
            QCOMPARE(dialog.Kind(), readers[size_t(index)]->Kind());
        }
        QCOMPARE(InputKindFileFilter("mailbox-file"),
                 Cz("Textové soubory (*.txt)|*.txt|Všechny soubory (*.*)|*.*"));
    }

    void progressDialogStartsWithItsCaptions() {
        // No database is needed, as the dialog is built and read but its import is not started.
        SessionModel session(nullptr);
        settings::ImportRules rules;
        ImportProgressDialog dialog(session, rules, {});
        QCOMPARE(dialog.windowTitle(), Cz("Načítám data..."));
        // The placeholder shown until a run puts the input's name there.
        QCOMPARE(dialog.FileLabel()->text(), QString("lFile"));
        QCOMPARE(dialog.LineCaption()->text(), Cz("Řádek:"));
        QCOMPARE(dialog.LineValue()->text(), QString("0"));
        QCOMPARE(dialog.MailCaption()->text(), Cz("Zpráva:"));
        QCOMPARE(dialog.MailValue()->text(), QString("0"));
        QCOMPARE(dialog.Bar()->value(), 0);
        QCOMPARE(dialog.findChild<QLabel*>("commentCaption")->text(),
                 Cz("Komentář k přidávaným záznamům:"));
        QVERIFY(dialog.Comment()->text().isEmpty());
        QCOMPARE(dialog.StopButton()->text(), QString("Stop"));
        QVERIFY(!dialog.Animation()->Running());
    }
};

QTEST_MAIN(ImportCommandTest)
#include "ImportCommandTest.moc"
