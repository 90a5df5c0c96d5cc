#include "core/search/JudgingPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "core/search/MessageJudge.h"
#include "core/store/Sqlite.h"
#include "core/store/StoreTestSupport.h"

namespace tolvaro::search {
namespace {

using store::testing::Czech;
using store::testing::MakeStore;
using store::testing::Row;
using store::testing::TempDir;

SearchRequest Request(const char* utf8Expression) {
    SearchRequest request;
    request.Expression = Czech(utf8Expression);
    return request;
}

TokenList Tokens(const SearchRequest& request) {
    std::string expression = request.Expression;
    ReplaceKeywords(expression);
    TokenList tokens;
    bool syntaxError = false;
    ParseExpression(expression, tokens, syntaxError);
    EXPECT_FALSE(syntaxError);
    return tokens;
}

// Blocks end at 256 messages, or sooner where long messages reach 256 short ones' cost.
TEST(JudgingPoolTest, BlocksAreCutByTheBytesOfTheirMessages) {
    struct Case {
        size_t messages;
        std::vector<int64_t> costs;
        std::vector<size_t> ends;
    };
    constexpr int64_t kShort = JudgingPool::kMessageCost;
    constexpr int64_t kBlock = JudgingPool::kBlockCost;
    std::vector<int64_t> twoLong(300, 0);
    twoLong[10] = kBlock / 2;
    twoLong[20] = kBlock / 2;
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {1}},
        {600, {}, {256, 512, 600}},
        {3, {kBlock, 0, 0}, {1, 3}},
        {4, {kShort, 2 * kBlock, 1, kBlock - 2 * kShort}, {2, 4}},
        {300, twoLong, {21, 277, 300}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JudgingPool::BlockEnds(c.messages, c.costs), c.ends) << c.messages;
}

// Whatever the number of workers and the order of the IDs (ascending, shuffled, repeated, or
// naming no message), the verdicts are those of one judge reading every message itself.
TEST(JudgingPoolTest, GivesTheVerdictsOfOneJudgeWhateverTheWorkers) {
    TempDir dir;
    std::vector<Row> rows;
    for (int i = 1; i <= 1300; ++i) {
        rows.push_back({i % 7 == 0 ? Czech("Kočka") : "Pes", "autor", "datum",
                        i % 3 == 0 ? Czech("pes a KOČKA\r\n") : "nic\r\n"});
    }
    MakeStore(dir / "konf.db", rows);
    auto store = store::MessageStore::Open(dir / "konf.db");

    std::vector<int32_t> ascending(1300);
    for (int32_t i = 0; i < 1300; ++i) ascending[i] = i + 1;
    std::vector<int32_t> shuffled = ascending;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(5));
    shuffled.insert(shuffled.begin() + 300, {0, 99999, 7, 7});

    SearchRequest extended = Request("kočka");
    extended.Extended = true;
    extended.SubjectText = Czech("KOČ");
    for (const SearchRequest& request :
         {Request("kočka AND NOT pes"), Request("NOT kočka"), extended}) {
        const TokenList tokens = Tokens(request);
        for (const std::vector<int32_t>* ids : {&ascending, &shuffled}) {
            std::vector<bool> expected;
            MessageJudge judge(request, tokens, store);
            for (int32_t id : *ids) expected.push_back(judge.Accepts(id));
            for (int workers : {1, 2, 3, 8}) {
                JudgingPool pool(*ids, request, tokens, store, workers);
                std::vector<bool> verdicts;
                for (size_t i = 0; i < ids->size(); ++i) verdicts.push_back(pool.Verdict(i));
                EXPECT_EQ(verdicts, expected) << request.Expression << ", " << workers;
            }
        }
    }
}

TEST(JudgingPoolTest, StopsEarlyAndTellsFilesItCannotReadAgain) {
    TempDir dir;
    MakeStore(dir / "konf.db", std::vector<Row>(600, Row{"s"}));
    auto store = store::MessageStore::Open(dir / "konf.db");
    const SearchRequest request = Request("s");
    const TokenList tokens = Tokens(request);
    std::vector<int32_t> ids(600);
    for (int32_t i = 0; i < 600; ++i) ids[i] = i + 1;

    // Leaving after the first verdict stops the workers; the pool waits for them.
    {
        JudgingPool pool(ids, request, tokens, store, 2);
        EXPECT_TRUE(pool.Verdict(0));
    }
    // Another file in the place of the open one must not be read in its stead.
    std::filesystem::rename(dir / "konf.db", dir / "jinam.db");
    MakeStore(dir / "konf.db", std::vector<Row>(600, Row{"s"}));
    EXPECT_THROW(JudgingPool(ids, request, tokens, store, 2), store::EngineError);
}

// A message the workers cannot read ends the run with the engine's error, as it would end a run
// that read every message itself.
TEST(JudgingPoolTest, AMessageThatCannotBeReadEndsTheRunWithTheEngineError) {
    TempDir dir;
    std::vector<Row> rows;
    for (int i = 0; i < 600; ++i) rows.push_back({"s", "a", "d", std::string(3000, 'x')});
    MakeStore(dir / "konf.db", rows);
    auto store = store::MessageStore::Open(dir / "konf.db");
    // Pages in the last third of the file, past the schema, hold the later messages.
    {
        std::fstream file(dir / "konf.db", std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(
            static_cast<std::streamoff>(std::filesystem::file_size(dir / "konf.db") * 2 / 3));
        file << std::string(16 * 4096, '\xff');
    }
    const SearchRequest request = Request("x");
    const TokenList tokens = Tokens(request);
    std::vector<int32_t> ids(600);
    for (int32_t i = 0; i < 600; ++i) ids[i] = i + 1;

    MessageJudge judge(request, tokens, store);
    EXPECT_THROW(for (int32_t id : ids) judge.Accepts(id), store::EngineError);
    JudgingPool pool(ids, request, tokens, store, 2);
    EXPECT_TRUE(pool.Verdict(0));
    EXPECT_THROW(for (size_t i = 0; i < ids.size(); ++i) pool.Verdict(i), store::EngineError);
}

}  // namespace
}  // namespace tolvaro::search
