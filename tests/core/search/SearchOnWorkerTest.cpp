#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/search/SearchRun.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/WorkerThread.h"

namespace tolvaro::search {
namespace {

using store::testing::MakeStore;
using store::testing::Row;
using store::testing::TempDir;

// Every second message has the word; 600 messages make several blocks for the judging pool.
std::vector<Row> Messages(int count) {
    std::vector<Row> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({"Zprava", "Autor", "Mon, 1 Jan 2003", i % 2 ? "pes\r\n" : "nic\r\n"});
    return rows;
}

class SearchOnWorkerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeStore(dir_ / "konf.db", Messages(600));
        store_.emplace(store::MessageStore::Open(dir_ / "konf.db"));
        cursor_.Open(*store_, store::SortOrder::ById);
    }

    SearchPlan Plan() {
        SearchRequest request;
        request.Expression = "pes";
        auto prepared = PrepareSearch(state_, request, cursor_, {});
        return std::get<SearchPlan>(prepared);
    }

    TempDir dir_;
    std::optional<store::MessageStore> store_;
    store::MessageCursor cursor_;
    SearchState state_;
};

// The window's way: the run on a worker thread through a read-only connection of its own.
TEST_F(SearchOnWorkerTest, FindsWhatTheRunOnTheCallingThreadFinds) {
    const SearchPlan plan = Plan();
    std::vector<SearchProgress> reports;
    store::MessageStore connection = store_->ReopenForReading();
    WorkerThread<SearchResult> worker(
        [&] {
            return RunSearch(plan, connection, [&](const SearchProgress& p) {
                reports.push_back(p);
                return false;
            });
        },
        {});
    const SearchResult result = worker.Take();
    EXPECT_FALSE(result.stoppedAt);
    EXPECT_EQ(result.added.Count(), 300);
    ASSERT_EQ(reports.size(), 12u);
    EXPECT_EQ(reports.back().processed, 550);
    EXPECT_EQ(reports.back().total, 600);

    const SearchOutcome outcome = FinishSearch(state_, plan, result, cursor_, {});
    EXPECT_EQ(outcome.found, 300);
    EXPECT_TRUE(cursor_.AtEnd());
    SearchState alone;
    SearchRequest request;
    request.Expression = "pes";
    SearchMessages(alone, request, *store_, cursor_, {});
    EXPECT_EQ(state_.found, alone.found);
}

// Stop is asked for from this thread while the run waits at its report of 100 records: the run
// ends right there, with the 50 messages found before, and the cursor is left on the 101st
// record.
TEST_F(SearchOnWorkerTest, StopEndsTheRunAtTheNextReport) {
    const SearchPlan plan = Plan();
    std::mutex mutex;
    std::condition_variable changed;
    bool atHundred = false;
    bool stopAsked = false;
    std::atomic<bool> stop{false};
    std::vector<int32_t> processed;
    store::MessageStore connection = store_->ReopenForReading();
    WorkerThread<SearchResult> worker(
        [&] {
            return RunSearch(plan, connection, [&](const SearchProgress& p) {
                processed.push_back(p.processed);
                if (p.processed == 100) {
                    std::unique_lock lock(mutex);
                    atHundred = true;
                    changed.notify_all();
                    changed.wait(lock, [&] { return stopAsked; });
                }
                return stop.load();
            });
        },
        {});
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return atHundred; });
        stop = true;
        stopAsked = true;
        changed.notify_all();
    }
    const SearchResult result = worker.Take();
    EXPECT_EQ(processed, (std::vector<int32_t>{0, 50, 100}));
    EXPECT_EQ(result.added.Count(), 50);
    ASSERT_TRUE(result.stoppedAt);
    EXPECT_EQ(*result.stoppedAt, 100u);
    FinishSearch(state_, plan, result, cursor_, {});
    EXPECT_EQ(cursor_.Position(), 100);
    EXPECT_EQ(state_.found.Ids().back(), 99);
}

// A connection its owner keeps (the session's search connection) serves run after run, each on
// a worker thread of its own, and stays with its owner.
TEST_F(SearchOnWorkerTest, AKeptConnectionServesOneRunAfterAnother) {
    store::MessageStore kept = store_->ReopenForReading();
    const SearchPlan plan = Plan();
    for (int run = 0; run < 2; ++run) {
        WorkerThread<SearchResult> worker([&] { return RunSearch(plan, kept, {}); }, {});
        EXPECT_EQ(worker.Take().added.Count(), 300);
    }
    EXPECT_EQ(kept.CountRecords(), 600);
}

}  // namespace
}  // namespace tolvaro::search
