// Folding the threads of a million-row thread order, as the list does on Left, Right, "*" and a
// backslash, and turning the order round for newest first. Each step is timed beside a
// yardstick measured in the same run and in turns with it: copying the million IDs into a new
// vector, the least work any new row list costs.
//
// The order is synthetic: threads of 1 to 15 messages (a mean of 8), depths up to 6, sort
// times rising with the thread. A fold lists the rows shown (ThreadFolds::ShownRows) and makes
// their ID list, as MessageCursor does.
//
// Environment: TOLVARO_BENCH_ROWS (default 1000000, at least 1000).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <vector>

#include "Timing.h"
#include "core/conversation/NewestThreadsFirst.h"
#include "core/conversation/ThreadFolds.h"
#include "core/conversation/ThreadOrder.h"

namespace {

using tolvaro::bench::Time;
using tolvaro::bench::Timed;
using tolvaro::conversation::ThreadFolds;
using tolvaro::conversation::ThreadOrder;

int64_t RowsWanted() {
    const char* text = std::getenv("TOLVARO_BENCH_ROWS");
    const int64_t rows = text != nullptr ? std::atoll(text) : 1000000;
    return std::max<int64_t>(rows, 1000);
}

struct Synthetic {
    ThreadOrder order;
    std::vector<std::optional<int64_t>> sortTimes;
};

Synthetic MakeOrder(int64_t rows) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(1, 15);
    Synthetic made;
    int32_t id = 1;
    while (id <= rows) {
        made.order.StartThread();
        const int messages = size(random);
        for (int i = 0; i < messages && id <= rows; ++i, ++id) {
            made.order.AddRow(id, i == 0 ? 0 : 1 + static_cast<int>(random() % 6));
            made.sortTimes.push_back(1700000000 + static_cast<int64_t>(random() % 100000000));
        }
    }
    made.order.Finish();
    return made;
}

std::vector<int32_t> ListedIds(const ThreadOrder& order, const ThreadFolds& folds) {
    const std::vector<uint32_t> shown = folds.ShownRows(order);
    std::vector<int32_t> ids;
    ids.reserve(shown.size());
    for (uint32_t row : shown) ids.push_back(order.Ids()[row]);
    return ids;
}

struct Best {
    double wall = 1e9;
    double processor = 1e9;
    void Note(const Timed& t) {
        wall = std::min(wall, t.wall);
        processor = std::min(processor, t.processor);
    }
};

}  // namespace

int main() {
    const int64_t rows = RowsWanted();
    const Synthetic made = MakeOrder(rows);
    const ThreadOrder& order = made.order;
    std::printf("%lld rows in %zu threads\n", static_cast<long long>(rows), order.ThreadCount());

    enum Step { kYard, kCollapseAll, kExpandAll, kCollapseOne, kNewestFirst, kSteps };
    const char* const names[] = {"yardstick: copy the IDs", "collapse all (\\)", "expand all (*)",
                                 "collapse one thread (Left)", "newest threads first"};
    Best best[kSteps];
    size_t sink = 0;
    for (int turn = 0; turn < 5; ++turn) {
        best[kYard].Note(Time([&] {
            std::vector<int32_t> copy(order.Ids().begin(), order.Ids().end());
            sink += copy.size();
        }));
        ThreadFolds folds;
        best[kCollapseAll].Note(Time([&] {
            folds.SetAll(true);
            sink += ListedIds(order, folds).size();
        }));
        best[kExpandAll].Note(Time([&] {
            folds.SetAll(false);
            sink += ListedIds(order, folds).size();
        }));
        best[kCollapseOne].Note(Time([&] {
            folds.Set(order.Ids()[order.ThreadBegin(order.ThreadCount() / 2)], true);
            sink += ListedIds(order, folds).size();
        }));
        best[kNewestFirst].Note(Time([&] {
            sink += tolvaro::conversation::NewestThreadsFirst(order, made.sortTimes).RowCount();
        }));
    }
    std::printf("%-30s %10s %10s %8s\n", "best of 5", "wall ms", "cpu ms", "x yard");
    for (int step = 0; step < kSteps; ++step) {
        std::printf("%-30s %10.2f %10.2f %8.2f\n", names[step], best[step].wall * 1e3,
                    best[step].processor * 1e3, best[step].wall / best[kYard].wall);
    }
    return sink == 0 ? 1 : 0;
}
