// The thread order of all messages, kept in the file once computed: threading a million
// messages takes seconds, reading the result back a fraction of one, so a database opened again
// shows its threads at once. Two tables of their own beside the order keys (OrderKeys.h):
//
//   thread_rows  (ROW, ID, DEPTH, THREAD): the rows in thread order;
//   thread_stamp (VERSION, MESSAGES, LAST_ID, LINKS): what they were computed from: the
//                threading's version, the count and highest ID of the messages with keys and
//                the count of their links.
//
// Messages are only ever added, so a stamp that still matches means the stored order is the
// order the messages have; any change (an import, keys computed for messages an older version
// added) makes it stale, and it is computed and stored again. What is read back is checked
// against the messages it claims to order, so a damaged or crafted table is computed afresh
// rather than believed.
#pragma once

#include <cstdint>
#include <optional>

#include "core/conversation/ThreadMembership.h"
#include "core/conversation/ThreadOrder.h"
#include "core/store/Sqlite.h"

namespace tolvaro::store {

struct ThreadStamp {
    int64_t messages = 0;
    int64_t lastId = 0;
    int64_t links = 0;
    bool operator==(const ThreadStamp&) const = default;
};

// The count and highest ID of the messages with keys, the count of the links. Throws
// EngineError.
ThreadStamp CurrentThreadStamp(Connection& db);

// Whether an order is stored for the stamp given (and this version's threading), without reading
// it. Throws EngineError.
bool StoredThreadOrderMatches(Connection& db, const ThreadStamp& stamp);

// The stored order when its stamp is the one given and it orders exactly the messages with
// keys; nothing otherwise. Throws EngineError.
std::optional<conversation::ThreadOrder> ReadStoredThreadOrder(Connection& db,
                                                               const ThreadStamp& stamp);

// Only which thread each message is in and each thread's first message, read from the stored
// order when its stamp is the one given and it lists each of as many messages once; nothing
// otherwise. Several times faster than reading the order back. Throws EngineError.
std::optional<conversation::ThreadMembership> ReadStoredThreadMembership(Connection& db,
                                                                         const ThreadStamp& stamp);

// Replaces the stored order in one transaction of its own; does nothing inside a transaction the
// caller holds. Throws EngineError (the file is full, or may not be written): the order in
// memory is as good, only not kept.
void StoreThreadOrder(Connection& db, const conversation::ThreadOrder& order,
                      const ThreadStamp& stamp);

}  // namespace tolvaro::store
