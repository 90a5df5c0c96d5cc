// The thread order turned round for "newest first": the threads by their latest message, the
// newest thread on top, each thread's own rows kept in their tree order, since an answer still
// reads below what it answers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/conversation/ThreadOrder.h"

namespace tolvaro::conversation {

// sortTimes holds a time (UTC seconds, MessageDate.h) for each row of the order, nothing where the
// date could not be read. A thread's latest message is its latest known time, its highest ID
// among equal times; threads with no known time at all come last, the highest ID first, as the
// date order lists unreadable dates after the others.
ThreadOrder NewestThreadsFirst(const ThreadOrder& order,
                               std::span<const std::optional<int64_t>> sortTimes);

}  // namespace tolvaro::conversation
