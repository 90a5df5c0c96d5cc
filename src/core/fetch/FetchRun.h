// A list's archive from its web address into a database: the address's page tells the kind of
// archive and its months (ArchiveListing.h); each month's mbox file is downloaded beside the
// database and read by the mbox import, with its originals and the duplicate rule of mail
// files, so that a month fetched twice adds nothing. The database remembers the list and every
// month fetched (FetchedLists.h); a fetch without an address updates every remembered list.
//
// What is asked for: every month of the listing not fetched before, and every month fetched
// before whose server gave a validator, conditionally (If-None-Match, If-Modified-Since): an
// unchanged month costs one request answered 304 and is not imported again. A month fetched
// without validators is asked for again only when it is the listing's newest, which is still
// growing.
//
// A downloading thread keeps up to two months ahead of the import, which runs on the caller's
// thread; requests to one host go through a HostGate (FetchSettings: the pause, the
// connections). A month counts as fetched once its whole import is committed: a stop, a failure
// or a killed process leaves it unrecorded, and the next fetch takes it again (what its first
// attempt stored is known then by Message-ID and stored once). Months recorded before are kept
// whatever ends the run. The temporary files (the database's path and "-fetch0" to "-fetch2")
// are removed at the end.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/fetch/ArchiveListing.h"
#include "core/fetch/FetchSettings.h"
#include "core/import/ImportRun.h"
#include "core/mail/Mime.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/util/Failure.h"

namespace tolvaro::fetch {

struct FetchRequest {
    std::string address;             // empty: every list the database remembers
    std::optional<YearMonth> since;  // the months taken, both ends included
    std::optional<YearMonth> until;
    std::string databasePath;  // the temporary files go beside it
};

struct FetchProgress {
    std::string address;
    int list = 0;  // 1-based, of lists
    int lists = 0;
    int month = 0;  // the month being imported or waited for, 1-based, of months
    int months = 0;
    std::string monthName;
    int64_t bytes = 0;           // received by the whole run
    int64_t messagesRead = 0;    // by the whole run, duplicates included
    int64_t messagesStored = 0;  // by the whole run
};

enum class FetchExit { Regular, Stopped, Failed };

struct FetchResult {
    FetchExit exit = FetchExit::Regular;
    std::optional<Failure> failure;  // set exactly when the run failed
    FetchProgress final;
    int monthsImported = 0;
    int monthsUnchanged = 0;  // answered 304
    int requests = 0;         // pages and months, repeats after Retry-After not counted
    int conditionalRequests = 0;
    // The addresses of the lists asked for, blank-separated: the input the journal names.
    std::string addresses;
};

// The run as an import's result, for the journal's report (import/ImportReport.h): the
// addresses as the input, the messages read and stored, no lines.
import::ImportResult AsImportResult(const FetchResult& result);

struct FetchCallbacks {
    // Asked often, from the downloading thread too: must be cheap and thread-safe.
    std::function<bool()> stopAsked;
    // The counters, on the caller's thread, as bytes arrive and messages are read.
    std::function<void(const FetchProgress&)> progress;
    // A failure that does not end the run (an attachment not saved).
    mail::WarningSink warning;
};

// Runs the fetch into the open store (which must be writable). Failures end the run with
// FetchExit::Failed and a Fetch* failure, FetchFormatTooOld for a database of format 1,
// FetchNoLists for an update of a database without lists, or the import's failure (StoreFailed).
FetchResult RunFetch(const FetchRequest& request, const FetchSettings& settings,
                     const settings::ImportRules& rules, store::MessageStore& store,
                     const FetchCallbacks& callbacks);

// The temporary file of a downloading slot, beside the database.
std::string TemporaryFileOf(const std::string& databasePath, int slot);

}  // namespace tolvaro::fetch
