// Which thread each message of a thread order is in, and each thread's first message, without
// the order's rows and depths: what counting messages by their threads needs, and cheaper to read
// back from the file than the whole order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/conversation/ThreadOrder.h"

namespace tolvaro::conversation {

class ThreadMembership {
  public:
    // Building, row by row in thread order: the threads numbered 0, 1, ... in order, a thread's
    // first row first. Finish makes the lookup; false when an ID came twice or a thread number
    // out of turn (the membership is then empty).
    void Add(int32_t id, int32_t thread);
    bool Finish();

    static ThreadMembership Of(const ThreadOrder& order);

    // The thread of a message; -1 for one that is not in the order.
    int32_t ThreadOf(int32_t id) const;
    // The message of a thread's first row: its top, or the earliest answer to a missing top.
    int32_t FirstIdOf(int32_t thread) const { return firstIds_[static_cast<size_t>(thread)]; }
    size_t ThreadCount() const { return firstIds_.size(); }

  private:
    std::vector<std::pair<int32_t, int32_t>> rows_;  // (ID, thread), until Finish
    std::vector<int32_t> firstIds_;
    // By (id - lowestId_) when the IDs are dense, as the store's are; otherwise sorted pairs.
    int32_t lowestId_ = 0;
    std::vector<int32_t> threadById_;
    std::vector<std::pair<int32_t, int32_t>> sorted_;
    bool ordered_ = true;
};

}  // namespace tolvaro::conversation
