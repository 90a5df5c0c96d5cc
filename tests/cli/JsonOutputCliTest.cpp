// tolvaro-cli list and search with --format json: one object per line, every field exact,
// texts of either encoding in UTF-8 and escaped.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "CliRunner.h"
#include "core/search/SelectionFile.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreTestSupport.h"

namespace {
namespace fs = std::filesystem;
using namespace tolvaro::clitest;

class JsonOutputCliTest : public ::testing::Test {
  protected:
    void SetUp() override { dir_ = FreshTestDirectory("tolvaro-json-cli"); }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

constexpr const char* kConversation =
    "From jan@x.cz Mon Mar 10 09:00:00 2025\n"
    "From: =?UTF-8?Q?Jan_Nov=C3=A1k?= <jan@x.cz>\nSubject: =?UTF-8?Q?=22=C4=8Caj=22_\\_z_Asie?=\n"
    "Date: Mon, 10 Mar 2025 09:00:00 +0100\nMessage-ID: <a@x>\n\n1\n\n"
    "From eva@x.cz Mon Mar 10 11:00:00 2025\n"
    "From: \"Svobodova, Eva\" <eva@x.cz>\nSubject: Re: \"Caj\"\n"
    "Date: nevim kdy\nMessage-ID: <b@x>\nIn-Reply-To: <a@x>\n\n2 caj\n\n";

const std::string kFirst =
    "{\"id\":1,\"thread\":1,\"depth\":0,\"date\":\"2025-03-10T08:00:00Z\","
    "\"author\":\"Jan Nov\xc3\xa1k\",\"address\":\"jan@x.cz\","
    "\"subject\":\"\\\"\xc4\x8c"
    "aj\\\" \\\\ z Asie\",\"message_id\":\"a@x\"}\n";
const std::string kSecond =
    "{\"id\":2,\"thread\":1,\"depth\":1,\"date\":null,"
    "\"author\":\"Svobodova, Eva\",\"address\":\"eva@x.cz\","
    "\"subject\":\"Re: \\\"Caj\\\"\",\"message_id\":\"b@x\"}\n";

TEST_F(JsonOutputCliTest, ListAndSearchOfAMailFile) {
    const fs::path db = dir_ / "konf.db";
    ASSERT_EQ(RunCli("create " + Quoted(db)).status, 0);
    WriteBytes(dir_ / "list.mbox", kConversation);
    ASSERT_EQ(RunCli("import " + Quoted(db) + " --mbox " + Quoted(dir_ / "list.mbox") +
                     " --settings " + Quoted(dir_ / "none.ini"))
                  .status,
              0);
    for (const char* order : {"", "--threads", "--by-date"}) {
        const CliRun list = RunCliStdout("list " + Quoted(db) + " " + order + " --format json");
        EXPECT_EQ(list.status, 0);
        EXPECT_EQ(list.out, kFirst + kSecond) << order;
    }
    // A selection's messages alone, with their threads as the whole list names them, whether
    // or not the others are listed.
    ASSERT_TRUE(tolvaro::search::WriteSelectionFile((dir_ / "b.sel").string(), {2}));
    for (const char* order : {"", "--threads"}) {
        const CliRun selected = RunCliStdout("list " + Quoted(db) + " " + order + " --sel " +
                                             Quoted(dir_ / "b.sel") + " --format json");
        EXPECT_EQ(selected.status, 0);
        EXPECT_EQ(selected.out, kSecond) << order;
    }
    const CliRun search = RunCliStdout("search " + Quoted(db) + " --format json caj");
    EXPECT_EQ(search.status, 0);
    EXPECT_EQ(search.out, kSecond);
    // Without the option, the text lines as before.
    EXPECT_EQ(RunCliStdout("search " + Quoted(db) + " caj").out,
              "2\tnevim kdy\tSvobodova, Eva <eva@x.cz>\tRe: \"Caj\"\n");
}

// A file of format 2 keeps code page 1250 and no Message-IDs of a mailbox text file: its texts
// come converted, its control bytes escaped, what it lacks null.
TEST_F(JsonOutputCliTest, CodePageTextsAndControlBytes) {
    const fs::path db = dir_ / "old.db";
    tolvaro::store::testing::MakeFormatTwoStore(db, {{"\x8e\xe1"
                                                      "ba\x01\t",
                                                      "  Jan   Nov\xe1k ", "bad date", "text"}});
    const CliRun list = RunCliStdout("list " + Quoted(db) + " --format json");
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out,
              "{\"id\":1,\"thread\":1,\"depth\":0,\"date\":null,\"author\":\"Jan Nov\xc3\xa1k\","
              "\"address\":null,\"subject\":\"\xc5\xbd\xc3\xa1"
              "ba\\u0001\\t\","
              "\"message_id\":null}\n");
}

TEST_F(JsonOutputCliTest, AnUnknownFormatIsAUsageMistake) {
    const fs::path db = dir_ / "konf.db";
    ASSERT_EQ(RunCli("create " + Quoted(db)).status, 0);
    const CliRun run = RunCli("list " + Quoted(db) + " --format xml");
    EXPECT_EQ(run.status, 64);
    EXPECT_NE(run.out.find("Neznámý formát výstupu (text nebo json): xml"), std::string::npos)
        << run.out;
}

}  // namespace
