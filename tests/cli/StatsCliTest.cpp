// tolvaro-cli stats: the overview's figures as aligned text and as CSV.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "core/search/SelectionFile.h"
#include "core/store/MessageStore.h"

namespace {
namespace fs = std::filesystem;
using namespace tolvaro::clitest;

// The fixture's five messages give two authors and two threads with equal counts of two, so the
// tests also fix the order of ties. One message has no readable date and must still count in the
// total.
class StatsCliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("tolvaro-stats-cli");
        db_ = dir_ / "konf.db";
        tolvaro::store::MessageStore::Create(db_.string());
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        tolvaro::store::MessageWriter writer(store);
        // A row is subject, author and date. Rows 1 and 3 differ in the case of their letters and
        // are counted as one author. The dates come in three notations, and None gives no date.
        // The author with a comma and quotes is there for the CSV quoting.
        const char* rows[][3] = {
            {"Dotaz", "Jan Novák <jan@x.cz>", "1 Jan 2003"},
            {"Re Dotaz", "Eva, \"E\"", "15.1.2003"},
            {"dotaz", "jan novák <jan@x.cz>", "3 Mar 2003"},
            {"Pes", "Eva, \"E\"", "None"},
            {"Pes", "Petr", "2004-12-31"},
        };
        for (const auto& row : rows)
            writer.Insert(AsStored(row[0]), AsStored(row[1]), AsStored(row[2]), "x\r\n");
        writer.Commit();
    }
    void TearDown() override { fs::remove_all(dir_); }

    CliRun Stats(const std::string& options) {
        return RunCli("stats " + Quoted(db_) + " " + options);
    }

    fs::path dir_, db_;
};

TEST_F(StatsCliTest, AlignedTextByMonth) {
    const CliRun run = Stats("--authors 2 --threads 2");
    EXPECT_EQ(run.status, 0);
    // Months without messages are listed too, between the first and the last month that have some.
    // The loops build the 20 empty lines from 2003-04 to 2004-11, with a leading zero for months
    // below 10.
    std::string months;
    for (int month = 4; month <= 12; ++month)
        months +=
            "2003-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "      0\n";
    for (int month = 1; month <= 11; ++month)
        months +=
            "2004-" + std::string(month < 10 ? "0" : "") + std::to_string(month) + "      0\n";
    // Shares are taken of all five messages, the undated one included: 2 of 5 is 40,0 %. At equal
    // counts Eva stands before Jan although Jan wrote first.
    EXPECT_EQ(run.out,
              "Zpráv: 5, bez data: 1\n"
              "\n"
              "Měsíc    Zpráv\n"
              "2003-01      2\n"
              "2003-02      0\n"
              "2003-03      1\n" +
                  months +
                  "2004-12      1\n"
                  "\n"
                  "Autor                 Zpráv   Podíl\n"
                  "Eva, \"E\"                  2  40,0 %\n"
                  "Jan Novák <jan@x.cz>      2  40,0 %\n"
                  "\n"
                  "Vlákno  Zpráv\n"
                  "Dotaz       2\n"
                  "Pes         2\n");
}

TEST_F(StatsCliTest, CsvByYearAndOverASelection) {
    const CliRun run = Stats("--by year --csv --authors 3 --threads 1");
    EXPECT_EQ(run.status, 0);
    // In CSV the share is a fraction with a decimal point, 2 / 5 = 0.4000. A field with a comma or
    // quotes is put in quotes and its inner quotes are doubled. The years 3 and 1 and the one
    // undated message add up to 5.
    EXPECT_EQ(run.out,
              "druh,hodnota,zpráv,podíl\n"
              "celkem,,5,\n"
              "bez data,,1,\n"
              "rok,2003,3,\n"
              "rok,2004,1,\n"
              "autor,\"Eva, \"\"E\"\"\",2,0.4000\n"
              "autor,Jan Novák <jan@x.cz>,2,0.4000\n"
              "autor,Petr,1,0.2000\n"
              "vlákno,Dotaz,2,\n");

    // Messages 4 and 5 are the two named Pes: one undated, one of December 2004. Zero authors and
    // threads leave those rows out, and without --by the dates are grouped by month.
    ASSERT_TRUE(tolvaro::search::WriteSelectionFile((dir_ / "a.sel").string(), {5, 4}));
    EXPECT_EQ(Stats("--csv --authors 0 --threads 0 --sel " + Quoted(dir_ / "a.sel")).out,
              "druh,hodnota,zpráv,podíl\n"
              "celkem,,2,\n"
              "bez data,,1,\n"
              "měsíc,2004-12,1,\n");
}

// A database made before the orders' keys gets them once, with the same figures.
TEST_F(StatsCliTest, ADatabaseMadeBeforeGetsItsKeys) {
    // The figures are taken while the keys are still there, to compare with those after the
    // deletion.
    const std::string before = Stats("--csv").out;
    tolvaro::store::MessageStore::Open(db_.string()).Db().Execute("DELETE FROM message_keys");
    // Without this check the test could pass with the keys still in place and prove nothing.
    ASSERT_EQ(tolvaro::store::MessageStore::Open(db_.string()).MessagesWithoutOrderKeys(), 5);
    const CliRun run = Stats("--csv");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, before);
    // The count of zero shows that the stats run itself wrote the keys into the file.
    EXPECT_EQ(tolvaro::store::MessageStore::Open(db_.string()).MessagesWithoutOrderKeys(), 0);
}

// Where messages name their parents, threads are conversations: an answer under another
// subject counts with its thread, and two threads of one subject stay two.
TEST_F(StatsCliTest, ThreadsByMessageIds) {
    // A database of its own, because the fixture's messages are inserted without links.
    const fs::path db = dir_ / "vlakna.db";
    tolvaro::store::MessageStore::Create(db.string());
    {
        auto store = tolvaro::store::MessageStore::Open(db.string());
        tolvaro::store::MessageWriter writer(store);
        // The three link strings are the message's id, the parent it names and its chain of
        // earlier ids.
        const struct {
            const char* subject;
            const char* date;
            tolvaro::store::MessageLinks links;
        } rows[] = {
            {"Dotaz", "6 Jan 2003 10:00", {"a@x", "", ""}},
            {"Jiný dotaz", "6 Jan 2003 11:00", {"b@x", "a@x", "a@x"}},
            {"Dotaz", "6 Jan 2003 12:00", {"c@x", "b@x", "a@x b@x"}},
            {"Dotaz", "7 Jan 2003 10:00", {"d@x", "pryc@x", ""}},
            {"Dotaz", "7 Jan 2003 11:00", {"e@x", "pryc@x", ""}},
        };
        for (const auto& row : rows)
            writer.Insert(AsStored(row.subject), "Eva", row.date, "x\r\n", row.links);
    }
    const CliRun run = RunCli("stats " + Quoted(db) + " --csv --authors 0 --threads 5");
    EXPECT_EQ(run.status, 0);
    // The first three messages hang together through a@x and b@x, despite the second one's
    // subject. The last two name the same parent, pryc@x, which is not in the database, and so
    // form a thread of two.
    EXPECT_EQ(run.out,
              "druh,hodnota,zpráv,podíl\n"
              "celkem,,5,\n"
              "bez data,,0,\n"
              "měsíc,2003-01,5,\n"
              "vlákno,Dotaz,3,\n"
              "vlákno,Dotaz,2,\n");
}

TEST_F(StatsCliTest, Mistakes) {
    // The last two options lack their value; the others have one that cannot be used.
    for (const std::string options :
         {"--by week", "--authors -1", "--authors x", "--threads", "--sel"}) {
        const CliRun run = Stats(options);
        EXPECT_EQ(run.status, 64) << options;
    }
    // A database or selection file that is not there gives 1, not the 64 of a wrong command line.
    EXPECT_EQ(RunCli("stats " + Quoted(dir_ / "none.db")).status, 1);
    EXPECT_EQ(Stats("--sel " + Quoted(dir_ / "none.sel")).status, 1);
}

}  // namespace
