/*
 * Keeps the record of web fetches in two SQLite tables, one row per list and one per list and
 * month. RememberList makes the tables when needed and gives the id under which RecordMonth then
 * stores months. RecordMonth does not make the tables itself, so RememberList or
 * EnsureFetchedLists has to come first. ReadFetchedLists only reads, and leaves a database without
 * the tables as it is.
 */
#include "core/fetch/FetchedLists.h"

namespace tolvaro::fetch {

// Both tables must be there. With just one, the answer is false, and EnsureFetchedLists adds the
// other, its IF NOT EXISTS passing over the one present.
bool HasFetchedLists(store::Connection& db) {
    return store::TableExists(db, "main", "fetched_lists") &&
           store::TableExists(db, "main", "fetched_months");
}

void EnsureFetchedLists(store::Connection& db) {
    if (HasFetchedLists(db)) return;
    store::Transaction transaction(db);
    db.Execute(
        "CREATE TABLE IF NOT EXISTS fetched_lists (ID INTEGER PRIMARY KEY, ADDRESS TEXT NOT NULL "
        "UNIQUE, KIND TEXT NOT NULL, ADDED INTEGER NOT NULL)");
    db.Execute(
        "CREATE TABLE IF NOT EXISTS fetched_months (LIST INTEGER NOT NULL, MONTH TEXT NOT NULL, "
        "URL TEXT NOT NULL, ETAG TEXT NOT NULL, LAST_MODIFIED TEXT NOT NULL, SIZE INTEGER NOT "
        "NULL, FETCHED INTEGER NOT NULL, MESSAGES INTEGER NOT NULL, PRIMARY KEY (LIST, MONTH))");
    transaction.Commit();
}

std::vector<FetchedList> ReadFetchedLists(store::Connection& db) {
    std::vector<FetchedList> lists;
    if (!HasFetchedLists(db)) return lists;
    store::Statement listRows(db, "SELECT ID, ADDRESS, KIND, ADDED FROM fetched_lists ORDER BY ID");
    while (listRows.Step())
        lists.push_back({listRows.ColumnInt64(0),
                         listRows.ColumnBytes(1),
                         listRows.ColumnBytes(2),
                         listRows.ColumnInt64(3),
                         {}});
    // Prepared once and bound anew for each list.
    store::Statement monthRows(db,
                               "SELECT MONTH, URL, ETAG, LAST_MODIFIED, SIZE, FETCHED, MESSAGES "
                               "FROM fetched_months WHERE LIST = ?");
    for (FetchedList& list : lists) {
        // SQLite refuses to bind a statement that has been stepped and not reset.
        monthRows.Reset();
        monthRows.BindInt(1, list.id);
        while (monthRows.Step()) {
            FetchedMonth month{monthRows.ColumnBytes(0), monthRows.ColumnBytes(1),
                               monthRows.ColumnBytes(2), monthRows.ColumnBytes(3),
                               monthRows.ColumnInt64(4), monthRows.ColumnInt64(5),
                               monthRows.ColumnInt64(6)};
            // The pair copies its key before the month is moved into the value, so the key is
            // still whole.
            list.months.emplace(month.month, std::move(month));
        }
    }
    monthRows.Reset();
    return lists;
}

int64_t RememberList(store::Connection& db, const std::string& address, const std::string& kind,
                     int64_t now) {
    // Called before the transaction below is opened, because it may open one of its own.
    EnsureFetchedLists(db);
    store::Transaction transaction(db);
    // For a known address only KIND changes: the row keeps its ID, to which its months refer, and
    // its first ADDED time.
    store::Statement insert(db,
                            "INSERT INTO fetched_lists (ADDRESS, KIND, ADDED) VALUES (?, ?, ?) "
                            "ON CONFLICT (ADDRESS) DO UPDATE SET KIND = excluded.KIND");
    insert.BindText(1, address);
    insert.BindText(2, kind);
    insert.BindInt(3, now);
    insert.Step();
    insert.Reset();
    // Looked up by address, since SQLite's last insert rowid does not name the row when the
    // conflict turned the insert into an update.
    store::Statement id(db, "SELECT ID FROM fetched_lists WHERE ADDRESS = ?");
    id.BindText(1, address);
    id.Step();
    const int64_t listId = id.ColumnInt64(0);
    id.Reset();
    transaction.Commit();
    return listId;
}

void RecordMonth(store::Connection& db, int64_t list, const FetchedMonth& month) {
    store::Transaction transaction(db);
    store::Statement insert(
        db,
        "INSERT OR REPLACE INTO fetched_months (LIST, MONTH, URL, ETAG, "
        "LAST_MODIFIED, SIZE, FETCHED, MESSAGES) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.BindInt(1, list);
    insert.BindText(2, month.month);
    insert.BindText(3, month.url);
    insert.BindText(4, month.etag);
    insert.BindText(5, month.lastModified);
    insert.BindInt(6, month.size);
    insert.BindInt(7, month.fetchedAt);
    insert.BindInt(8, month.messages);
    insert.Step();
    insert.Reset();
    transaction.Commit();
}

}  // namespace tolvaro::fetch
