/*
 * Records folds as exceptions to a default state and derives the visible rows from them.
 */
#include "core/conversation/ThreadFolds.h"

namespace tolvaro::conversation {

void ThreadFolds::Set(int32_t firstId, bool collapsed) {
    // With all_ true, Set(7, false) inserts 7 and Set(7, true) erases it again.
    if (collapsed == all_)
        differing_.erase(firstId);
    else
        differing_.insert(firstId);
}

void ThreadFolds::SetAll(bool collapsed) {
    all_ = collapsed;
    // Old exceptions would otherwise read inverted under a changed default.
    differing_.clear();
}

std::vector<uint32_t> ThreadFolds::ShownRows(const ThreadOrder& order) const {
    std::vector<uint32_t> rows;
    rows.reserve(AnyCollapsed() ? order.ThreadCount() : order.RowCount());
    for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
        const size_t begin = order.ThreadBegin(thread);
        // Reads the thread's first row, so each thread needs at least one.
        const size_t end = Collapsed(order.Ids()[begin]) ? begin + 1 : order.ThreadEnd(thread);
        for (size_t row = begin; row < end; ++row) rows.push_back(static_cast<uint32_t>(row));
    }
    return rows;
}

}  // namespace tolvaro::conversation
