#include "core/conversation/NewestThreadsFirst.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/conversation/ThreadFolds.h"

namespace tolvaro::conversation {
namespace {

struct Row {
    int32_t id;
    int32_t depth;
    std::optional<int64_t> time;
};

// Threads as lists of rows; the times go beside the rows of the order.
ThreadOrder Order(const std::vector<std::vector<Row>>& threads,
                  std::vector<std::optional<int64_t>>& times) {
    ThreadOrder order;
    for (const std::vector<Row>& thread : threads) {
        order.StartThread();
        for (const Row& row : thread) {
            order.AddRow(row.id, row.depth);
            times.push_back(row.time);
        }
    }
    order.Finish();
    return order;
}

// The rows as "id/depth", a "|" before each thread but the first.
std::string Shape(const ThreadOrder& order) {
    std::string shape;
    for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
        if (thread > 0) shape += "| ";
        for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row)
            shape +=
                std::to_string(order.Ids()[row]) + "/" + std::to_string(order.Depths()[row]) + " ";
    }
    return shape;
}

// A thread ranks by its latest message, not its first; equal times by the higher ID; threads
// without a readable date come last, the highest ID first. The rows inside keep their order.
TEST(NewestThreadsFirstTest, ThreadsByTheirLatestMessage) {
    std::vector<std::optional<int64_t>> times;
    const ThreadOrder order = Order({{{1, 0, 100}, {2, 1, 900}, {3, 2, std::nullopt}},
                                     {{4, 0, 500}},
                                     {{5, 0, std::nullopt}, {9, 1, std::nullopt}},
                                     {{6, 0, 500}, {7, 1, 400}},
                                     {{8, 0, std::nullopt}}},
                                    times);
    EXPECT_EQ(Shape(NewestThreadsFirst(order, times)),
              "1/0 2/1 3/2 | 6/0 7/1 | 4/0 | 5/0 9/1 | 8/0 ");
    const ThreadOrder turned = NewestThreadsFirst(order, times);
    EXPECT_EQ(turned.RowOf(7), 4u);
    EXPECT_EQ(Shape(NewestThreadsFirst(ThreadOrder(), {})), "");
}

// Folded threads show their first row alone; one flag folds all, and a thread can differ.
TEST(NewestThreadsFirstTest, FoldsShowTheFirstRowOfACollapsedThread) {
    std::vector<std::optional<int64_t>> times;
    const ThreadOrder order =
        Order({{{1, 0, 1}, {2, 1, 2}}, {{3, 0, 3}}, {{4, 0, 4}, {5, 1, 5}}}, times);
    ThreadFolds folds;
    EXPECT_EQ(folds.ShownRows(order), (std::vector<uint32_t>{0, 1, 2, 3, 4}));
    folds.Set(4, true);
    EXPECT_EQ(folds.ShownRows(order), (std::vector<uint32_t>{0, 1, 2, 3}));
    folds.SetAll(true);
    EXPECT_EQ(folds.ShownRows(order), (std::vector<uint32_t>{0, 2, 3}));
    folds.Set(1, false);
    EXPECT_EQ(folds.ShownRows(order), (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(folds.AnyCollapsed());
    folds.SetAll(false);
    EXPECT_FALSE(folds.AnyCollapsed());
}

}  // namespace
}  // namespace tolvaro::conversation
