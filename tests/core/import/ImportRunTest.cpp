/*
 * Runs the import on small inputs and checks what it leaves behind: how the run ended, its counts
 * and warnings, attachment files, journal lines and the rows in the database. The fixture makes an
 * empty database before a test and hands it to the run together with the input; Rows() then reads
 * through a connection of its own, so it sees committed work only. Callbacks are the way into a
 * running import: through them a test looks at the database, breaks it, stores into it from
 * another connection or asks for a stop. Tests of the report take a baseline before the run,
 * because the report sets the state before against the state after.
 */
#include "core/import/ImportRun.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "core/import/ImportReport.h"
#include "core/import/ImportTestSupport.h"
#include "core/import/InputRecognition.h"
#include "core/store/OriginalStore.h"
#include "core/store/Sqlite.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;
using testing::Czech;
using testing::FailureOf;
using testing::ReadFile;
using testing::RunRecord;
using testing::StoredRow;
using testing::WriteFile;
using testing::WriteGzipFile;
using RowList = std::vector<StoredRow>;

// Ends in a slash, so a fixture's file name is appended directly.
const std::string kFixtures = std::string(TOLVARO_TEST_SOURCE_DIR) + "/core/import/fixtures/";

// One line of the table in MailboxFiles. The name goes into the output of a failed check,
// lineCount is the run's final count, and rows must match in ID order, not just in content.
struct RunCase {
    const char* name;
    std::string input;
    ImportExit exit;
    std::optional<Failure> failure;
    int64_t lineCount;
    RowList rows;
};

// The rules of the kinds, spelt in code page 1250 as the expected rows are: a database of that
// code page. UnicodeImportTest shows that a database in UTF-8 stores the same characters.
class ImportRunTest : public testing::ImportFixture {
  protected:
    // The format has to be set here and not in a test's body: SetUp, which runs right after the
    // constructor, already creates the database in it.
    ImportRunTest() { format_ = store::kFirstFormatKeepingMailWhole; }
};

// The failure of an input that breaks off, told at the last line read. In the table its number
// therefore equals the case's lineCount.
std::optional<Failure> UnexpectedEnd(int64_t lines) {
    return Failure(FailureCode::UnexpectedEnd, {}, {}, lines);
}

TEST_F(ImportRunTest, MailboxFiles) {
    // Some rules the cases pin down. A field not given again is taken over: the second message has
    // only "Date: 2" and still gets "Dotaz" and "Jan". The text does not tell messages apart:
    // "one" and "two" under the same subject, author and date are stored once, the "Re:" being cut
    // before the comparison. A failed end keeps the messages completed before it. Text after a
    // lone CR is dropped up to the line's end, so "x\rskipped" is stored as "x" and counts as one
    // line.
    const RunCase cases[] = {
        {"an empty file", "", ImportExit::Regular, std::nullopt, 0, {}},
        {"only empty lines", "\n\n\n", ImportExit::Failed, UnexpectedEnd(3), 3, {}},
        {"the last message ends at the end of the file",
         "From: a\nSubject: s\nDate: d\n\nb1\nb2",
         ImportExit::Regular,
         std::nullopt,
         6,
         {{"s", "a", "d", "b1\r\nb2\r\n"}}},
        {"fields are kept from the message before",
         "From: Jan\nSubject: Re: Dotaz\nDate: 1\n\nt1\n-- End --\n\nDate: 2\n\n\nt2\n",
         ImportExit::Regular,
         std::nullopt,
         11,
         {{"Dotaz", "Jan", "1", "t1\r\n"}, {"Dotaz", "Jan", "2", "\r\nt2\r\n"}}},
        {"a title line with an empty line is a message of its own",
         "Archiv konference\n\nFrom: a\nSubject: s\n\nbody\n-- End --\n",
         ImportExit::Regular,
         std::nullopt,
         7,
         {{"None", "None", "None", "From: a\r\nSubject: s\r\n\r\nbody\r\n"}}},
        {"a title line without one is a header line",
         "Archiv\nFrom: a\n\nb\n",
         ImportExit::Regular,
         std::nullopt,
         4,
         {{"None", "a", "None", "b\r\n"}}},
        {"a quoted marker ends the message",
         "From: a\n\nx\n> -- End --\nSubject: s2\n\ny\n",
         ImportExit::Regular,
         std::nullopt,
         7,
         {{"None", "a", "None", "x\r\n"}, {"s2", "a", "None", "y\r\n"}}},
        {"labels are case-sensitive at the start of the line",
         " From: x\nFROM: y\nSubject: s\n\nb\n",
         ImportExit::Regular,
         std::nullopt,
         5,
         {{"s", "None", "None", "b\r\n"}}},
        {"the last label wins",
         "Subject: one\nSubject: two\n\nb\n",
         ImportExit::Regular,
         std::nullopt,
         4,
         {{"two", "None", "None", "b\r\n"}}},
        {"a subject of prefixes only",
         "Subject: Re: Re:\n\nb\n",
         ImportExit::Regular,
         std::nullopt,
         3,
         {{"None", "None", "None", "b\r\n"}}},
        {"an encoded subject loses the prefixes it reveals",
         "Subject: =?ISO-8859-2?Q?Re=3A_Dotaz?=\nFrom: \"=?ISO-8859-2?Q?Jan_Nov=E1k?=\"\n\nb\n",
         ImportExit::Regular,
         std::nullopt,
         4,
         {{"Dotaz", Czech("Jan Novák"), "None", "b\r\n"}}},
        {"a message repeated in one input is stored once",
         "From: a\nSubject: s\n\none\n-- End --\nFrom: a\nSubject: Re: s\n\ntwo\n",
         ImportExit::Regular,
         std::nullopt,
         9,
         {{"s", "a", "None", "one\r\n"}}},
        {"a header ends at the end of the file",
         "From: a\nSubject: s",
         ImportExit::Failed,
         UnexpectedEnd(2),
         2,
         {}},
        {"the header's empty line is the last line",
         "From: a\n\n",
         ImportExit::Failed,
         UnexpectedEnd(2),
         2,
         {}},
        {"text after the last marker without an empty line",
         "From: a\n\nx\n-- End --\ntrailer\n",
         ImportExit::Failed,
         UnexpectedEnd(5),
         5,
         {{"None", "a", "None", "x\r\n"}}},
        {"empty lines after the last marker",
         "From: a\n\nx\n-- End --\n\n\n",
         ImportExit::Failed,
         UnexpectedEnd(6),
         6,
         {{"None", "a", "None", "x\r\n"}}},
        {"Ctrl-Z ends the file",
         std::string("From: a\n\nx\n\x1A"
                     "From: b\n\ny\n"),
         ImportExit::Regular,
         std::nullopt,
         3,
         {{"None", "a", "None", "x\r\n"}}},
        {"CR LF and lone CR line ends",
         "From: a\r\n\r\nx\rskipped\ny\r\n",
         ImportExit::Regular,
         std::nullopt,
         4,
         {{"None", "a", "None", "x\r\ny\r\n"}}},
        {"the header's boundary separates the parts",
         "Subject: m\nContent-Type: multipart/alternative;\n\tboundary=\"SEP_1\"\n\n--SEP_1\n"
         "Content-Type: text/plain\nContent-Transfer-Encoding: quoted-printable\n\nd=EDky=\n"
         "!=0D=0Aa=0Ab\n--SEP_1\nContent-Type: text/html\n\n<p>x</p>\n--SEP_1--\n",
         ImportExit::Regular,
         std::nullopt,
         15,
         {{"m", "None", "None", Czech("díky!\r\na\r\nb\r\n")}}},
        {"the boundary is reset for every message",
         "Subject: m1\nContent-Type: multipart/mixed; boundary=SEP_1\n\n--SEP_1\n\na\n-- End --\n"
         "Subject: m2\n\n--SEP_1\nb\n",
         ImportExit::Regular,
         std::nullopt,
         11,
         {{"m1", "None", "None", "a\r\n"}, {"m2", "None", "None", "--SEP_1\r\nb\r\n"}}},
    };
    for (const RunCase& c : cases) {
        // SetUp has made a database already, and the case before has filled it. Without a new one
        // its rows would stay, and messages with the same fields would be taken for duplicates.
        fs::remove(database_);
        store::MessageStore::Create(database_, format_);
        const RunRecord run = ImportText(c.input);
        EXPECT_EQ(run.result.exit, c.exit) << c.name;
        EXPECT_EQ(run.result.failure, c.failure) << c.name;
        EXPECT_EQ(run.result.final.lineCount, c.lineCount) << c.name;
        // Compared for failed runs too: "trailer" after the last marker fails the run, yet the
        // message "x" before it has to be there.
        EXPECT_EQ(Rows(), c.rows) << c.name;
    }
}

// Changed rules replace the built-in ones and do not add to them: under these, "Date: d" is no
// date header, "Re:" is no prefix and "-- End --" is ordinary text.
TEST_F(ImportRunTest, TheSettingsInForceDecide) {
    rules_.secFrom = "Od:";
    rules_.secSubj = Czech("Věc:");
    rules_.secDate = "";
    // "KONEC" has to match "konec zpravy": a marker is found without regard to case and may have
    // more text after it.
    rules_.endMarkers = {"", "KONEC"};
    // From "Odp: Re: x" only "Odp:" is cut. The "Re:" behind it stays, as it is not in this list.
    rules_.replyPrefixes = {"Odp:"};
    // The literal is split after \xEC because the "c" that follows is a hex digit and would be
    // read as part of the escape. The byte is "ě" in code page 1250, so the label matches secSubj.
    ImportText(
        "Od: Eva\nV\xEC"
        "c: Odp: Re: x\nDate: d\n\na\n-- End --\nkonec zpravy\n");
    EXPECT_EQ(Rows(), (RowList{{"Re: x", "Eva", "None", "a\r\n-- End --\r\n"}}));
}

TEST_F(ImportRunTest, ProgressEvery51TicksAndStopBetweenMessages) {
    // Laid out so that the one update falls inside m2: m1 is complete by then, m2 is half read and
    // m3 not begun. The whole input makes 67 ticks, too few for a second update at 102.
    std::string input = "Subject: m1\n\nshort\n-- End --\nSubject: m2\n\n";
    for (int i = 0; i < 60; ++i) input += "line\n";
    input += "-- End --\nSubject: m3\n\nnever read\n";
    // Neither of the values expected below, so a callback that never ran cannot pass for a count
    // of 0 or 1.
    int32_t rowsAtUpdate = -1;
    commitInterval_ = std::chrono::hours(1);
    ImportText(input, [&](const ImportProgress&) {
        // A second connection sees only what the run has committed; the run's own connection would
        // also see rows of its open transaction.
        rowsAtUpdate = store::MessageStore::Open(database_).CountRecords();
        return false;
    });
    EXPECT_EQ(rowsAtUpdate, 0) << "committed before the interval passed";
    // The first run went through to the end and stored these messages. In the same database the
    // second run would find them as duplicates, and the counts below would not hold.
    fs::remove(database_);
    store::MessageStore::Create(database_, format_);

    commitInterval_ = {};
    const RunRecord run = ImportText(input, [&](const ImportProgress&) {
        rowsAtUpdate = store::MessageStore::Open(database_).CountRecords();
        return true;
    });
    // Ticks: m1 starts (1), its 2 body lines (3), m2 starts (4), 47 body lines make 51.
    ASSERT_EQ(run.updates.size(), 1u);
    // Two messages are begun but one row is visible: a message is stored when its end is reached,
    // and m2 is still being read.
    EXPECT_EQ(run.updates[0].messageCount, 2);
    EXPECT_EQ(run.updates[0].lineCount, 4 + 2 + 47);
    EXPECT_EQ(rowsAtUpdate, 1);
    EXPECT_EQ(run.result.exit, ImportExit::Stopped);
    // The stop takes effect after m2 is complete. The third message is already counted, though
    // none of its lines is: 67 lines are the 4 of m1, the 2 header lines of m2, its 60 text lines
    // and its marker.
    EXPECT_EQ(run.result.final.messageCount, 3);
    EXPECT_EQ(run.result.final.lineCount, 4 + 2 + 61);
    ASSERT_EQ(Rows().size(), 2u);
    // "line" is stored with CR LF, 6 bytes, and all 60 lines are there: the stop did not cut the
    // message short.
    EXPECT_EQ(Rows()[1].mail.size(), 60u * 6);
}

TEST_F(ImportRunTest, TheBarFollowsTheBytesRead) {
    // The header is 12 bytes and the text 200 * 20, which makes the size of 4012. The ticks are 1
    // for the message and 200 for its lines, so updates come at 51, 102 and 153.
    std::string input = "Subject: s\n\n";
    for (int i = 0; i < 200; ++i) input += "0123456789012345678\n";  // 20 bytes a line
    const RunRecord run = ImportText(input);
    ASSERT_EQ(run.updates.size(), 3u);
    // The estimate counts two bytes for every line's end: at the first update 14 + 50 * 21
    // bytes of 4012, whole hundreds of bytes (1000) divided by 40.
    EXPECT_EQ(run.updates[0].percent, 25);
    // At tick 153 the run has read 152 text lines: 14 + 152 * 21 = 3206, in whole hundreds 3200,
    // divided by 40 gives 80.
    EXPECT_EQ(run.updates[2].percent, 80);
    // Counted on to the end, the estimate would reach 14 + 200 * 21 = 4214 bytes of 4012, more
    // than the whole; the final value still has to be exactly 100.
    EXPECT_EQ(run.result.final.percent, 100);

    // The edges of the calculation. A size below a hundred has no whole hundreds to divide by and
    // is reckoned in bytes: 50 * 100 / 80 gives 62. Reading past the size stays at 100 (120 of 80
    // would be 150), a size of zero or below gives 0, and the last pair is too large for 32 bits.
    struct Case {
        int64_t read, size;
        int32_t percent;
    } const cases[] = {
        {0, 1000, 0},   {500, 1000, 50}, {1099, 1000, 100}, {50, 80, 62},
        {120, 80, 100}, {5, -1, 0},      {5, 0, 0},         {3'000'000'000, 6'000'000'000, 50}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.read, c.size), c.percent) << c.read << " / " << c.size;
}

TEST_F(ImportRunTest, AFailingInsertEndsTheRunAndKeepsWhatWasStored) {
    std::string input = "Subject: m1\n\na\n-- End --\nSubject: m2\n\n";
    // The 60 lines bring the first update into the middle of m2: m1 takes 3 ticks, the start of m2
    // is the 4th, and its 47th line is the 51st. At that point m1 is stored and m2 is not.
    for (int i = 0; i < 60; ++i) input += "line\n";
    input += "-- End --\nSubject: m3\n\nb\n";
    const RunRecord run = ImportText(input, [&](const ImportProgress&) {
        // Works from inside the callback because the update commits first (the commit interval is
        // zero): with the run's write transaction still open, SQLite would refuse the second
        // connection the change. From here on an insert into messages fails, beginning with that
        // of m2.
        auto other = store::Connection::Open(database_, SQLITE_OPEN_READWRITE);
        other.Execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON messages BEGIN SELECT RAISE(ABORT, "
            "'zakazano'); END");
        return false;
    });
    EXPECT_EQ(run.result.exit, ImportExit::Failed);
    // The text given to RAISE has to come through in the failure, so that the user reads the
    // database's own reason.
    EXPECT_EQ(run.result.failure, Failure(FailureCode::StoreFailed, {}, "zakazano"));
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(ImportRunTest, AFailingDuplicateTestEndsTheRunInsteadOfDroppingMessages) {
    std::string input = "Subject: m1\n\n";
    // Here the update falls into the first message, at its 50th line, so the table is gone before
    // anything was stored. What fails is the first statement that needs it, when m1 is complete.
    for (int i = 0; i < 60; ++i) input += "line\n";
    input += "-- End --\nSubject: m2\n\nb\n";
    const RunRecord run = ImportText(input, [&](const ImportProgress&) {
        auto other = store::Connection::Open(database_, SQLITE_OPEN_READWRITE);
        other.Execute("DROP TABLE messages");
        return false;
    });
    EXPECT_EQ(run.result.exit, ImportExit::Failed);
    // An ASSERT, because the checks below dereference the failure.
    ASSERT_TRUE(run.result.failure);
    EXPECT_EQ(run.result.failure->code, FailureCode::StoreFailed) << *run.result.failure;
    EXPECT_FALSE(run.result.failure->detail.empty());
}

// The failure carries the path as it was asked for, and no message is counted, as nothing was
// read.
TEST_F(ImportRunTest, AMissingFileCannotBeOpened) {
    const std::string missing = dir_ / "chybi.txt";
    const RunRecord run = Import({InputKind::MailboxFile, missing, {}});
    EXPECT_EQ(run.result.exit, ImportExit::Failed);
    EXPECT_EQ(run.result.failure, Failure(FailureCode::InputNotOpened, missing));
    EXPECT_EQ(run.result.final.messageCount, 0);
}

TEST_F(ImportRunTest, AttachmentsOfNewMessagesOnly) {
    const std::string input = kFixtures + "multipart-with-attachment.txt";
    const std::string attachments = dir_ / "prilohy";
    fs::create_directory(attachments);

    // The third member is the directory for attachments. The runs that leave it empty elsewhere in
    // these tests write no files.
    const RunRecord first = Import({InputKind::MailboxFile, input, attachments});
    EXPECT_EQ(first.result.exit, ImportExit::Regular) << FailureOf(first.result);
    EXPECT_TRUE(first.warnings.empty());
    EXPECT_EQ(Rows(),
              (RowList{{"Faktura", "Jan Novak <jan@example.cz>", "Mon, 3 Mar 2003 10:00:00 +0100",
                        Czech("[Příloha v souboru: faktura.pdf]\r\nPosílám fakturu, "
                              "snake_case zůstává.\r\n\r\n")},
                       {"Faktura", "Eva", "Mon, 3 Mar 2003 11:00:00 +0100", "Diky.\r\n"}}));
    // The length is given because the content holds a NUL byte, at which a plain literal would
    // end: 9 bytes up to the newline, the NUL, \xFF and the 7 of " binary" make 18.
    EXPECT_EQ(ReadFile(attachments + "/faktura.pdf"), std::string("%PDF-1.4\n\0\xFF binary", 18));

    // The second time every message is a duplicate: no attachment is written again.
    Import({InputKind::MailboxFile, input, attachments});
    // A second copy would not overwrite the first but get a name of its own, as the next test
    // shows, so counting the files is enough to find one.
    EXPECT_EQ(std::distance(fs::directory_iterator(attachments), fs::directory_iterator()), 1);
}

// Hundreds of messages that carry an attachment of one name (a signature's image001.png): each
// is written, and the message names the file it went to. The "_" before the name run out at
// the file system's limit on a name; numbers follow.
TEST_F(ImportRunTest, ThreeHundredAttachmentsOfOneNameAreAllWritten) {
    // Must be larger than the number of names that "_" alone can make, or the numbered names are
    // never reached. With a limit of 255 bytes that number is 244.
    constexpr int kMessages = 300;
    std::string text;
    for (int i = 0; i < kMessages; ++i) {
        // The number in the subject keeps the messages from being duplicates of one another; the
        // number in the content tells which message a file belongs to.
        text += "From: Jan\nSubject: obrazek " + std::to_string(i) +
                "\nContent-Type: multipart/mixed; boundary=\"SEP\"\n\n--SEP\n"
                "Content-Type: image/png\nContent-Disposition: attachment; filename=image001.png"
                "\n\nobsah " +
                std::to_string(i) + "\n--SEP--\n-- End --\n";
    }
    const std::string input = dir_ / "input.txt";
    WriteFile(input, text);
    const std::string attachments = dir_ / "prilohy";
    fs::create_directory(attachments);

    const RunRecord run = Import({InputKind::MailboxFile, input, attachments});
    EXPECT_EQ(run.result.exit, ImportExit::Regular) << FailureOf(run.result);
    EXPECT_TRUE(run.warnings.empty());
    const std::vector<StoredRow> rows = Rows();
    ASSERT_EQ(rows.size(), size_t{kMessages});
    const std::string placeholder = Czech("[Příloha v souboru: ");
    std::set<std::string> named;
    for (int i = 0; i < kMessages; ++i) {
        const std::string& mail = rows[i].mail;
        // Found at position 0, that is, the text begins with the placeholder. The name is then
        // what lies between it and "]" at the line's end.
        ASSERT_EQ(mail.rfind(placeholder, 0), 0u) << mail;
        const std::string name =
            mail.substr(placeholder.size(), mail.find("]\r\n") - placeholder.size());
        // Ties each row to its own file: message i has to name the file that holds its number, not
        // just some file that exists.
        EXPECT_EQ(ReadFile(attachments + "/" + name), "obsah " + std::to_string(i) + "\r\n");
        named.insert(name);
    }
    // No two messages name the same file, and the count of files that follows shows that none was
    // written without being named.
    EXPECT_EQ(named.size(), size_t{kMessages});
    EXPECT_EQ(std::distance(fs::directory_iterator(attachments), fs::directory_iterator()),
              kMessages);
    const size_t limit = static_cast<size_t>(::pathconf(attachments.c_str(), _PC_NAME_MAX));
    // Names with 0, 1, 2 ... underscores fit until the limit is full. With 255 bytes and the 12 of
    // "image001.png" that is 0 to 243 underscores, 244 names.
    const size_t prefixed = limit - std::string("image001.png").size() + 1;
    // The last name made with underscores fills the limit exactly; the next message starts the
    // numbers at 2. With 244 such names row 244 gets "(2)" and the last row, 299, gets "(57)",
    // which is 300 - 244 + 1.
    EXPECT_NE(rows[prefixed - 1].mail.find(std::string(prefixed - 1, '_') + "image001.png]"),
              std::string::npos);
    EXPECT_NE(rows[prefixed].mail.find(": image001 (2).png]"), std::string::npos);
    EXPECT_NE(rows[kMessages - 1].mail.find("image001 (" +
                                            std::to_string(kMessages - prefixed + 1) + ").png]"),
              std::string::npos);
}

TEST_F(ImportRunTest, ReportLines) {
    ImportText("Subject: a\n\nx\n");
    auto store = store::MessageStore::Open(database_);
    // Has to come before the run: the lines "pred" can only be told from this, as the store has
    // moved on by the time the report is made.
    const ImportBaseline before = TakeBaseline(store);
    EXPECT_EQ(before.rowsBefore, 1);

    const std::string input = dir_ / "input.txt";
    // The second message repeats the one already stored. It is read, so its lines count among the
    // 7, but only "b" counts as added.
    WriteFile(input, "Subject: b\n\ny\n-- End --\nSubject: a\n\nx\n");
    store::MessageWriter writer(store);
    const ImportResult result = RunImport({InputKind::MailboxFile, input, {}}, rules_, writer, {});
    writer.Commit();
    EXPECT_EQ(ImportReport(store, before, result, Czech("první"), "7. březen 2003 (09:05:00)"),
              (std::vector<JournalEntry>{
                  {"-", ""},
                  {"", "7. březen 2003 (09:05:00)"},
                  {"-", ""},
                  {"Soubor", input},
                  {"Prispevku pred", "1"},
                  {"Prispevku po", "2"},
                  {"Pridano prispevku", "1"},
                  {"Zpracovanych radku", "7"},
                  {"Posledni prispevek pred", "ID: 1 (a [None])"},
                  {"Posledni prispevek po", "ID: 2 (b [None])"},
                  {"Komentar", Czech("první")},
                  {"", ""},
              }));
}

// The account both front ends keep: the report goes into the journal line by line, as
// ImportReport words it; a store that cannot be read afterwards leaves the journal as it was and
// says why.
TEST_F(ImportRunTest, TheAccountWritesTheReportIntoTheJournal) {
    ImportText("Subject: a\n\nx\n");
    auto store = store::MessageStore::Open(database_);
    // Built before the run, since its baseline is the state the report compares with.
    const ImportAccount account(store);
    EXPECT_EQ(account.Baseline().rowsBefore, 1);
    const std::string input = dir_ / "input.txt";
    WriteFile(input, "Subject: b\n\ny\n");
    store::MessageWriter writer(store);
    const ImportResult result = RunImport({InputKind::MailboxFile, input, {}}, rules_, writer, {});
    // A write transaction left open here would keep the second connection below from renaming the
    // table.
    writer.Commit();

    std::vector<JournalEntry> journal;
    // The entries are copied into strings, because the views need not outlive the call.
    const JournalAppend append = [&journal](std::string_view label, std::string_view text) {
        journal.push_back({std::string(label), std::string(text)});
    };
    EXPECT_FALSE(account.WriteReport(store, result, "komentar", "cas", append).has_value());
    EXPECT_EQ(journal, ImportReport(store, account.Baseline(), result, "komentar", "cas"));

    // Renames the table behind the store's back, so that its next query fails while its connection
    // is still open.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(database_.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(other, "ALTER TABLE messages RENAME TO jinam", nullptr, nullptr, nullptr),
        SQLITE_OK);
    sqlite3_close(other);
    journal.clear();
    const std::optional<store::EngineError> failure =
        account.WriteReport(store, result, "komentar", "cas", append);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(std::string(failure->what()).find("no such table"), std::string::npos)
        << failure->what();
    // The report opens with a rule and the time, for which the store is not needed. An empty
    // journal thus shows that the whole report is read together before the first line is appended.
    EXPECT_TRUE(journal.empty());
}

TEST(ImportAccountTest, TheClosingLineIsToldUnlessTheRunFailed) {
    // A stop is no failure here: a stopped run has its closing line like a regular one.
    const std::pair<ImportExit, bool> cases[] = {
        {ImportExit::Regular, true}, {ImportExit::Stopped, true}, {ImportExit::Failed, false}};
    for (const auto& [exit, told] : cases) {
        ImportResult result;
        result.exit = exit;
        EXPECT_EQ(ImportAccount::TellsSummary(result), told) << static_cast<int>(exit);
    }
}

// Another program stores messages into the database while the run goes on (a second import):
// the run reports the messages it stored itself, not the growth of the table.
TEST_F(ImportRunTest, TheRunCountsWhatItStoredItself) {
    const std::string input = dir_ / "input.txt";
    WriteFile(input, "Subject: a\n\nx\n-- End --\nSubject: b\n\ny\n-- End --\nSubject: c\n\nz\n");
    auto store = store::MessageStore::Open(database_);
    const ImportBaseline before = TakeBaseline(store);
    store::MessageWriter writer(store);
    bool otherStored = false;
    ImportCallbacks callbacks;
    callbacks.stored = [&](int64_t committed, int64_t) {
        // Waits for the run's first commit, since SQLite lets only one connection write at a time,
        // and then acts once, though the callback comes again for later commits.
        if (committed == 0 || otherStored) return;
        auto other = store::MessageStore::Open(database_);
        store::MessageWriter otherWriter(other);
        for (const char* subject : {"cizi 1", "cizi 2", "cizi 3", "cizi 4"})
            otherWriter.Insert(subject, "jiny program", "datum", "text");
        // Set after the inserts, so the ASSERT below also shows that they got through.
        otherStored = true;
    };
    ImportRequest request{InputKind::MailboxFile, input, {}};
    // Commits after each message, so that the other program's four come in while the run still has
    // messages to store.
    request.commitEveryMessages = 1;
    const ImportResult result = RunImport(request, rules_, writer, callbacks);
    ASSERT_TRUE(otherStored);
    EXPECT_EQ(result.final.storedCount, 3);
    EXPECT_EQ(store.CountRecords(), 7);
    const std::vector<JournalEntry> report = ImportReport(store, before, result, "", "");
    // The table grew by 7, from 0 to 3 + 4, but the report has to say 3. Entry 6 follows the three
    // heading lines, the file and the two row counts.
    EXPECT_EQ(report[6], (JournalEntry{"Pridano prispevku", "3"}));
}

// A device or a FIFO would be read without end (/dev/zero) or wait for a writer for ever: it is
// refused before anything of it is read, and its kind is not looked for in it.
TEST_F(ImportRunTest, ADeviceOrAFifoIsNoInput) {
    const std::string fifo = dir_ / "roura";
    // Nobody opens the other end for writing, so a plain open for reading would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& input : {std::string("/dev/zero"), fifo}) {
        EXPECT_EQ(RecognizeInputKind(input), InputKind::MailboxFile) << input;
        // Both kinds are tried, so that the refusal does not depend on how the input would have
        // been read.
        for (const InputKind kind : {InputKind::MailboxFile, InputKind::Mbox}) {
            const RunRecord run = Import({kind, input, {}});
            EXPECT_EQ(run.result.exit, ImportExit::Failed) << input;
            ASSERT_TRUE(run.result.failure) << input;
            EXPECT_EQ(run.result.failure->code, FailureCode::InputNotAFile) << input;
        }
    }
    EXPECT_TRUE(Rows().empty());
}

// A compressed mbox that unpacks far beyond what mail compresses to (one line of 120 MB packed
// into a hundred kilobytes): its reading stops with the program's message long before it fills
// the memory, and the messages read before it are kept.
TEST_F(ImportRunTest, AFileThatUnpacksBeyondAnyMailIsStopped) {
    // The second "From " line completes the first message before the long line begins, which is
    // why "Prvni" can be kept.
    std::string mbox =
        "From a@b Mon Mar  3 10:00:00 2003\nFrom: Jan\nSubject: Prvni\n\ntext\n\n"
        "From a@b Mon Mar  3 11:00:00 2003\nFrom: Eva\nSubject: Bomba\n\n";
    mbox.append(120u << 20, 'a');
    mbox += "\n";
    const std::string input = dir_ / "bomba.txt.gz";
    WriteGzipFile(input, mbox);
    // Clearing alone leaves the capacity in place; shrink_to_fit asks for the 120 MB back before
    // the run starts.
    mbox.clear();
    mbox.shrink_to_fit();
    const RunRecord run = Import({InputKind::Mbox, input, {}});
    EXPECT_EQ(run.result.exit, ImportExit::Failed);
    ASSERT_TRUE(run.result.failure);
    EXPECT_EQ(run.result.failure->code, FailureCode::InputTooCompressed);
    const std::vector<StoredRow> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].subject, "Prvni");
}

// A mail-file message beyond the limit (a line beyond it, or lines that add up to more) is told
// and left out, the others stored; the mailbox text file keeps what fits of a long line and says
// so. (The program's limit is 256 MB; the test sets a kilobyte.)
TEST_F(ImportRunTest, MessagesAndLinesBeyondTheLimitAreToldNotKept) {
    const std::string mbox =
        "From a@b Mon Mar  3 10:00:00 2003\nSubject: Prvni\n\ntext\n\n"
        "From a@b Mon Mar  3 10:00:00 2003\nSubject: Dlouhy radek\n\n" +
        std::string(2000, 'x') +
        "\n\n"
        "From a@b Mon Mar  3 10:00:00 2003\nSubject: Mnoho radku\n\n";
    std::string many;
    // 12 bytes a line make 1200, beyond the limit of 1000 although no single line comes near it.
    // The message before goes beyond it with one line of 2000.
    for (int i = 0; i < 100; ++i) many += "radek textu\n";
    const std::string input = dir_ / "velke.mbox";
    WriteFile(input, mbox + many + "\nFrom a@b Mon Mar  3 10:00:00 2003\nSubject: Posledni\n\nz\n");
    ImportRequest request{InputKind::Mbox, input, {}};
    rules_.maxMessageBytes = 1000;
    const RunRecord run = Import(request);
    // Leaving out messages that are too large does not fail the run; the two warnings are the only
    // trace of them.
    EXPECT_EQ(run.result.exit, ImportExit::Regular) << FailureOf(run.result);
    ASSERT_EQ(run.warnings.size(), 2u);
    EXPECT_EQ(run.warnings[0].code, FailureCode::MessageTooLarge);
    EXPECT_EQ(run.warnings[1].code, FailureCode::MessageTooLarge);
    std::vector<std::string> subjects;
    for (const StoredRow& row : Rows()) subjects.push_back(row.subject);
    EXPECT_EQ(subjects, (std::vector<std::string>{"Prvni", "Posledni"}));

    // The message with the long line keeps no original, which could not be whole; the next one
    // keeps its own.
    const std::string text = dir_ / "dlouhy.txt";
    const std::string next = "Subject: dalsi\n\nkratky\n";
    WriteFile(text, "Subject: textovy\n\n" + std::string(2000, 'y') + "\n-- End --\n" + next);
    ImportRequest textRequest{InputKind::MailboxFile, text, {}};
    const RunRecord textRun = Import(textRequest);
    ASSERT_EQ(textRun.warnings.size(), 1u);
    EXPECT_EQ(textRun.warnings[0].code, FailureCode::LineShortened);
    // The long line comes after the subject and the empty line, so it is the third of the input.
    EXPECT_EQ(textRun.warnings[0].line, 3);
    const std::vector<StoredRow> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    // The limit cuts the line's own text: 1000 of the 2000 characters stay, and the CR LF is added
    // to them.
    EXPECT_EQ(rows[2].mail, std::string(1000, 'y') + "\r\n");
    auto store = store::MessageStore::Open(database_);
    // The IDs follow from the two runs: 1 and 2 went to the mbox messages that were stored, so the
    // text file's messages are 3 and 4.
    EXPECT_EQ(store::ReadOriginal(store.Db(), 3).status, store::OriginalStatus::Missing);
    const store::OriginalRead kept = store::ReadOriginal(store.Db(), 4);
    EXPECT_EQ(kept.status, store::OriginalStatus::Read);
    // The original is the input's own bytes, header included and with "\n" as written, unlike the
    // stored text with its CR LF. It begins right after the marker of the message before.
    EXPECT_EQ(kept.bytes, next);
}

}  // namespace
}  // namespace tolvaro::import
