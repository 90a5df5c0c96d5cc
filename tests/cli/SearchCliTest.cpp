// tolvaro-cli search driven as a script would drive it: a small database made through the core's
// writer, the output and exit status checked.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "core/search/SelectionFile.h"
#include "core/store/MessageStore.h"

namespace {
namespace fs = std::filesystem;
using namespace tolvaro::clitest;

// The fixture builds a fresh directory with a three-message database before a test and removes it
// afterwards. The expected outputs name messages by id, and ids follow the order of insertion from
// 1, so a new row belongs after the existing ones.
class SearchCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("tolvaro-search-cli");
        db_ = dir_ / "konf.db";
        tolvaro::store::MessageStore::Create(db_.string());
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        tolvaro::store::MessageWriter writer(store);
        // The word kočka stands in the subject of message 1, in capitals in the text of message 2,
        // and nowhere in message 3. That lets one query show the effect of the case, subject and
        // author options.
        writer.Insert(AsStored("Kočka"), AsStored("Jan Novák"), "1 Jan 2003", "nic\r\n");
        writer.Insert("Pes", "Eva", "2 Jan 2003", AsStored("KOČKA a -pes\r\n"));
        writer.Insert("Auto", "Petr", "3 Jan 2003", "auto\r\n");
        writer.Commit();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The options reach the shell as they stand, so a caller quotes queries with spaces, bars or
    // parentheses itself.
    CliRun Search(const std::string& options) {
        return RunCliStdout("search " + Quoted(db_) + " " + options);
    }

    fs::path dir_, db_;
};

TEST_F(SearchCliTest, PrintsFoundMessagesOrTheirIds) {
    struct Case {
        std::string options;
        int status;
        std::string out;
    };
    // Message 1 has the word in its subject alone, so --no-subject leaves 2. --not-author leaves 2
    // and 3, of which --limit 1 keeps 2. An empty query matches all messages the filters let
    // through. After "--" the text -pes is a query, not an option. Status 0 covers a search that
    // finds nothing, 2 a query that cannot be used, and 64 a wrong set of arguments.
    const std::vector<Case> cases = {
        {"'kočka'", 0, "1\t1 Jan 2003\tJan Novák\tKočka\n2\t2 Jan 2003\tEva\tPes\n"},
        {"--ids 'kočka OR auto'", 0, "1\n2\n3\n"},
        {"--ids --no-subject 'kočka'", 0, "2\n"},
        {"--ids --case-sensitive 'Kočka'", 0, "1\n"},
        {"--ids --author 'NOVÁK' ''", 0, "1\n"},
        {"--ids --not-author 'novák' --limit 1 ''", 0, "2\n"},
        {"--ids --extended ''", 0, "1\n2\n3\n"},
        {"--ids -- -pes", 0, "2\n"},
        {"--ids 'zebra'", 0, ""},
        {"'a) | b'", 2, ""},
        {"'" + std::string(256, 'x') + "'", 2, ""},
        {"--author a --not-author b x", 64, ""},
        {"--ids", 64, ""},
    };
    for (const Case& c : cases) {
        const CliRun run = Search(c.options);
        EXPECT_EQ(run.status, c.status) << c.options;
        EXPECT_EQ(run.out, c.out) << c.options;
    }
    EXPECT_EQ(RunCliStdout("search " + Quoted(dir_ / "missing.db") + " x").status, 1);
}

TEST_F(SearchCliTest, IgnoresDiacriticsOnlyWhenAsked) {
    {
        // The inner scope closes the writer and the store before the program opens the same file.
        // The four words become messages 4 to 7 in the order listed.
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        tolvaro::store::MessageWriter writer(store);
        for (const char* text : {"Život", "ŽIVOT", "život", "zivot"})
            writer.Insert("Zprava", "Ivo", "4 Jan 2003", AsStored(text) + "\r\n");
        writer.Commit();
    }
    // Folding turns Ž into Z and ž into z but keeps the case, so with --case-sensitive only 6
    // (život) and 7 (zivot) match zivot. The author filter folds by the same option: novak finds
    // Jan Novák only with it.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"--ids zivot", "7\n"},
        {"--ids --ignore-diacritics zivot", "4\n5\n6\n7\n"},
        {"--ids --ignore-diacritics --case-sensitive zivot", "6\n7\n"},
        {"--ids --ignore-diacritics 'KOCKA'", "1\n2\n"},
        {"--ids --author novak ''", ""},
        {"--ids --ignore-diacritics --author novak ''", "1\n"},
    };
    for (const auto& [options, out] : cases) {
        const CliRun run = Search(options);
        EXPECT_EQ(run.status, 0) << options;
        EXPECT_EQ(run.out, out) << options;
    }
}

TEST_F(SearchCliTest, SearchesWithinASelectionAndSavesTheResult) {
    const fs::path within = dir_ / "vyber.sel";
    // The ids are written in descending order on purpose: both the output and the saved file are
    // expected ascending.
    ASSERT_TRUE(tolvaro::search::WriteSelectionFile(within.string(), {3, 2}));
    const fs::path saved = dir_ / "vysledek.sel";

    // On the whole database the query would match 1, 2 and 3; the selection leaves out 1.
    const CliRun run =
        Search("--ids --within " + Quoted(within) + " --save " + Quoted(saved) + " 'kočka | auto'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "2\n3\n");
    std::vector<int32_t> ids;
    ASSERT_TRUE(tolvaro::search::ReadSelectionFile(saved.string(), ids));
    EXPECT_EQ(ids, (std::vector<int32_t>{2, 3}));

    // A selection file that does not exist gives 1, unlike an existing one with unusable content,
    // which gives 64 in the next test.
    EXPECT_EQ(Search("--within " + Quoted(dir_ / "missing.sel") + " x").status, 1);
}

// A value no option can mean is a usage mistake, told before anything is searched or listed.
TEST_F(SearchCliTest, MalformedOptionValuesAreUsageErrors) {
    // The lengths are passed because the content has zero bytes, at which a plain C string would
    // end.
    WriteBytes(dir_ / "nahodny.sel", std::string("\x01\x00\x00\x00\xfe\xff\xff\xff", 8));
    WriteBytes(dir_ / "kratky.sel", std::string("\x01\x00\x00\x00\x02\x00", 6));
    struct Case {
        std::string command;
        std::string message;
    };
    // The three limits fail in different ways: no number, a negative one, and one too large for 32
    // bits.
    const std::vector<Case> cases = {
        {"search " + Quoted(db_) + " --limit abc x", "--limit chce počet"},
        {"search " + Quoted(db_) + " --limit -3 x", "--limit chce počet"},
        {"search " + Quoted(db_) + " --limit 99999999999 x", "--limit chce počet"},
        {"search " + Quoted(db_) + " --within " + Quoted(dir_ / "nahodny.sel") + " x",
         "není výběr zpráv"},
        {"list " + Quoted(db_) + " --sel " + Quoted(dir_ / "kratky.sel"), "není výběr zpráv"},
        {"stats " + Quoted(db_) + " --sel " + Quoted(dir_ / "nahodny.sel"), "není výběr zpráv"},
    };
    for (const Case& c : cases) {
        const CliRun run = RunCli(c.command);
        EXPECT_EQ(run.status, 64) << c.command;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << c.command << ": " << run.out;
    }
}

}  // namespace
