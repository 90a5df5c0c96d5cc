#include "core/store/SubstringIndex.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/store/MessageStore.h"
#include "core/store/StoreTestSupport.h"

namespace tolvaro::store {
namespace {

using testing::Czech;
using testing::MakeStore;
using testing::Numbered;
using testing::Row;
using testing::TempDir;

using Ids = std::vector<int32_t>;

Ids Candidates(MessageStore& store, std::string_view word) {
    const std::optional<IndexQuery> query = IndexQuery::Word(word);
    if (!query) return {-1};
    return IndexCandidates(store.Db(), *query, SIZE_MAX).value_or(Ids{-2});
}

// Message n (from 1) holds "slovo<n>" in its text and "předmět <n>" as its subject.
std::vector<Row> NumberedRows(int count) {
    std::vector<Row> rows;
    for (int n = 1; n <= count; ++n) {
        rows.push_back({Czech("předmět ") + std::to_string(n), "autor", "datum",
                        Numbered("slovo", n) + " x\r\n"});
    }
    return rows;
}

class SubstringIndexTest : public ::testing::Test {
  protected:
    MessageStore Make(const std::vector<Row>& rows) {
        MakeStore(dir_ / "konf.db", rows);
        return MessageStore::Open(dir_ / "konf.db");
    }
    TempDir dir_;
};

TEST_F(SubstringIndexTest, AWordsTrigramsFindEveryFormOfItAcrossAnyBytes) {
    MessageStore store = Make({
        {Czech("Žluťoučký kůň"), "a", "d", "nic\r\n"},
        {"x", "a", "d", Czech("ŽLUTOUCKY KUN\r\n")},
        {"x", "a", "d", Czech("žluťoučký\r\nkůň, ")},
        {"x", "a", "d", Czech("zlutoucky")},
        {"x", "a", "d", "jiny text"},
    });
    ASSERT_EQ(BuildSubstringIndex(store, {}), IndexBuildResult::Built);
    EXPECT_TRUE(HasSubstringIndex(store.Db()));
    const struct {
        const char* word;
        Ids ids;
    } cases[] = {
        {"žluťoučký", {1, 2, 3, 4}},
        {"LUTOU", {1, 2, 3, 4}},
        {"ký kůň", {1, 2}},
        {"ý\r\nk", {3}},
        {"ůň, ", {3}},
        {"kůň", {1, 2, 3}},
        {"text", {5}},
        {"xyz", {}},
        {"ky", {-1}},
    };
    for (const auto& c : cases) EXPECT_EQ(Candidates(store, Czech(c.word)), c.ids) << c.word;
}

TEST_F(SubstringIndexTest, QueriesCombineWordsAndStopAtTheCount) {
    MessageStore store = Make(NumberedRows(30));
    BuildSubstringIndex(store, {});
    const IndexQuery one = *IndexQuery::Word("slovo1");
    const IndexQuery two = *IndexQuery::Word("slovo2");
    EXPECT_EQ(IndexCandidates(store.Db(), one, SIZE_MAX),
              (Ids{1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));
    EXPECT_EQ(IndexCandidates(store.Db(), IndexQuery::Or(one, two), 100)->size(), 22u);
    EXPECT_EQ(IndexCandidates(store.Db(), IndexQuery::And(one, *IndexQuery::Word("9 x")), 100),
              (Ids{19}));
    EXPECT_EQ(IndexCandidates(store.Db(), one, 11)->size(), 11u);
    EXPECT_EQ(IndexCandidates(store.Db(), one, 10), std::nullopt);
    // With the highest ID: after 3 of 12 allowed, 1, 10 and 11 foretell 3 * 30 / 11 = 8 in 30
    // messages, but 27 in 100, more than twice 12.
    EXPECT_EQ(IndexCandidates(store.Db(), one, 12, 30)->size(), 11u);
    EXPECT_EQ(IndexCandidates(store.Db(), one, 12, 100), std::nullopt);
}

TEST_F(SubstringIndexTest, ReportsItsSizeAndGoesAway) {
    MessageStore store = Make(NumberedRows(200));
    EXPECT_FALSE(HasSubstringIndex(store.Db()));
    EXPECT_EQ(SubstringIndexSize(store.Db()), 0);
    EXPECT_FALSE(DropSubstringIndex(store));

    BuildSubstringIndex(store, {});
    EXPECT_TRUE(HasSubstringIndex(store.Db()));
    EXPECT_GT(SubstringIndexSize(store.Db()), 0);
    EXPECT_EQ(SubstringIndexSize(store.Db()) % 16384, 0);

    EXPECT_TRUE(DropSubstringIndex(store));
    EXPECT_FALSE(HasSubstringIndex(store.Db()));
    EXPECT_EQ(SubstringIndexSize(store.Db()), 0);
    EXPECT_EQ(store.CheckIntegrity(), "ok");
}

TEST_F(SubstringIndexTest, AStoppedBuildLeavesTheDatabaseAsItWas) {
    MessageStore store = Make(NumberedRows(2500));
    std::vector<IndexBuildProgress> seen;
    auto stopAt = [&](int64_t messages) {
        seen.clear();
        return [&seen, messages](const IndexBuildProgress& progress) {
            seen.push_back(progress);
            return progress.messages == messages;
        };
    };

    EXPECT_EQ(BuildSubstringIndex(store, stopAt(2000)), IndexBuildResult::Stopped);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].messages, 1000);
    EXPECT_EQ(seen[2].total, 2500);
    EXPECT_FALSE(HasSubstringIndex(store.Db()));
    EXPECT_TRUE(store.ReadersElsewhereSeeTheSame());

    // A rebuild stopped half way keeps the index there was, whole.
    ASSERT_EQ(BuildSubstringIndex(store, stopAt(-1)), IndexBuildResult::Built);
    EXPECT_EQ(seen.size(), 3u);  // 0, 1000, 2000
    EXPECT_EQ(BuildSubstringIndex(store, stopAt(1000)), IndexBuildResult::Stopped);
    EXPECT_TRUE(HasSubstringIndex(store.Db()));
    EXPECT_EQ(Candidates(store, "slovo2499"), (Ids{2499}));
    EXPECT_EQ(store.CheckIntegrity(), "ok");
}

TEST_F(SubstringIndexTest, AnImportKeepsTheIndexCurrentInItsTransactions) {
    MessageStore store = Make(NumberedRows(10));
    BuildSubstringIndex(store, {});
    {
        MessageWriter writer(store);
        writer.Insert(Czech("Nový předmět"), "a", "d", "slovo77 x\r\n");
        // Not committed yet: the writer's own connection sees the message in the index.
        EXPECT_EQ(Candidates(store, "slovo77"), (Ids{11}));
        EXPECT_EQ(Candidates(store, Czech("NOVY PREDMET")), (Ids{11}));
        writer.Commit();
        writer.Insert("zruseno", "a", "d", "slovo88");
    }
    EXPECT_EQ(Candidates(store, "slovo88"), (Ids{12}));

    store = MessageStore::Open(dir_ / "konf.db");
    EXPECT_EQ(Candidates(store, "slovo"), (Ids{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST_F(SubstringIndexTest, MessagesAddedWithoutTheIndexMakeItIncomplete) {
    MessageStore store = Make(NumberedRows(5));
    BuildSubstringIndex(store, {});
    EXPECT_TRUE(SubstringIndexComplete(store.Db()));
    {
        MessageWriter writer(store);
        writer.Insert("s", "a", "d", "slovo6");
    }
    EXPECT_TRUE(SubstringIndexComplete(store.Db()));
    // As a program that does not know the index writes.
    store.Db().Execute(
        "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL) VALUES ('s', 'a', 'd', 'x')");
    EXPECT_TRUE(HasSubstringIndex(store.Db()));
    EXPECT_FALSE(SubstringIndexComplete(store.Db()));
    BuildSubstringIndex(store, {});
    EXPECT_TRUE(SubstringIndexComplete(store.Db()));
    EXPECT_TRUE(DropSubstringIndex(store));
    EXPECT_FALSE(SubstringIndexComplete(store.Db()));
    EXPECT_EQ(
        store.Db().QueryInt("SELECT count(*) FROM sqlite_schema WHERE name LIKE 'substring%'"), 0);
}

// The engine writes what it holds in memory at every savepoint; a statement between the index's
// inserts that opened one would make a segment of every message, more than the engine allows.
TEST_F(SubstringIndexTest, TheWriterAddsOneSegmentATransaction) {
    MessageStore store = Make(NumberedRows(300));
    BuildSubstringIndex(store, {});
    store.Db().Execute(
        "INSERT INTO substring_index (substring_index, rank) VALUES ('automerge', 0);"
        "INSERT INTO substring_index (substring_index, rank) VALUES ('crisismerge', 100000)");
    {
        MessageWriter writer(store);
        for (int n = 301; n <= 600; ++n) writer.Insert("s", "a", "d", Numbered("slovo", n));
    }
    // One segment from the build, one from the writer's transaction, each of a few pages: far
    // fewer rows than one segment a message would make.
    EXPECT_LT(store.Db().QueryInt("SELECT count(*) FROM substring_index_data"), 40);
    EXPECT_EQ(Candidates(store, "slovo600"), (Ids{600}));
}

TEST_F(SubstringIndexTest, ReadOnlyConnectionsReadTheIndex) {
    MessageStore store = Make(NumberedRows(5));
    BuildSubstringIndex(store, {});
    MessageStore reader = store.ReopenForReading();
    EXPECT_TRUE(HasSubstringIndex(reader.Db()));
    EXPECT_EQ(Candidates(reader, "slovo3"), (Ids{3}));
    EXPECT_THROW(BuildSubstringIndex(reader, {}), EngineError);
    EXPECT_TRUE(HasSubstringIndex(store.Db()));
}

}  // namespace
}  // namespace tolvaro::store
