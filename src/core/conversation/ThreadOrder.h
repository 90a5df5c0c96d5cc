// The thread order of a set of messages: every message once, each thread's messages together,
// each message after the one it answers and indented one level deeper. It is one more order
// of the viewer's cursor (an ordered list of IDs) with a depth for each row, and it answers
// "the next and the previous message in this thread".
//
// Rows are counted from 0. A thread is a run of consecutive rows; its first row has depth 0.
// Messages whose common parent is missing from the database form one thread, headed by the
// earliest of them (see Threading.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tolvaro::conversation {

class ThreadOrder {
  public:
    // Building, thread by thread: StartThread, then the thread's rows in order; Finish at the
    // end makes the lookup by ID.
    void StartThread();
    void AddRow(int32_t id, int32_t depth);
    void Finish();

    std::span<const int32_t> Ids() const { return ids_; }
    std::span<const int32_t> Depths() const { return depths_; }
    size_t RowCount() const { return ids_.size(); }
    size_t ThreadCount() const { return threadStarts_.size(); }

    // The thread of a row, and the first row and one past the last row of a thread.
    size_t ThreadOfRow(size_t row) const;
    size_t ThreadBegin(size_t thread) const { return threadStarts_[thread]; }
    size_t ThreadEnd(size_t thread) const;

    // The row of a message; nothing for an ID that is not listed. Of IDs listed twice, one.
    std::optional<size_t> RowOf(int32_t id) const;

    // The rows whose IDs the function accepts, in the same order and threads, each keeping its
    // depth: the found view in thread order shows a found answer as deep as it is in its
    // thread, also when the messages above it were not found. Threads without an accepted row
    // are left out.
    template <typename Accept>
    ThreadOrder Filtered(Accept&& accept) const {
        ThreadOrder kept;
        for (size_t thread = 0; thread < ThreadCount(); ++thread) {
            bool started = false;
            for (size_t row = ThreadBegin(thread); row < ThreadEnd(thread); ++row) {
                if (!accept(ids_[row])) continue;
                if (!started) kept.StartThread();
                started = true;
                kept.AddRow(ids_[row], depths_[row]);
            }
        }
        kept.Finish();
        return kept;
    }

    // The row after and before a row within its thread; nothing at the thread's ends.
    std::optional<size_t> NextInThread(size_t row) const;
    std::optional<size_t> PreviousInThread(size_t row) const;

  private:
    std::vector<int32_t> ids_;
    std::vector<int32_t> depths_;
    std::vector<uint32_t> threadStarts_;
    // Lookup by ID: a table indexed by (id - lowestId_) when the IDs are dense, as the store's
    // are; otherwise the IDs sorted, beside their rows.
    int32_t lowestId_ = 0;
    std::vector<int32_t> rowById_;
    std::vector<int32_t> sortedIds_;
    std::vector<uint32_t> rowOfSorted_;
};

}  // namespace tolvaro::conversation
