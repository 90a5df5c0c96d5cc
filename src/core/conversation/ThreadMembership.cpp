/*
 * Collects (ID, thread) pairs row by row, then turns them into one of two lookups: a table indexed
 * by ID offset when the IDs lie close together, or pairs sorted by ID for binary search. The calls
 * go Add, Finish, ThreadOf, since both lookups stay empty until Finish. ThreadOf tells from a
 * non-empty table which lookup is in use.
 */
#include "core/conversation/ThreadMembership.h"

#include <algorithm>

namespace tolvaro::conversation {

void ThreadMembership::Add(int32_t id, int32_t thread) {
    const auto next = static_cast<int32_t>(firstIds_.size());
    // The next unused number opens a thread, whose first ID is kept, and the current number
    // continues it: after threads 0, 0, 1 only 1 or 2 is in turn.
    if (thread == next) {
        firstIds_.push_back(id);
    } else if (thread != next - 1) {
        ordered_ = false;
    }
    rows_.emplace_back(id, thread);
}

bool ThreadMembership::Finish() {
    std::vector<std::pair<int32_t, int32_t>> rows = std::move(rows_);
    rows_.clear();
    auto fail = [this] {
        firstIds_.clear();
        threadById_.clear();
        sorted_.clear();
        return false;
    };
    if (!ordered_) return fail();
    if (rows.empty()) return true;
    const auto [lowest, highest] = std::minmax_element(
        rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int64_t range = static_cast<int64_t>(highest->first) - lowest->first + 1;
    // Limits the table's size by the row count: 1000 rows may span up to 3024 IDs. The span is
    // computed in 64 bits, as the distance between two int32_t values can overflow 32.
    if (range <= static_cast<int64_t>(rows.size()) * 2 + 1024) {
        lowestId_ = lowest->first;
        threadById_.assign(static_cast<size_t>(range), -1);
        for (const auto& [id, thread] : rows) {
            int32_t& slot = threadById_[static_cast<size_t>(id - lowestId_)];
            // A slot still at -1 is unused, so a thread number found here means the ID came
            // before. Slots left at -1 later answer ThreadOf for IDs in the gaps.
            if (slot >= 0) return fail();
            slot = thread;
        }
        return true;
    }
    sorted_ = std::move(rows);
    // Sorting brings equal IDs side by side, which adjacent_find relies on.
    std::sort(sorted_.begin(), sorted_.end());
    const auto twice =
        std::adjacent_find(sorted_.begin(), sorted_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; });
    if (twice != sorted_.end()) return fail();
    return true;
}

ThreadMembership ThreadMembership::Of(const ThreadOrder& order) {
    ThreadMembership membership;
    const std::span<const int32_t> ids = order.Ids();
    for (size_t thread = 0; thread < order.ThreadCount(); ++thread)
        for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row)
            membership.Add(ids[row], static_cast<int32_t>(thread));
    // An order lists every message once: Finish cannot fail on it.
    membership.Finish();
    return membership;
}

int32_t ThreadMembership::ThreadOf(int32_t id) const {
    if (!threadById_.empty()) {
        const int64_t offset = static_cast<int64_t>(id) - lowestId_;
        if (offset < 0 || offset >= static_cast<int64_t>(threadById_.size())) return -1;
        return threadById_[static_cast<size_t>(offset)];
    }
    const auto found =
        std::lower_bound(sorted_.begin(), sorted_.end(), id,
                         [](const auto& row, int32_t wanted) { return row.first < wanted; });
    if (found == sorted_.end() || found->first != id) return -1;
    return found->second;
}

}  // namespace tolvaro::conversation
