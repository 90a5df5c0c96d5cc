// The import of standard mail files: mbox files (also compressed with gzip) and Maildir folders,
// read by the rules of mail headers, with and without the conversion of charsets.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/import/ImportTestSupport.h"
#include "import/ImportRun.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;
using testing::Czech;
using testing::ReadFile;
using testing::RunRecord;
using testing::StoredRow;
using testing::WriteFile;
using testing::WriteGzipFile;
using RowList = std::vector<StoredRow>;

const std::string kFixtures = std::string(TOLVARO_TEST_SOURCE_DIR) + "/core/import/fixtures/";

class MailFileImportTest : public testing::ImportFixture {
  protected:
    RunRecord ImportMbox(const std::string& path,
                         const std::function<bool(const ImportProgress&)>& onProgress = {}) {
        return Import({InputKind::Mbox, path, attachmentDir_, commitInterval_}, onProgress);
    }
    RunRecord ImportMboxText(const std::string& bytes) {
        WriteFile(dir_ / "input.mbox", bytes);
        return ImportMbox(dir_ / "input.mbox");
    }
    void Reset() {
        fs::remove(database_);
        store::MessageStore::Create(database_);
    }

    std::string attachmentDir_;
};

struct FixtureCase {
    const char* fixture;
    bool convertCharsets;
    RowList rows;
};

TEST_F(MailFileImportTest, FixturesWithTheSettingOffAndOn) {
    const std::string jan = Czech("Jan Novák <jan.novak@example.cz>");
    const RowList subjectsCommon = {
        {"", "Eva Svobodova <eva@example.cz>", "Mon, 3 Mar 2003 11:00:00 +0100", ""},
    };
    const std::string firstBody =
        "Dobry den,\r\nFrom the manual: insmod ne2k-pci\r\n>From quoted twice\r\n"
        "From a line inside a paragraph stays.\r\n\r\nS pozdravem Jan\r\n";
    const std::string secondSubject =
        "Instalace ovladace sitove karty, dlouhy predmet na trech radcich";
    const std::string utf8Line1 =
        "P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88 "
        "\xC3\xBAp\xC4\x9Bl \xC4\x8F\xC3\xA1"
        "belsk\xC3\xA9 \xC3\xB3"
        "dy. \xF0\x9F\x91\x8D";
    const std::string utf8Line2 =
        "Druh\xC3\xBD \xC5\x99\xC3\xA1"
        "dek je dlouh\xC3\xBD a zalomen\xC3\xBD uprost\xC5\x99"
        "ed "
        "znaku.";
    const FixtureCase cases[] = {
        {"mbox-folded-and-encoded-subjects.mbox",
         false,
         {{"Instalace ovlada\xE8"
           "e s\xED\xBBov\xE9 karty",
           jan, "Mon, 3 Mar 2003 10:15:00 +0100", firstBody},
          {secondSubject, "Eva Svobodova <eva@example.cz>", "Mon, 3 Mar 2003 11:00:00 +0100", ""},
          {"=?UTF-8?B?xb1sdcU=?= =?UTF-8?B?pW91xI1rw70ga8WvxYg=?=", "Petr Dvorak <petr@example.cz>",
           "Mon, 3 Mar 2003 12:00:00 +0100", "Bez hlavicky Content-Type.\r\n"}}},
        {"mbox-folded-and-encoded-subjects.mbox",
         true,
         {{Czech("Instalace ovladače síťové karty"), jan, "Mon, 3 Mar 2003 10:15:00 +0100",
           firstBody},
          {secondSubject, "Eva Svobodova <eva@example.cz>", "Mon, 3 Mar 2003 11:00:00 +0100", ""},
          {Czech("Žluťoučký kůň"), "Petr Dvorak <petr@example.cz>",
           "Mon, 3 Mar 2003 12:00:00 +0100", "Bez hlavicky Content-Type.\r\n"}}},
        {"mbox-utf8-and-iso-8859-2-bodies.mbox",
         false,
         {{"UTF-8 quoted-printable", "Jan Novak <jan.novak@example.cz>",
           "Tue, 4 Mar 2003 09:00:00 +0100", utf8Line1 + "\r\n" + utf8Line2 + "\r\n"},
          {"ISO-8859-2 8bit", "Eva Svobodova <eva@example.cz>", "Tue, 4 Mar 2003 10:00:00 +0100",
           "\xA9\xBB"
           "astn\xFD \xBElu\xBBou\xE8k\xFD k\xF9\xF2, \xA9\xE1rka a \xAE"
           "ofie.\r\n"},
          {"UTF-8 base64 with an HTML alternative", "Petr Dvorak <petr@example.cz>",
           "Tue, 4 Mar 2003 11:00:00 +0100",
           "Dobr\xC3\xBD den,\r\nv p\xC5\x99\xC3\xADloze pos\xC3\xADl\xC3\xA1m n\xC3\xA1vrh.\r\n"},
          {"windows-1252", "Carlos <carlos@example.com>", "Tue, 4 Mar 2003 12:00:00 +0100",
           "Se\xF1or M\xFCller, caf\xE9, na\xEFve, \x9Cuvre.\r\n"}}},
        {"mbox-utf8-and-iso-8859-2-bodies.mbox",
         true,
         {{"UTF-8 quoted-printable", "Jan Novak <jan.novak@example.cz>",
           "Tue, 4 Mar 2003 09:00:00 +0100",
           Czech("Příliš žluťoučký kůň úpěl ďábelské ódy. ?\r\n"
                 "Druhý řádek je dlouhý a zalomený uprostřed znaku.\r\n")},
          {"ISO-8859-2 8bit", "Eva Svobodova <eva@example.cz>", "Tue, 4 Mar 2003 10:00:00 +0100",
           Czech("Šťastný žluťoučký kůň, Šárka a Žofie.\r\n")},
          {"UTF-8 base64 with an HTML alternative", "Petr Dvorak <petr@example.cz>",
           "Tue, 4 Mar 2003 11:00:00 +0100", Czech("Dobrý den,\r\nv příloze posílám návrh.\r\n")},
          {"windows-1252", "Carlos <carlos@example.com>", "Tue, 4 Mar 2003 12:00:00 +0100",
           Czech("Senor Müller, café, naive, ?uvre.\r\n")}}},
        {"mbox-html-only.mbox",
         true,
         {{"Jen HTML", "Jan Novak <jan.novak@example.cz>", "Thu, 6 Mar 2003 09:00:00 +0100",
           Czech("Dobrý den,\r\ncena je 5 € & 3 < 4, platí do pátku.\r\nČau\r\nJan Novák\r\n")},
          {"Text i HTML", "Eva Svobodova <eva@example.cz>", "Thu, 6 Mar 2003 10:00:00 +0100",
           "Textova verze.\r\n\r\n"},
          {"HTML s prilohou", "Petr Dvorak <petr@example.cz>", "Thu, 6 Mar 2003 11:00:00 +0100",
           Czech("[Příloha v souboru: data.bin]\r\nJen HTML s přílohou.\r\nprvní\r\ndruhá\r\n")}}},
        {"mailman-2003-March.txt",
         false,
         {{"Konference] Dotaz na ovladac", Czech("jan.novak at example.cz (Jan Novák)"),
           "Mon, 03 Mar 2003 10:15:00 +0100",
           "Dobry den,\r\nmam problem s ovladacem site.\r\nFrom the manual I understood "
           "nothing.\r\n"},
          {"Konference] Re: Dotaz na ovladac", "eva at example.cz (Eva Svobodova)",
           "Mon, 03 Mar 2003 11:00:00 +0100",
           "> mam problem s ovladacem site.\r\n\r\nZkuste modprobe.\r\n"},
          {"Konference] Sraz v dubnu", "petr at example.cz (Petr Dvorak)",
           "Tue, 04 Mar 2003 08:30:00 +0100", "Sraz bude v dubnu.\r\n"}}},
    };
    for (const FixtureCase& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + (c.convertCharsets ? " converted" : " kept"));
        Reset();
        settings_.convertCharsets = c.convertCharsets;
        const RunRecord run = ImportMbox(kFixtures + c.fixture);
        EXPECT_EQ(run.result.exit, ImportExit::Regular) << run.result.message;
        EXPECT_EQ(run.result.final.percent, 100);
        EXPECT_EQ(Rows(), c.rows);
    }
}

TEST_F(MailFileImportTest, AttachmentNamesInTheStandardForms) {
    attachmentDir_ = dir_ / "prilohy";
    fs::create_directory(attachmentDir_);
    settings_.convertCharsets = true;
    ImportMbox(kFixtures + "mbox-rfc2231-attachment-names.mbox");
    EXPECT_EQ(Rows(), (RowList{{"Podklady k porade", "Jan Novak <jan.novak@example.cz>",
                                "Wed, 5 Mar 2003 09:00:00 +0100",
                                Czech("[Příloha v souboru: graf.png]\r\n"
                                      "[Příloha v souboru: Příloha číslo šest.zip]\r\n"
                                      "[Příloha v souboru: Český rozpočet.pdf]\r\n"
                                      "Posilam podklady.\r\n\r\n")}}));
    EXPECT_EQ(ReadFile(attachmentDir_ + "/Český rozpočet.pdf").substr(0, 8), "%PDF-1.4");
    EXPECT_EQ(ReadFile(attachmentDir_ + "/Příloha číslo šest.zip").substr(0, 2), "PK");
    EXPECT_EQ(ReadFile(attachmentDir_ + "/graf.png").substr(1, 3), "PNG");
}

TEST_F(MailFileImportTest, MboxMessageBoundaries) {
    struct Case {
        const char* name;
        std::string input;
        ImportExit exit;
        int64_t lineCount;
        RowList rows;
    } const cases[] = {
        {"an empty file", "", ImportExit::Regular, 0, {}},
        {"a file with no message", "From: a\n\nb\n", ImportExit::Failed, 3, {}},
        {"text before the first message is skipped",
         "Archive of the list\nFrom x\n\nFrom nobody Mon Mar  3 10:00:00 2003\nSubject: s\n\nb\n",
         ImportExit::Regular,
         7,
         {{"s", "None", "None", "b\r\n"}}},
        {"every message starts with empty fields; a header may end the file",
         "From a\nFrom: Jan\nSubject: s1\n\nb\n\nFrom b\nSubject: s2\n",
         ImportExit::Regular,
         8,
         {{"s1", "Jan", "None", "b\r\n"}, {"s2", "None", "None", ""}}},
        {"only one empty line separates; more belong to the body",
         "From a\nSubject: s1\n\nb\n\n\n\nFrom b\nSubject: s2\n\nc\n\n",
         ImportExit::Regular,
         12,
         {{"s1", "None", "None", "b\r\n\r\n\r\n"}, {"s2", "None", "None", "c\r\n"}}},
        {"CR LF line ends",
         "From a\r\nSubject: s\r\n\r\nb\r\n",
         ImportExit::Regular,
         4,
         {{"s", "None", "None", "b\r\n"}}},
        {"no end-of-message markers and no section labels",
         "From a\nSubject: s\nVec: x\n\nb\n-- End --\nc\n",
         ImportExit::Regular,
         7,
         {{"s", "None", "None", "b\r\n-- End --\r\nc\r\n"}}},
        {"a message repeated is stored once",
         "From a\nSubject: s\n\none\n\nFrom a\nSubject: Re: s\n\ntwo\n",
         ImportExit::Regular,
         9,
         {{"s", "None", "None", "one\r\n"}}},
    };
    settings_.endMarkers = {"-- End --"};
    settings_.secSubj = "Vec:";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const RunRecord run = ImportMboxText(c.input);
        EXPECT_EQ(run.result.exit, c.exit) << run.result.message;
        EXPECT_EQ(run.result.final.lineCount, c.lineCount);
        EXPECT_EQ(Rows(), c.rows);
    }
}

// Messages whose lines hold numbers that do not repeat, so that compression leaves them large.
std::string ManyMessages(int count) {
    std::string mbox;
    uint64_t number = 2003;
    for (int i = 0; i < count; ++i) {
        mbox += "From user@example.cz Mon Mar  3 10:00:00 2003\nFrom: user@example.cz\n";
        mbox += "Subject: zprava " + std::to_string(i) + "\nDate: 3 Mar 2003\n\n";
        for (int line = 0; line < 20; ++line) {
            number = number * 6364136223846793005u + 1442695040888963407u;
            mbox += "Radek " + std::to_string(line) + ": " + std::to_string(number) + "\n";
        }
        mbox += "\n";
    }
    return mbox;
}

TEST_F(MailFileImportTest, GzippedMonthlyArchiveReadsAsTheMboxItHolds) {
    const std::string month = ReadFile(kFixtures + "mailman-2003-March.txt");
    WriteGzipFile(dir_ / "2003-March.txt.gz", month);
    const RunRecord plain = ImportMbox(kFixtures + "mailman-2003-March.txt");
    const RowList rows = Rows();
    Reset();
    const RunRecord compressed = ImportMbox(dir_ / "2003-March.txt.gz");
    EXPECT_EQ(compressed.result.exit, ImportExit::Regular);
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(compressed.result.final.lineCount, plain.result.final.lineCount);
    EXPECT_EQ(compressed.result.inputName, dir_ / "2003-March.txt.gz");

    // The bar follows the compressed bytes read, which grow with every update.
    Reset();
    commitInterval_ = std::chrono::hours(1);
    WriteGzipFile(dir_ / "big.txt.gz", ManyMessages(3000));
    const RunRecord big = ImportMbox(dir_ / "big.txt.gz");
    ASSERT_GT(big.updates.size(), 100u);
    EXPECT_LT(big.updates.front().percent, 10);
    EXPECT_GT(big.updates.back().percent, 90);
    for (size_t i = 1; i < big.updates.size(); ++i)
        ASSERT_GE(big.updates[i].percent, big.updates[i - 1].percent);
    EXPECT_EQ(big.result.final.percent, 100);
    EXPECT_EQ(Rows().size(), 3000u);

    // Data cut short: what came before stays, the cut message is not stored, the run fails.
    Reset();
    const std::string bytes = ReadFile(dir_ / "big.txt.gz");
    WriteFile(dir_ / "cut.txt.gz", bytes.substr(0, bytes.size() / 2));
    const RunRecord cut = ImportMbox(dir_ / "cut.txt.gz");
    EXPECT_EQ(cut.result.exit, ImportExit::Failed);
    EXPECT_EQ(cut.result.message, Czech("Neočekávaný konec souboru (") +
                                      std::to_string(cut.result.final.lineCount) + ")");
    const size_t stored = Rows().size();
    EXPECT_GT(stored, 500u);
    EXPECT_LT(stored, 3000u);
    EXPECT_EQ(Rows().back().subject, "zprava " + std::to_string(stored - 1));
}

TEST_F(MailFileImportTest, StopBetweenMessagesAndMissingInputs) {
    WriteFile(dir_ / "many.mbox", ManyMessages(50));
    const RunRecord stopped =
        ImportMbox(dir_ / "many.mbox", [](const ImportProgress&) { return true; });
    EXPECT_EQ(stopped.result.exit, ImportExit::Stopped);
    // The first update comes during the third message, which is finished and stored.
    EXPECT_EQ(Rows().size(), 3u);

    const RunRecord missing = ImportMbox(dir_ / "none.mbox");
    EXPECT_EQ(missing.result.exit, ImportExit::Failed);
    EXPECT_EQ(missing.result.message,
              Czech("Nepodařilo se otevřít soubor!\r(") + (dir_ / "none.mbox") + ")");
    const RunRecord noRoot = Import({InputKind::Maildir, dir_ / "none", {}, commitInterval_});
    EXPECT_EQ(noRoot.result.message,
              Czech("Zadaný adresář neexistuje!\r(") + (dir_ / "none/") + ")");
}

TEST_F(MailFileImportTest, MaildirInDeliveryOrder) {
    const std::string root = dir_ / "Maildir";
    for (const char* folder : {"cur", "new", "tmp"}) fs::create_directories(root + "/" + folder);
    WriteFile(root + "/cur/1046686500.M2P10.mail.example.cz:2,S",
              "Return-Path: <eva@example.cz>\r\nFrom: Eva <eva@example.cz>\r\n"
              "Subject: Re: Dotaz\r\nDate: Mon, 3 Mar 2003 11:15:00 +0100\r\n\r\n"
              ">From the manual\r\nDruha\r\n");
    WriteFile(root + "/new/1046690000.M3P11.mail.example.cz",
              "From: Petr <petr@example.cz>\nSubject: =?UTF-8?Q?Nov=C3=A1?=\n"
              "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
              "xb1sdcWlb3XEjWvDvQo=\n");
    WriteFile(root + "/cur/999999999.M1P9.mail.example.cz:2,RS",
              "From: Jan <jan@example.cz>\nSubject: Dotaz\nDate: Sun, 9 Sep 2001\n\nPrvni\n\n");
    WriteFile(root + "/tmp/1046699999.M4P12.mail.example.cz", "Subject: rozpracovana\n\nx\n");
    settings_.convertCharsets = true;
    const RunRecord run = Import({InputKind::Maildir, root, {}, commitInterval_});
    EXPECT_EQ(run.result.exit, ImportExit::Regular) << run.result.message;
    EXPECT_EQ(run.result.inputName, root + "/");
    EXPECT_EQ(run.result.final.messageCount, 3);
    EXPECT_EQ(run.result.final.lineCount, 6 + 7 + 6);
    EXPECT_EQ(run.result.final.percent, 100);
    EXPECT_EQ(Rows(),
              (RowList{{"Dotaz", "Jan <jan@example.cz>", "Sun, 9 Sep 2001", "Prvni\r\n\r\n"},
                       {"Dotaz", "Eva <eva@example.cz>", "Mon, 3 Mar 2003 11:15:00 +0100",
                        ">From the manual\r\nDruha\r\n"},
                       {Czech("Nová"), "Petr <petr@example.cz>", "None", Czech("Žluťoučký\r\n")}}));

    const RunRecord again = Import({InputKind::Maildir, root, {}, commitInterval_});
    EXPECT_EQ(again.result.exit, ImportExit::Regular);
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(MailFileImportTest, MailboxTextFileConvertsOnlyWithTheSetting) {
    const std::string input =
        "Subject: =?UTF-8?Q?=C5=BDlu=C5=A5ou=C4=8Dk=C3=BD?=\nFrom: =?ISO-8859-2?Q?=A9koda?=\n"
        "Content-Type: multipart/alternative;\n\tboundary=\"SEP\"\n\n--SEP\n"
        "Content-Type: text/plain;\n\tcharset=\"utf-8\"\nContent-Transfer-Encoding: "
        "quoted-printable\n\nk=C5=AF=C5=88 =\n=C3=BAp=C4=9Bl\n--SEP\n"
        "Content-Type: text/html; charset=utf-8\n\n<p>k=C5=AF=C5=88</p>\n--SEP--\n";
    ImportText(input);
    EXPECT_EQ(Rows(), (RowList{{"=?UTF-8?Q?=C5=BDlu=C5=A5ou=C4=8Dk=C3=BD?=", "\xA9koda", "None",
                                "k\xC5\xAF\xC5\x88 \xC3\xBAp\xC4\x9Bl\r\n"}}));
    Reset();
    settings_.convertCharsets = true;
    ImportText(input);
    EXPECT_EQ(Rows(),
              (RowList{{Czech("Žluťoučký"), Czech("Škoda"), "None", Czech("kůň úpěl\r\n")}}));
}

}  // namespace
}  // namespace tolvaro::import
