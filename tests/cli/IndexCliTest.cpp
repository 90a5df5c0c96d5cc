// tolvaro-cli index and the index's line of info, driven as a script would drive them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "core/store/MessageStore.h"
#include "core/store/Sqlite.h"
#include "core/util/Cp1250.h"

namespace {
namespace fs = std::filesystem;
using tolvaro::cp1250::FromUtf8;
using namespace tolvaro::clitest;

// Follows one small database through the states of its search index: built, kept current by an
// import, dropped, refused on a read-only file, left behind by a direct insert, and found in an
// old format. Each test starts from the two messages SetUp commits and changes the file through
// the CLI or straight through the store. IndexLine then reads back what info says of the index,
// while searches on the same file show that the ids found do not depend on the index's state.
class IndexCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("tolvaro-index-cli");
        db_ = dir_ / "konf.db";
        tolvaro::store::MessageStore::Create(db_.string());
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        tolvaro::store::MessageWriter writer(store);
        writer.Insert(FromUtf8("Kočka"), "Jan", "1 Jan 2003", FromUtf8("vyhledávání\r\n"));
        writer.Insert("Pes", "Eva", "2 Jan 2003", FromUtf8("KOČKA a -pes\r\n"));
        writer.Commit();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Cuts from the label to the end of its line. Without the label the whole output comes back,
    // so a failed comparison shows what info printed. EXPECT is used because gtest's ASSERT macros
    // need a void function.
    std::string IndexLine() {
        const CliRun info = RunCli("info " + Quoted(db_));
        EXPECT_EQ(info.status, 0) << info.out;
        const size_t at = info.out.find("Rejstřík:");
        return at == std::string::npos ? info.out
                                       : info.out.substr(at, info.out.find('\n', at) - at);
    }

    fs::path dir_, db_;
};

TEST_F(IndexCliTest, BuildsShowsUsesAndDropsTheIndex) {
    EXPECT_EQ(IndexLine(), "Rejstřík:       není");

    const CliRun built = RunCli("index " + Quoted(db_));
    ASSERT_EQ(built.status, 0) << built.out;
    EXPECT_EQ(built.out.rfind("Rejstřík pro rychlé hledání byl vytvořen: ", 0), 0u) << built.out;
    // The leading "0," pins a size below one megabyte with a decimal comma; the digits after it
    // are left open.
    EXPECT_EQ(IndexLine().rfind("Rejstřík:       0,", 0), 0u) << IndexLine();
    EXPECT_NE(IndexLine().find(" MB"), std::string::npos);

    const CliRun found = RunCliStdout("search " + Quoted(db_) + " --ids --ignore-diacritics hled");
    EXPECT_EQ(found.out, "1\n");

    // An import into the indexed database keeps it current.
    const fs::path mailbox = dir_ / "vstup.txt";
    WriteBytes(mailbox, "From: Petr\nSubject: Nove\n\nhledani noveho\n-- End --\n");
    const CliRun imported = RunCli("import " + Quoted(db_) + " " + Quoted(mailbox));
    ASSERT_EQ(imported.status, 0) << imported.out;
    // The imported message takes id 3, after the two from SetUp, and matches through "hledani" in
    // its text.
    EXPECT_EQ(RunCliStdout("search " + Quoted(db_) + " --ids --ignore-diacritics hled").out,
              "1\n3\n");

    EXPECT_EQ(RunCli("index " + Quoted(db_) + " --drop").out,
              "Rejstřík pro rychlé hledání byl odstraněn.\n");
    EXPECT_EQ(IndexLine(), "Rejstřík:       není");
    EXPECT_EQ(RunCli("index " + Quoted(db_) + " --drop").out,
              "Databáze rejstřík pro rychlé hledání nemá.\n");
    // With the index gone the same search must still find both messages.
    EXPECT_EQ(RunCliStdout("search " + Quoted(db_) + " --ids --ignore-diacritics hled").out,
              "1\n3\n");
}

TEST_F(IndexCliTest, AReadOnlyDatabaseIsToldClearly) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes any file";
    fs::permissions(db_, fs::perms::owner_read);
    const CliRun run = RunCli("index " + Quoted(db_));
    // Write access returns before IndexLine runs info on the same file, so the last check tells of
    // the index and not of the permissions.
    fs::permissions(db_, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Rejstřík pro rychlé hledání se nepodařilo změnit."), std::string::npos)
        << run.out;
    EXPECT_EQ(IndexLine(), "Rejstřík:       není");
}

TEST_F(IndexCliTest, InfoTellsAnIncompleteIndex) {
    ASSERT_EQ(RunCli("index " + Quoted(db_)).status, 0);
    {
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        // A plain INSERT goes past MessageWriter, so message 3 is in the table while the index
        // does not know of it.
        store.Db().Execute(
            "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL) VALUES ('s', 'a', 'd', 'hledat')");
    }
    EXPECT_NE(
        IndexLine().find(", neúplný (zprávy přidala jiná verze programu; vytvořte jej znovu)"),
        std::string::npos)
        << IndexLine();
    // Message 3 has "hled" only in its text, "hledat"; a search relying on the incomplete index
    // alone would print just 1.
    EXPECT_EQ(RunCliStdout("search " + Quoted(db_) + " --ids hled").out, "1\n3\n");
}

// The full-text index the program's first versions built: told apart, never read, replaced.
TEST_F(IndexCliTest, InfoTellsAnIndexOfTheFirstVersions) {
    {
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        // The table stays empty while last_id 2 claims both messages are covered, so a search that
        // read this index would miss message 1. The statement runs on the store's own connection
        // because FTS5 refuses a tokenizer that is not registered there.
        store.Db().Execute(
            "CREATE VIRTUAL TABLE substring_index USING fts5(subject, text, content='',"
            " columnsize=0, detail=none, tokenize='tolvaro_trigram');"
            "CREATE TABLE substring_index_state (id INTEGER PRIMARY KEY, last_id INTEGER NOT NULL);"
            "INSERT INTO substring_index_state (id, last_id) VALUES (1, 2)");
    }
    EXPECT_NE(IndexLine().find(", starého formátu (vytvořte jej znovu)"), std::string::npos)
        << IndexLine();
    EXPECT_EQ(RunCliStdout("search " + Quoted(db_) + " --ids hled").out, "1\n");
    ASSERT_EQ(RunCli("index " + Quoted(db_)).status, 0);
    EXPECT_EQ(IndexLine().find("starého"), std::string::npos) << IndexLine();
    EXPECT_EQ(RunCliStdout("search " + Quoted(db_) + " --ids hled").out, "1\n");
}

TEST_F(IndexCliTest, UsageMistakesAreTold) {
    // Status 64 marks a wrong command line, here a missing database and an unknown option, apart
    // from the 1 of a change that failed.
    EXPECT_EQ(RunCli("index").status, 64);
    EXPECT_EQ(RunCli("index " + Quoted(db_) + " --bogus").status, 64);
}

}  // namespace
