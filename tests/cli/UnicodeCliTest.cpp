// tolvaro-cli over a database in UTF-8: every character of the mail reaches the terminal and
// every character typed reaches the search; a database in code page 1250 gives what it always
// gave, each character the code page lacks substituted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliRunner.h"
#include "core/store/MessageStore.h"
#include "core/util/TextEncoding.h"

namespace {
namespace fs = std::filesystem;
using namespace tolvaro::clitest;
using tolvaro::TextEncoding;

const std::string kSubject = "[PATCH] jøran 日本 😀";
const std::string kAuthor = "Jøran Ωmega <jøran@example.com>";
const std::string kDate = "Mon, 3 Mar 2025 10:30:00 +0100";
const std::string kText = "At 10:30\u202FPM Привет\r\n";

// The text as a code page 1250 database holds it, back in UTF-8.
std::string Substituted(const std::string& utf8) {
    return tolvaro::text::ToUtf8(tolvaro::text::FromUtf8(utf8, TextEncoding::Cp1250),
                                 TextEncoding::Cp1250);
}

class UnicodeCliTest : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override {
        dir_ = FreshTestDirectory("tolvaro-unicode-cli");
        db_ = dir_ / "konf.db";
        tolvaro::store::MessageStore::Create(db_.string(), GetParam());
        auto store = tolvaro::store::MessageStore::Open(db_.string());
        texts_ = store.Texts();
        tolvaro::store::MessageWriter writer(store);
        const auto stored = [&](const std::string& utf8) {
            return tolvaro::text::FromUtf8(utf8, texts_);
        };
        writer.Insert(stored(kSubject), stored(kAuthor), kDate, stored(kText));
        writer.Insert("Jiny", "Eva", kDate, "nic\r\n");
        writer.Commit();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // What the database shows of a text: all of it in UTF-8, the substitutes in code page 1250.
    std::string Shown(const std::string& utf8) const {
        return texts_ == TextEncoding::Utf8 ? utf8 : Substituted(utf8);
    }

    fs::path dir_, db_;
    TextEncoding texts_ = TextEncoding::Cp1250;
};

TEST_P(UnicodeCliTest, ListShowSearchAndStatsGiveTheTextsAsTheDatabaseHoldsThem) {
    const std::string db = Quoted(db_);
    EXPECT_EQ(RunCliStdout("list " + db).out, "1\t" + kDate + "\t" + Shown(kAuthor) + "\t" +
                                                  Shown(kSubject) + "\n2\t" + kDate +
                                                  "\tEva\tJiny\n");
    EXPECT_EQ(RunCliStdout("show " + db + " 1").out, Shown("At 10:30\u202FPM Привет\n"));
    EXPECT_EQ(RunCliStdout("search --ids " + db + " 'jøran'").out, "1\n");
    EXPECT_EQ(RunCliStdout("search --ids " + db + " 'JØRAN AND привет'").out, "1\n");
    EXPECT_EQ(RunCliStdout("search --ids --author 'ωmega' " + db + " ''").out, "1\n");
    const CliRun stats = RunCliStdout("stats " + db);
    EXPECT_NE(stats.out.find(Shown(kAuthor) + "      1  50,0 %"), std::string::npos) << stats.out;
}

TEST_P(UnicodeCliTest, DiacriticsIgnoredFindTheLetterTypedWithoutItsStroke) {
    // In code page 1250 the import already wrote "ø" as "o"; in UTF-8 the fold does it.
    EXPECT_EQ(RunCliStdout("search --ids --ignore-diacritics " + Quoted(db_) + " 'joran'").out,
              "1\n");
    const std::string withStroke = RunCliStdout("search --ids " + Quoted(db_) + " 'joran'").out;
    EXPECT_EQ(withStroke, texts_ == TextEncoding::Utf8 ? "" : "1\n");
}

INSTANTIATE_TEST_SUITE_P(Formats, UnicodeCliTest,
                         ::testing::Values(tolvaro::store::kFirstFormatKeepingMailWhole,
                                           tolvaro::store::kFirstFormatInUnicode));

}  // namespace
