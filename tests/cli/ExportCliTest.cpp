// tolvaro-cli export: the mbox file of all, selected or found messages, read back by the mbox
// import into a new database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "core/conversation/MessageDate.h"
#include "core/search/SelectionFile.h"
#include "core/store/MessageStore.h"

namespace {
namespace fs = std::filesystem;
using tolvaro::store::MessageRecord;
using tolvaro::store::MessageStore;
using namespace tolvaro::clitest;

struct Stored {
    const char* subject;
    const char* author;
    const char* date;
    const char* mail;  // UTF-8 here, code page 1250 in the database
};

// Messages that try the export: Czech letters in every field, From lines to quote, empty
// lines at the end of a text, an empty text, dates in RFC 5322 form with a zone, in a Czech
// form and none at all.
const std::vector<Stored> kMessages = {
    {"Kočka", "Jan Novák <jan@example.cz>", "Mon, 3 Mar 2003 11:15:00 +0100",
     "Příliš žluťoučký kůň\r\nFrom the start\r\n>From quoted\r\n\r\n"},
    {"Pes", "Eva <eva@example.cz>", "7.3.2003", "haf\r\n"},
    {"Dlouhý předmět, který se do jednoho řádku hlavičky nevejde, protože má opravdu "
     "hodně slov s háčky a čárkami",
     "Petr Šťastný <petr@example.cz>", "2. ledna 2006 15:04", "\r\n\r\nř\r\n"},
    {"Auto", "anna@example.cz", "None", ""},
};

class ExportCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("tolvaro-export-cli");
        db_ = dir_ / "konf.db";
        MessageStore::Create(db_.string());
        auto store = MessageStore::Open(db_.string());
        tolvaro::store::MessageWriter writer(store);
        for (const Stored& m : kMessages)
            writer.Insert(AsStored(m.subject), AsStored(m.author), AsStored(m.date),
                          AsStored(m.mail));
        writer.Commit();
        // The import decodes UTF-8 texts only with the charset conversion on.
        WriteBytes(dir_ / "convert.ini", "[Settings]\nConvertCharsets=1\n");
    }
    void TearDown() override { fs::remove_all(dir_); }

    CliRun Export(const std::string& options) {
        return RunCli("export " + Quoted(db_) + " " + Quoted(out_) + " " + options);
    }

    // The mbox file read back into a new database: its rows.
    std::vector<MessageRecord> Reimported() {
        const fs::path copy = dir_ / "zpet.db";
        fs::remove(copy);
        EXPECT_EQ(RunCli("create " + Quoted(copy)).status, 0);
        const CliRun run = RunCli("import " + Quoted(copy) + " " + Quoted(out_) +
                                  " --mbox --settings " + Quoted(dir_ / "convert.ini"));
        EXPECT_EQ(run.status, 0) << run.out;
        auto store = MessageStore::Open(copy.string());
        std::vector<MessageRecord> rows;
        for (const int32_t id : store.ListIds(tolvaro::store::SortOrder::ById))
            rows.push_back(store.Fetch(id));
        return rows;
    }

    std::vector<std::string> Subjects() {
        std::vector<std::string> subjects;
        for (const MessageRecord& row : Reimported()) subjects.push_back(row.subject);
        return subjects;
    }

    fs::path dir_, db_, out_ = fs::temp_directory_path() / "unused";
};

TEST_F(ExportCliTest, RoundTripThroughTheMboxImportKeepsEveryField) {
    out_ = dir_ / "vse.mbox";
    const CliRun run = Export("");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "Exportováno zpráv: 4\n");

    const std::vector<MessageRecord> rows = Reimported();
    ASSERT_EQ(rows.size(), kMessages.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Stored& m = kMessages[i];
        EXPECT_EQ(rows[i].subject, AsStored(m.subject)) << i;
        EXPECT_EQ(rows[i].author, AsStored(m.author)) << i;
        EXPECT_EQ(rows[i].mail, AsStored(m.mail)) << i;
        // The same instant; a date that was not in the standard form is written in it.
        EXPECT_EQ(tolvaro::conversation::ParseMessageDate(rows[i].date),
                  tolvaro::conversation::ParseMessageDate(AsStored(m.date)))
            << i << ": " << rows[i].date;
    }
    EXPECT_EQ(rows[0].date, kMessages[0].date);  // a standard date stays as it was
    EXPECT_EQ(rows[3].date, "None");

    const std::string file = ReadAll(out_);
    EXPECT_NE(file.find("\n>From the start\n>>From quoted\n"), std::string::npos);
    EXPECT_EQ(file.find('\r'), std::string::npos);
}

TEST_F(ExportCliTest, SelectionSearchAndOneMessage) {
    out_ = dir_ / "vyber.mbox";
    ASSERT_TRUE(tolvaro::search::WriteSelectionFile((dir_ / "a.sel").string(), {4, 2, 99}));
    const std::string sel = " --sel " + Quoted(dir_ / "a.sel");
    struct Case {
        std::string options;
        std::vector<std::string> subjects;
    };
    const std::vector<Case> cases = {
        {sel, {"Pes", "Auto"}},
        {"--search 'žluťoučký OR haf'", {AsStored("Kočka"), "Pes"}},
        {"--search --no-subject 'kočka OR auto'", {}},
        {"--search --author eva ''", {"Pes"}},
        {sel + " --search 'haf OR kočka'", {"Pes"}},
        {"--id 3", {AsStored(kMessages[2].subject)}},
    };
    for (const Case& c : cases) {
        const CliRun run = Export(c.options);
        EXPECT_EQ(run.status, 0) << c.options << run.out;
        EXPECT_EQ(Subjects(), c.subjects) << c.options;
    }
    EXPECT_EQ(Export(sel).out,
              "tolvaro-cli: Zpráv, které v databázi nejsou (vynechány): 1\n"
              "Exportováno zpráv: 2\n");
}

TEST_F(ExportCliTest, MistakesAndFailures) {
    out_ = dir_ / "chyba.mbox";
    struct Case {
        std::string options;
        int status;
    };
    const std::vector<Case> cases = {
        {"--author eva", 64},                     // a search option without --search
        {"--search", 64},                         // no expression
        {"--id x", 64},                           // not a number
        {"--id 1 --search x", 64},                // one message or a search, not both
        {"--search 'a) | b'", 2},                 // the search refuses the expression
        {"--sel " + Quoted(dir_ / "no.sel"), 1},  // no such selection file
    };
    for (const Case& c : cases) EXPECT_EQ(Export(c.options).status, c.status) << c.options;
    EXPECT_FALSE(fs::exists(out_));

    out_ = dir_ / "missing" / "out.mbox";
    const CliRun run = Export("");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "tolvaro-cli: Nepodařilo se vytvořit soubor!\n(" + out_.string() + ")\n");
    EXPECT_EQ(RunCli("export " + Quoted(dir_ / "none.db") + " " + Quoted(dir_ / "x.mbox")).status,
              1);
}

}  // namespace
