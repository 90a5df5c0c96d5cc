// The lists a database was filled from over the web, kept in the database itself so that an
// update knows what to ask for: each list's address and kind, and each month fetched with the
// validators the server sent (ETag, Last-Modified), its size, when it was fetched and how many
// messages it held. The two tables are made by the first fetch, in any database of format 2 on,
// without changing its format: programs that do not know them never look at them
// (docs/database.md).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/store/Sqlite.h"

namespace tolvaro::fetch {

struct FetchedMonth {
    std::string month;  // "2026-03", or a file's name (ArchiveMonth)
    std::string url;
    std::string etag;
    std::string lastModified;
    int64_t size = 0;       // bytes received
    int64_t fetchedAt = 0;  // UTC seconds
    int64_t messages = 0;   // messages the month's file held
};

struct FetchedList {
    int64_t id = 0;
    std::string address;  // as the user gave it
    std::string kind;     // ArchiveKindId
    int64_t addedAt = 0;  // UTC seconds
    std::map<std::string, FetchedMonth> months;
};

// Whether the database has the tables (a fetch made them). Throws EngineError.
bool HasFetchedLists(store::Connection& db);
// Makes the tables when they are missing. Throws EngineError.
void EnsureFetchedLists(store::Connection& db);
// Every list with its months, in the order they were first fetched; empty when the tables are
// missing. Throws EngineError.
std::vector<FetchedList> ReadFetchedLists(store::Connection& db);
// The list's row for the address, made when there is none (the kind is then set, or updated);
// gives its id. Throws EngineError.
int64_t RememberList(store::Connection& db, const std::string& address, const std::string& kind,
                     int64_t now);
// Stores (or replaces) a month of the list, committed at once. Throws EngineError.
void RecordMonth(store::Connection& db, int64_t list, const FetchedMonth& month);

}  // namespace tolvaro::fetch
