#include "core/stats/ArchiveStats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stats/ThreadedArchive.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreTestSupport.h"

namespace tolvaro::stats {
namespace {

using store::testing::Czech;
using store::testing::Stored;
using store::testing::TempDir;

// Eight messages whose figures are known: three months of 2003 and one of 2005 (by UTC: the
// last of January at 23:30 -0200 is February), two without a date; one author in three
// spellings, one thread in two spellings.
class ArchiveStatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store::MessageStore::Create(db_);
        store_ = std::make_unique<store::MessageStore>(store::MessageStore::Open(db_));
        store::MessageWriter writer(*store_);
        const char* rows[][3] = {
            {"Dotaz", "Jan Novák <jan@x.cz>", "Wed, 1 Jan 2003 10:00:00 +0100"},
            {"DOTAZ", "jan  NOVÁK <JAN@x.cz>", "15.1.2003"},
            {"Pes", "Eva <eva@x.cz>", "Fri, 31 Jan 2003 23:30:00 -0200"},
            {"Dotaz", " Jan Novák   <jan@x.cz>", "3 Mar 2003"},
            {"Pes", "Eva <eva@x.cz>", "None"},
            {"None", "Petr", "nevím"},
            {"Auto", "Jan Novák <jan@jinde.cz>", "2005-01-09"},
            {"Auto", "Eva <eva@x.cz>", "2005-01-10"},
        };
        for (const auto& row : rows)
            writer.Insert(Czech(row[0]), Czech(row[1]), Czech(row[2]), "text\r\n");
        writer.Commit();
    }

    CollectedStats Collect(const std::vector<int32_t>& ids) { return CollectStats(*store_, ids); }

    TempDir dir_;
    std::string db_ = dir_ / "konf.db";
    std::unique_ptr<store::MessageStore> store_;
};

TEST_F(ArchiveStatsTest, MonthsAndYearsOfTheWholeDatabase) {
    const ArchiveStats stats = Collect(store_->ListIds(store::SortOrder::ById)).stats;
    EXPECT_EQ(stats.messages, 8);
    EXPECT_EQ(stats.undated, 2);
    ASSERT_EQ(stats.months.size(), 25u);  // January 2003 to January 2005, empty months too
    EXPECT_EQ(stats.months[0], (MonthCount{2003, 1, 2}));
    EXPECT_EQ(stats.months[1], (MonthCount{2003, 2, 1}));
    EXPECT_EQ(stats.months[2], (MonthCount{2003, 3, 1}));
    EXPECT_EQ(stats.months[3], (MonthCount{2003, 4, 0}));
    EXPECT_EQ(stats.months[24], (MonthCount{2005, 1, 2}));
    EXPECT_EQ(stats.years, (std::vector<YearCount>{{2003, 4}, {2004, 0}, {2005, 2}}));
}

TEST_F(ArchiveStatsTest, AuthorsFoldedByCaseAndBlanksWithTheirShare) {
    const ArchiveStats stats = Collect(store_->ListIds(store::SortOrder::ById)).stats;
    const std::vector<AuthorCount> top = TopAuthors(stats, 2);
    ASSERT_EQ(top.size(), 2u);
    // Equal counts go by the author's text.
    EXPECT_EQ(top[0].author, "Eva <eva@x.cz>");
    EXPECT_EQ(top[0].messages, 3);
    EXPECT_EQ(top[1].author, Czech("Jan Novák <jan@x.cz>"));
    EXPECT_EQ(top[1].messages, 3);
    EXPECT_DOUBLE_EQ(top[1].share, 3.0 / 8);
    // Another address is another author.
    ASSERT_EQ(stats.authors.size(), 4u);
    EXPECT_EQ(stats.authors[2].author, Czech("Jan Novák <jan@jinde.cz>"));
    EXPECT_EQ(stats.authors[3].author, "Petr");
    EXPECT_EQ(AuthorKeyOf(Czech("  jan\t novák <a@b> ")), Czech("JAN NOVÁK <A@B>"));
}

// Every counted message's month and author lead back from a bar or a row to its messages.
TEST_F(ArchiveStatsTest, PlacesTurnBarsAndAuthorsBackIntoMessages) {
    const CollectedStats collected = Collect({1, 2, 3, 4, 5, 6, 7, 8, 99});
    ASSERT_EQ(collected.places.size(), 8u);
    EXPECT_EQ(collected.places[4].month, -1);  // "None"
    EXPECT_EQ(IdsOfMonth(collected.places, 2003, 1), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(IdsOfMonth(collected.places, 2003, 2), (std::vector<int32_t>{3}));  // UTC
    EXPECT_EQ(IdsOfMonth(collected.places, 2003, 4), (std::vector<int32_t>{}));
    EXPECT_EQ(IdsOfYear(collected.places, 2003), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(IdsOfYear(collected.places, 2005), (std::vector<int32_t>{7, 8}));
    // Authors by their index in the sorted list: Eva, Jan Novák <jan@x.cz>, ... <jan@jinde.cz>.
    EXPECT_EQ(IdsOfAuthor(collected.places, 0), (std::vector<int32_t>{3, 5, 8}));
    EXPECT_EQ(IdsOfAuthor(collected.places, 1), (std::vector<int32_t>{1, 2, 4}));
    EXPECT_EQ(IdsOfAuthor(collected.places, 2), (std::vector<int32_t>{7}));
    EXPECT_EQ(IdsOfAuthor(collected.places, 3), (std::vector<int32_t>{6}));
}

TEST_F(ArchiveStatsTest, ThreadsBySubjectKey) {
    const CollectedStats collected = Collect(store_->ListIds(store::SortOrder::ById));
    const std::vector<ThreadCount> busiest = BusiestThreads(collected.threads, 10);
    ASSERT_EQ(busiest.size(), 3u);  // "None" is no subject and no thread
    EXPECT_EQ(busiest[0].subject, "Dotaz");
    EXPECT_EQ(busiest[0].messages, 3);
    EXPECT_EQ(busiest[1].subject, "Pes");  // two messages, first ID 3 before "Auto"'s 7
    EXPECT_EQ(busiest[1].firstId, 3);
    EXPECT_EQ(busiest[2].subject, "Auto");
    EXPECT_EQ(BusiestThreads(collected.threads, 1).size(), 1u);
}

TEST_F(ArchiveStatsTest, AFoundSetCountsOnlyItsMessages) {
    const ArchiveStats stats = Collect({2, 5, 6, 99}).stats;
    EXPECT_EQ(stats.messages, 3);
    EXPECT_EQ(stats.undated, 2);
    EXPECT_EQ(stats.months, (std::vector<MonthCount>{{2003, 1, 1}}));
    EXPECT_DOUBLE_EQ(stats.authors[0].share, 1.0 / 3);

    const ArchiveStats none = Collect({}).stats;
    EXPECT_EQ(none.messages, 0);
    EXPECT_TRUE(none.months.empty());
    EXPECT_TRUE(none.authors.empty());
}

TEST_F(ArchiveStatsTest, ProgressCanStopTheCount) {
    StatsOptions hooks;
    hooks.every = 3;
    hooks.progress = [](int64_t done, int64_t total) {
        EXPECT_EQ(done, 3);
        EXPECT_EQ(total, 8);
        return true;
    };
    const CollectedStats collected =
        CollectStats(*store_, store_->ListIds(store::SortOrder::ById), hooks);
    EXPECT_EQ(collected.stats.messages, 3);
}

// The keys the orders keep give exactly the figures of reading every message: the months of
// undated and zoned dates, an author in three spellings, threads by subject, a found set, IDs
// out of order and twice, an ID without a message, and a stop after three messages.
TEST_F(ArchiveStatsTest, TheKeysGiveTheFiguresOfTheReading) {
    ASSERT_EQ(store_->MessagesWithoutOrderKeys(), 0);
    ASSERT_FALSE(store_->HasMessageLinks());
    const struct {
        const char* name;
        std::vector<int32_t> ids;
        int64_t stopAfter;  // 0: no stop
    } cases[] = {
        {"whole database", store_->ListIds(store::SortOrder::ById), 0},
        {"found set with a missing ID", {2, 5, 6, 99}, 0},
        {"IDs out of order and twice", {8, 3, 1, 3, 99, 4}, 0},
        {"nothing", {}, 0},
        {"stopped after three", {1, 2, 3, 4, 5, 6, 7, 8}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsOptions options;
        options.every = 1;
        if (c.stopAfter > 0)
            options.progress = [&](int64_t done, int64_t) { return done == c.stopAfter; };
        const CollectedStats read = CollectStatsByReading(*store_, c.ids, options);
        const CollectedStats keyed = CollectStatsFromKeys(*store_, c.ids, options);
        EXPECT_EQ(keyed.stats, read.stats);
        EXPECT_EQ(keyed.places, read.places);
        EXPECT_EQ(keyed.threads, read.threads);
        EXPECT_EQ(keyed.grouping, ThreadGrouping::BySubject);
        if (c.ids == store_->ListIds(store::SortOrder::ById)) {
            const CollectedStats all = CollectStatsOfAll(*store_, options);
            EXPECT_EQ(all.stats, read.stats);
            EXPECT_EQ(all.places, read.places);
            EXPECT_EQ(all.threads, read.threads);
        }
    }
}

// A database filled without the keys (by a version before them) is counted by reading, with the
// same figures as from the keys once they are computed.
TEST(ArchiveStatsWithoutKeysTest, ADatabaseWithoutKeysIsRead) {
    TempDir dir;
    const std::string db = dir / "stara.db";
    store::MessageStore::Create(db);
    auto store = store::MessageStore::Open(db);
    {
        store::MessageWriter writer(store, false);
        writer.Insert("Dotaz", Czech("Jan Novák"), "Wed, 1 Jan 2003 10:00:00 +0100", "text");
        writer.Insert("Re: Dotaz", Czech("JAN NOVÁK"), "nevím", "text");
        writer.Insert("Pes", "Eva", "2 Feb 2004", "text");
        writer.Commit();
    }
    ASSERT_EQ(store.MessagesWithoutOrderKeys(), 3);
    const std::vector<int32_t> ids = store.ListIds(store::SortOrder::ById);
    const CollectedStats before = CollectStats(store, ids);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 3);  // counting computes no keys
    EXPECT_EQ(before.stats.messages, 3);
    ASSERT_EQ(before.stats.authors.size(), 2u);
    EXPECT_EQ(before.stats.authors[0].author, Czech("Jan Novák"));
    ASSERT_EQ(store.PrepareOrderKeys({}), store::OrderKeyResult::Complete);
    const CollectedStats after = CollectStats(store, ids);
    EXPECT_EQ(after.stats, before.stats);
    EXPECT_EQ(after.places, before.places);
    EXPECT_EQ(after.threads, before.threads);
}

// A mail archive threads by Message-ID: a reply whose subject changed stays in its thread, and
// two threads with one subject stay two. A thread is titled by its first message in the thread
// order, also when a found set counts only some of its messages or its top is missing. (Subjects
// are stored without their "Re:", as the import stores them.)
class ThreadsByReferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store::MessageStore::Create(db_);
        store_ = std::make_unique<store::MessageStore>(store::MessageStore::Open(db_));
        testing::WriteThreadedArchive(*store_);
    }

    TempDir dir_;
    std::string db_ = dir_ / "vlakna.db";
    std::unique_ptr<store::MessageStore> store_;
};

TEST_F(ThreadsByReferencesTest, BusiestThreadsFollowTheThreadOrder) {
    ASSERT_TRUE(store_->HasMessageLinks());
    const struct {
        const char* name;
        std::vector<int32_t> ids;
        std::vector<MessageThread> expected;
    } cases[] = {
        {"whole database",
         {1, 2, 3, 4, 5, 6},
         {{Stored("Dotaz na tiskárnu"), {1, 2, 3}, 1},
          {Stored("Dotaz na tiskárnu"), {4, 5}, 4},
          {Stored("Kočka"), {6}, 6}}},
        {"found set without the tops",
         {3, 5},
         {{Stored("Dotaz na tiskárnu"), {3}, 1}, {Stored("Dotaz na tiskárnu"), {5}, 4}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CollectedStats collected = CollectStats(*store_, c.ids);
        EXPECT_EQ(collected.grouping, ThreadGrouping::ByReferences);
        EXPECT_EQ(collected.threads, c.expected);
        EXPECT_EQ(collected.stats, CollectStatsByReading(*store_, c.ids).stats);
    }
    // By subject the same messages would be one thread of four.
    const std::vector<int32_t> all = {1, 2, 3, 4, 5, 6};
    const CollectedStats bySubject = CollectStatsByReading(*store_, all);
    ASSERT_FALSE(bySubject.threads.empty());
    EXPECT_EQ(bySubject.threads[0].ids, (std::vector<int32_t>{1, 2, 4, 5}));
}

TEST_F(ThreadsByReferencesTest, KeepsTheBusiestAsAsked) {
    StatsOptions options;
    options.threads = 1;
    const std::vector<int32_t> all = {1, 2, 3, 4, 5, 6};
    const CollectedStats collected = CollectStats(*store_, all, options);
    ASSERT_EQ(collected.threads.size(), 1u);
    EXPECT_EQ(collected.threads[0].ids, (std::vector<int32_t>{1, 2, 3}));
}

TEST(BusiestThreadsTest, TakesAnyGrouping) {
    const std::vector<MessageThread> threads = {
        {"a", {5, 6}}, {"b", {1, 2, 3}}, {"c", {}}, {"d", {4, 7}}};
    const std::vector<ThreadCount> busiest = BusiestThreads(threads, 5);
    ASSERT_EQ(busiest.size(), 3u);
    EXPECT_EQ(busiest[0].subject, "b");
    EXPECT_EQ(busiest[1].subject, "d");  // first ID 4 before 5
    EXPECT_EQ(busiest[2].subject, "a");
}

}  // namespace
}  // namespace tolvaro::stats
