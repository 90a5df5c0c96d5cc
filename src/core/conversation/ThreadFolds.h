// Which threads of a thread order are collapsed to their first row, as a reader folds them in
// the list. A thread is named by the ID of its first row, so the folds outlast a new listing of
// the same threads (messages added, the found view), and "all collapsed" is one flag rather than
// a million names: the names kept are the threads that differ from it.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "core/conversation/ThreadOrder.h"

namespace tolvaro::conversation {

class ThreadFolds {
  public:
    bool Collapsed(int32_t firstId) const { return all_ != differing_.contains(firstId); }
    void Set(int32_t firstId, bool collapsed);
    void SetAll(bool collapsed);
    bool AnyCollapsed() const { return all_ || !differing_.empty(); }

    // The rows of the order shown, ascending: every row of an expanded thread, the first row
    // alone of a collapsed one.
    std::vector<uint32_t> ShownRows(const ThreadOrder& order) const;

  private:
    bool all_ = false;
    std::unordered_set<int32_t> differing_;
};

}  // namespace tolvaro::conversation
