// The IDs of an order in either direction, as the cursor lists them. Descending turns the ID,
// subject, date and author orders round as they are; the thread order keeps each thread's rows
// in their tree order and puts the thread with the newest message first
// (conversation::NewestThreadsFirst).
#pragma once

#include <cstdint>
#include <vector>

#include "core/conversation/ThreadOrder.h"
#include "core/store/MessageStore.h"

namespace tolvaro::store {

enum class SortDirection { Ascending, Descending };

// Every ID in the order and direction; for the thread order the IDs of ThreadsInDirection.
// Throws EngineError.
std::vector<int32_t> ListIds(MessageStore& store, SortOrder order, SortDirection direction);

// The thread order of all messages in the direction: descending reads the messages' sort times
// to find each thread's latest. Throws EngineError.
conversation::ThreadOrder ThreadsInDirection(MessageStore& store, SortDirection direction);

}  // namespace tolvaro::store
