/*
 * Checks a finished order of rows: stepping inside a thread, finding the row of a message ID, and
 * filtering. An order is built in one pass, with StartThread before the rows of each thread,
 * AddRow for each row and Finish before the first question. Rows are numbered through all threads,
 * so a thread is a range of rows whose end is exclusive. A question without an answer gives
 * nullopt.
 */
#include "core/conversation/ThreadOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tolvaro::conversation {
namespace {

// Two threads: 10 (.20 ..30) and 40, then 50 .60; built as the threading builds them.
ThreadOrder ThreeThreads(int32_t idScale) {
    // Rows 0 to 2 become thread 0, row 3 thread 1, and rows 4 and 5 thread 2; the tests below
    // count on these numbers.
    ThreadOrder order;
    order.StartThread();
    order.AddRow(10 * idScale, 0);
    order.AddRow(20 * idScale, 1);
    order.AddRow(30 * idScale, 2);
    order.StartThread();
    order.AddRow(40 * idScale, 0);
    order.StartThread();
    order.AddRow(50 * idScale, 0);
    order.AddRow(60 * idScale, 1);
    order.Finish();
    return order;
}

TEST(ThreadOrderTest, NextAndPreviousStayInTheThread) {
    const ThreadOrder order = ThreeThreads(1);
    EXPECT_EQ(order.RowCount(), 6u);
    EXPECT_EQ(order.ThreadCount(), 3u);
    struct Case {
        size_t row;
        size_t thread;
        // Empty at the end of a thread even if more rows follow: row 2 has no next, though row 3
        // exists.
        std::optional<size_t> next;
        std::optional<size_t> previous;
    } const cases[] = {
        {0, 0, 1, std::nullopt}, {1, 0, 2, 0},
        {2, 0, std::nullopt, 1}, {3, 1, std::nullopt, std::nullopt},
        {4, 2, 5, std::nullopt}, {5, 2, std::nullopt, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(order.ThreadOfRow(c.row), c.thread) << c.row;
        EXPECT_EQ(order.NextInThread(c.row), c.next) << c.row;
        EXPECT_EQ(order.PreviousInThread(c.row), c.previous) << c.row;
    }
    // Row 6 is one past the last row. Asking about it is allowed and finds nothing.
    EXPECT_EQ(order.NextInThread(6), std::nullopt);
    EXPECT_EQ(order.PreviousInThread(6), std::nullopt);
    EXPECT_EQ(order.ThreadBegin(2), 4u);
    EXPECT_EQ(order.ThreadEnd(2), 6u);
}

// Dense IDs use a table, sparse ones a sorted list: both find every row and nothing else.
TEST(ThreadOrderTest, RowOfAnIdWithDenseAndSparseIds) {
    // The larger scale gives IDs from 100,000,000 to 600,000,000, which still fit int32_t.
    for (const int32_t scale : {1, 10000000}) {
        const ThreadOrder order = ThreeThreads(scale);
        for (size_t row = 0; row < order.RowCount(); ++row) {
            EXPECT_EQ(order.RowOf(order.Ids()[row]), row) << scale;
        }
        // Four kinds of absent ID: between two present ones, zero, negative, and above the
        // highest.
        EXPECT_EQ(order.RowOf(15 * scale), std::nullopt) << scale;
        EXPECT_EQ(order.RowOf(0), std::nullopt) << scale;
        EXPECT_EQ(order.RowOf(-5), std::nullopt) << scale;
        EXPECT_EQ(order.RowOf(70 * scale), std::nullopt) << scale;
    }
}

TEST(ThreadOrderTest, FilteredKeepsOrderThreadsAndDepths) {
    const ThreadOrder order = ThreeThreads(1);
    const ThreadOrder found = order.Filtered([](int32_t id) { return id == 30 || id >= 50; });
    EXPECT_EQ(std::vector<int32_t>(found.Ids().begin(), found.Ids().end()),
              (std::vector<int32_t>{30, 50, 60}));
    // Depths are not recomputed: 30 keeps depth 2 although the rows above it are gone, so a thread
    // of a filtered order need not start at depth 0.
    EXPECT_EQ(std::vector<int32_t>(found.Depths().begin(), found.Depths().end()),
              (std::vector<int32_t>{2, 0, 1}));
    // The thread of 40 lost its only row and disappears instead of staying as an empty range.
    EXPECT_EQ(found.ThreadCount(), 2u);
    EXPECT_EQ(found.NextInThread(0), std::nullopt);
    EXPECT_EQ(found.NextInThread(1), 2u);
    // IDs are looked up by their new rows: 60 moved from row 5 to row 2.
    EXPECT_EQ(found.RowOf(60), 2u);
    EXPECT_EQ(found.RowOf(40), std::nullopt);
    EXPECT_EQ(order.Filtered([](int32_t) { return false; }).ThreadCount(), 0u);
}

TEST(ThreadOrderTest, EmptyOrder) {
    ThreadOrder order;
    order.Finish();
    EXPECT_EQ(order.RowOf(1), std::nullopt);
    EXPECT_EQ(order.NextInThread(0), std::nullopt);
    EXPECT_EQ(order.PreviousInThread(0), std::nullopt);
}

}  // namespace
}  // namespace tolvaro::conversation
