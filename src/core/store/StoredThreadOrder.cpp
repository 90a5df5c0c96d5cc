/*
 * Keeps a computed thread order in two tables and hands it back only while it still fits the
 * messages. A caller takes the current stamp, tries to read the order stored for it, and on
 * nullopt can compute the order and store it under that stamp. Both readers first compare the
 * stamp and then check the rows as they stream in, giving up at the first one that breaks the
 * order. Rows and stamp are replaced in one transaction, so a stamp is not left describing rows of
 * another run.
 */
#include "core/store/StoredThreadOrder.h"

#include <sqlite3.h>

#include <algorithm>
#include <span>
#include <vector>

#include "core/store/OrderKeys.h"

namespace tolvaro::store {

namespace {

// Grows whenever conversation::BuildThreads would order the same messages differently, so that an
// order stored by another version is computed again. Version 2: subjects join only answers
// near in time, and a missing first message's answers stand under the earliest of them.
constexpr int64_t kThreadingVersion = 2;

// ROW is the table's rowid, so reading ORDER BY ROW follows the table itself and needs no sort.
constexpr const char* kCreateSql =
    "CREATE TABLE IF NOT EXISTS thread_rows ("
    " ROW INTEGER PRIMARY KEY, ID INTEGER, DEPTH INTEGER, THREAD INTEGER);"
    "CREATE TABLE IF NOT EXISTS thread_stamp ("
    " VERSION INTEGER, MESSAGES INTEGER, LAST_ID INTEGER, LINKS INTEGER)";

bool HasStoredOrder(Connection& db) {
    return db.QueryInt(
               "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
               " AND name IN ('thread_rows', 'thread_stamp')") == 2;
}

// The IDs of the order, sorted, are exactly those with keys.
bool OrdersTheMessagesWithKeys(Connection& db, std::vector<int32_t> ids) {
    // Both sides ascend, so one pass compares them. IDs 3, 1, 2 sort to 1, 2, 3 and fail against
    // keys 1, 2, 4 at the third. A duplicate fails too: 1, 1, 2 against 1, 2, 3 differs at the
    // second.
    std::sort(ids.begin(), ids.end());
    Statement keys(db, "SELECT ID FROM message_keys ORDER BY ID");
    size_t at = 0;
    while (keys.Step()) {
        if (at >= ids.size() || ids[at] != keys.ColumnInt(0)) return false;
        ++at;
    }
    // False when the keys ran out first, with IDs left over that have none.
    return at == ids.size();
}

}  // namespace

ThreadStamp CurrentThreadStamp(Connection& db) {
    Statement s(db, "SELECT count(*), max(ID) FROM message_keys");
    // An aggregate without GROUP BY gives one row even for an empty table; max(ID) is then NULL
    // and reads as 0.
    s.Step();
    ThreadStamp stamp{s.ColumnInt64(0), s.ColumnInt64(1), 0};
    s.Reset();
    // The links table may be absent, and preparing a query on it would then throw; links stays 0
    // in that case.
    const bool hasLinks = db.QueryInt(
                              "SELECT count(*) FROM sqlite_schema WHERE type = 'table'"
                              " AND name = 'message_links'") != 0;
    if (hasLinks) stamp.links = db.QueryInt("SELECT count(*) FROM message_links");
    return stamp;
}

bool StoredThreadOrderMatches(Connection& db, const ThreadStamp& stamp) {
    // Must come first: the SELECT below cannot be prepared without thread_stamp.
    if (!HasStoredOrder(db)) return false;
    // In a file that may not be written, keys of another version are computed afresh in
    // temporary tables each time, and the stored order is of the old ones.
    if (OrderKeysOfAnotherVersion(db)) return false;
    Statement s(db, "SELECT VERSION, MESSAGES, LAST_ID, LINKS FROM thread_stamp");
    // An empty stamp table gives no row and so counts as no match.
    return s.Step() && s.ColumnInt64(0) == kThreadingVersion &&
           ThreadStamp{s.ColumnInt64(1), s.ColumnInt64(2), s.ColumnInt64(3)} == stamp;
}

std::optional<conversation::ThreadOrder> ReadStoredThreadOrder(Connection& db,
                                                               const ThreadStamp& stamp) {
    if (!StoredThreadOrderMatches(db, stamp)) return std::nullopt;
    conversation::ThreadOrder order;
    std::vector<int32_t> ids;
    // The clamp keeps a negative count from turning into a huge size_t.
    ids.reserve(static_cast<size_t>(std::max<int64_t>(stamp.messages, 0)));
    Statement rows(db, "SELECT ID, DEPTH, THREAD FROM thread_rows ORDER BY ROW");
    // With -1 before the first row, thread 0 counts as a new thread and is started. Rows of
    // (thread, depth) (0,0), (0,1), (0,2), (0,1), (1,0) pass; (0,0), (0,2) is refused, since 2 is
    // more than 0 + 1.
    int64_t thread = -1;
    int64_t depth = -1;
    while (rows.Step()) {
        const int64_t id = rows.ColumnInt64(0);
        const int64_t rowDepth = rows.ColumnInt64(1);
        const int64_t rowThread = rows.ColumnInt64(2);
        // Threads follow one another; each begins at depth 0 and goes at most one deeper a row.
        if (rowThread != thread) {
            if (rowThread != thread + 1 || rowDepth != 0) return std::nullopt;
            order.StartThread();
            thread = rowThread;
        } else if (rowDepth < 0 || rowDepth > depth + 1) {
            return std::nullopt;
        }
        // Checked on the 64-bit value, before the casts below narrow it.
        if (id < 1 || id > stamp.lastId) return std::nullopt;
        depth = rowDepth;
        order.AddRow(static_cast<int32_t>(id), static_cast<int32_t>(rowDepth));
        ids.push_back(static_cast<int32_t>(id));
    }
    // Comparing the counts costs nothing, so it comes before the walk through message_keys.
    if (static_cast<int64_t>(ids.size()) != stamp.messages) return std::nullopt;
    if (!OrdersTheMessagesWithKeys(db, std::move(ids))) return std::nullopt;
    order.Finish();
    return order;
}

// Cheaper than ReadStoredThreadOrder because it neither compares the IDs with message_keys nor
// checks depths past a thread's first row. It relies on the ID range, the row count and the result
// of Finish instead.
std::optional<conversation::ThreadMembership> ReadStoredThreadMembership(Connection& db,
                                                                         const ThreadStamp& stamp) {
    if (!StoredThreadOrderMatches(db, stamp)) return std::nullopt;
    conversation::ThreadMembership membership;
    Statement rows(db, "SELECT ID, DEPTH, THREAD FROM thread_rows ORDER BY ROW");
    int64_t count = 0;
    int64_t thread = -1;
    while (rows.Step()) {
        const int64_t id = rows.ColumnInt64(0);
        const int64_t rowThread = rows.ColumnInt64(2);
        if (id < 1 || id > stamp.lastId) return std::nullopt;
        // Threads follow one another, each beginning at depth 0.
        if (rowThread != thread) {
            if (rowThread != thread + 1 || rows.ColumnInt64(1) != 0) return std::nullopt;
            thread = rowThread;
        }
        membership.Add(static_cast<int32_t>(id), static_cast<int32_t>(thread));
        ++count;
    }
    if (count != stamp.messages || !membership.Finish()) return std::nullopt;
    return membership;
}

void StoreThreadOrder(Connection& db, const conversation::ThreadOrder& order,
                      const ThreadStamp& stamp) {
    // Autocommit is off while a transaction is open, and the BEGIN below would fail in it.
    if (sqlite3_get_autocommit(db.Handle()) == 0) return;
    Transaction transaction(db);
    db.Execute(kCreateSql);
    // The old rows would clash with the new ROW values, and StoredThreadOrderMatches reads a
    // single stamp row, so both tables are emptied. If a later step throws, the rollback brings
    // the former order back.
    db.Execute("DELETE FROM thread_rows; DELETE FROM thread_stamp");
    // Prepared after kCreateSql has run, as the table must exist by then. Being declared after the
    // transaction, it is also finalized before a rollback.
    Statement insert(db, "INSERT INTO thread_rows (ROW, ID, DEPTH, THREAD) VALUES (?, ?, ?, ?)");
    const std::span<const int32_t> ids = order.Ids();
    const std::span<const int32_t> depths = order.Depths();
    for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
        // Row indexes ids and depths across all threads, not within one, and is stored as ROW;
        // this is what lets the readers restore the sequence.
        for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row) {
            // SQLite refuses to bind to a statement that was stepped and not reset, so each pass
            // ends with a reset.
            ResetOnExit reset(insert);
            insert.BindInt(1, static_cast<int64_t>(row));
            insert.BindInt(2, ids[row]);
            insert.BindInt(3, depths[row]);
            insert.BindInt(4, static_cast<int64_t>(thread));
            insert.Step();
        }
    }
    Statement s(db,
                "INSERT INTO thread_stamp (VERSION, MESSAGES, LAST_ID, LINKS) VALUES (?, ?, ?, ?)");
    s.BindInt(1, kThreadingVersion);
    s.BindInt(2, stamp.messages);
    s.BindInt(3, stamp.lastId);
    s.BindInt(4, stamp.links);
    s.Step();
    s.Reset();
    transaction.Commit();
}

}  // namespace tolvaro::store
