/*
 * Reduces each thread to the key of its latest message, sorts the thread numbers by that key in
 * descending order, then copies the threads' rows block by block into a new order. The input order
 * is only read. StartThread has to precede a thread's rows and Finish has to follow the last one,
 * as it builds the ID lookup of the result.
 */
#include "core/conversation/NewestThreadsFirst.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <tuple>
#include <vector>

namespace tolvaro::conversation {
namespace {

struct Latest {
    bool known = false;
    int64_t time = std::numeric_limits<int64_t>::min();
    int32_t id = std::numeric_limits<int32_t>::min();

    auto Key() const { return std::tie(known, time, id); }
};

Latest LatestOf(const ThreadOrder& order, size_t thread,
                std::span<const std::optional<int64_t>> sortTimes) {
    Latest latest;
    for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row) {
        Latest candidate;
        candidate.id = order.Ids()[row];
        // Rows beyond the end of sortTimes count as having no known time.
        if (row < sortTimes.size() && sortTimes[row]) {
            candidate.known = true;
            candidate.time = *sortTimes[row];
        }
        if (latest.Key() < candidate.Key()) latest = candidate;
    }
    return latest;
}

}  // namespace

ThreadOrder NewestThreadsFirst(const ThreadOrder& order,
                               std::span<const std::optional<int64_t>> sortTimes) {
    std::vector<Latest> latest(order.ThreadCount());
    for (size_t thread = 0; thread < latest.size(); ++thread)
        latest[thread] = LatestOf(order, thread, sortTimes);
    std::vector<size_t> threads(order.ThreadCount());
    std::iota(threads.begin(), threads.end(), size_t{0});
    // The swapped operands sort descending: keys (true, 50, 7), (false, min, 9) and (true, 90, 3)
    // come out with time 90 first, then 50, then the unknown one.
    std::stable_sort(threads.begin(), threads.end(),
                     [&](size_t a, size_t b) { return latest[b].Key() < latest[a].Key(); });
    ThreadOrder turned;
    for (size_t thread : threads) {
        turned.StartThread();
        for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row)
            turned.AddRow(order.Ids()[row], order.Depths()[row]);
    }
    turned.Finish();
    return turned;
}

}  // namespace tolvaro::conversation
