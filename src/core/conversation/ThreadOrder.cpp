/*
 * Keeps the rows of all threads in flat arrays with one start position per thread, so that a
 * thread is the slice from its start to the next. StartThread opens a thread and AddRow appends to
 * the one opened last. Finish must follow the last row, because RowOf searches the lookup built
 * there; stepping within a thread needs only the starts and the row count.
 */
#include "core/conversation/ThreadOrder.h"

#include <algorithm>
#include <numeric>

namespace tolvaro::conversation {

void ThreadOrder::StartThread() {
    threadStarts_.push_back(static_cast<uint32_t>(ids_.size()));
}

void ThreadOrder::AddRow(int32_t id, int32_t depth) {
    ids_.push_back(id);
    depths_.push_back(depth);
}

void ThreadOrder::Finish() {
    rowById_.clear();
    sortedIds_.clear();
    rowOfSorted_.clear();
    if (ids_.empty()) return;
    const auto [lowest, highest] = std::minmax_element(ids_.begin(), ids_.end());
    const int64_t range = static_cast<int64_t>(*highest) - *lowest + 1;
    // Sparse IDs would waste a table: ten rows with IDs from 1 to 5000 span 5000, above the limit
    // of 1044, and go to the sorted arrays.
    if (range <= static_cast<int64_t>(ids_.size()) * 2 + 1024) {
        lowestId_ = *lowest;
        rowById_.assign(static_cast<size_t>(range), -1);
        for (size_t row = 0; row < ids_.size(); ++row) {
            rowById_[static_cast<size_t>(ids_[row] - lowestId_)] = static_cast<int32_t>(row);
        }
        return;
    }
    rowOfSorted_.resize(ids_.size());
    // Row numbers are sorted by their IDs, so both arrays share positions: IDs 900000, 5, 70000
    // give rows 1, 2, 0.
    std::iota(rowOfSorted_.begin(), rowOfSorted_.end(), 0u);
    std::sort(rowOfSorted_.begin(), rowOfSorted_.end(),
              [&](uint32_t a, uint32_t b) { return ids_[a] < ids_[b]; });
    sortedIds_.reserve(ids_.size());
    for (uint32_t row : rowOfSorted_) sortedIds_.push_back(ids_[row]);
}

size_t ThreadOrder::ThreadOfRow(size_t row) const {
    // Finds the first start beyond the row, which belongs to the following thread: with starts 0,
    // 3, 5, row 4 stops at index 2 and gives thread 1. Some start must be at or below the row, or
    // the subtraction wraps.
    const auto next =
        std::upper_bound(threadStarts_.begin(), threadStarts_.end(), static_cast<uint32_t>(row));
    return static_cast<size_t>(next - threadStarts_.begin()) - 1;
}

size_t ThreadOrder::ThreadEnd(size_t thread) const {
    return thread + 1 < threadStarts_.size() ? threadStarts_[thread + 1] : ids_.size();
}

std::optional<size_t> ThreadOrder::RowOf(int32_t id) const {
    if (!rowById_.empty()) {
        const int64_t offset = static_cast<int64_t>(id) - lowestId_;
        if (offset < 0 || offset >= static_cast<int64_t>(rowById_.size())) return std::nullopt;
        const int32_t row = rowById_[static_cast<size_t>(offset)];
        if (row < 0) return std::nullopt;
        return static_cast<size_t>(row);
    }
    const auto found = std::lower_bound(sortedIds_.begin(), sortedIds_.end(), id);
    if (found == sortedIds_.end() || *found != id) return std::nullopt;
    return rowOfSorted_[static_cast<size_t>(found - sortedIds_.begin())];
}

std::optional<size_t> ThreadOrder::NextInThread(size_t row) const {
    // The size check runs first, so ThreadOfRow gets only existing rows.
    if (row + 1 >= ids_.size() || row + 1 >= ThreadEnd(ThreadOfRow(row))) return std::nullopt;
    return row + 1;
}

std::optional<size_t> ThreadOrder::PreviousInThread(size_t row) const {
    if (row == 0 || row >= ids_.size() || row == ThreadBegin(ThreadOfRow(row))) {
        return std::nullopt;
    }
    return row - 1;
}

}  // namespace tolvaro::conversation
