/*
 * Fetches mailing-list archives into a message store, month by month. For each list, the runner
 * reads the address's page, plans the months worth asking for, and starts a thread that downloads
 * them in plan order into three reused temporary slots. The caller's thread waits for each month
 * in the same order, imports its slot and releases it, which lets the thread go one month further.
 * Both sides find a month's file by its index modulo the slot count, so a slot must be released
 * only after its import has finished reading. The database is touched on the caller's thread
 * alone; the two threads share just the results, counters and flags behind the downloader's mutex.
 */
#include "core/fetch/FetchRun.h"

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "core/fetch/FetchedLists.h"
#include "core/fetch/HttpClient.h"
#include "core/import/ImportRun.h"
#include "core/store/StoreFormat.h"
#include "core/util/UserError.h"

namespace tolvaro::fetch {
namespace {

namespace fs = std::filesystem;

// The month being imported and the two downloaded ahead of it.
constexpr int kSlots = 3;
constexpr int kAhead = kSlots - 1;
// A month commits as one transaction unless its text passes the import's volume limit: the
// periodic commits would only split what is recorded as fetched once whole.
constexpr std::chrono::hours kNoCommitByTime{24};

// One entry of the plan. Without a known record the month is asked for unconditionally, which
// holds both for new months and for a newest month that was recorded without validators.
struct PlannedMonth {
    ArchiveMonth month;
    std::optional<FetchedMonth> known;  // sent its validators
};

// What the downloading thread hands over for one month. The response is meaningful only when
// neither stopped nor failure is set; done is set under the mutex as the result is stored, and
// Wait returns nothing before it.
struct Downloaded {
    bool done = false;
    bool stopped = false;
    std::optional<Failure> failure;
    HttpResponse response;  // 200 (the body in the slot's file) or 304
    bool conditional = false;
};

int64_t Now() {
    return static_cast<int64_t>(std::time(nullptr));
}

// A month's file, or the folder of a month's message pages.
void RemoveQuietly(const std::string& path) {
    // The error_code overload keeps a failed deletion from throwing; a path that does not exist is
    // no error for remove_all.
    std::error_code ignored;
    fs::remove_all(path, ignored);
}

// Downloads the plan's months in order on a thread of its own, at most kAhead months ahead of
// the one being imported.
class MonthDownloader {
  public:
    MonthDownloader(const std::vector<PlannedMonth>& plan, ArchiveKind kind,
                    const FetchSettings& settings, HostGate& gate, std::function<bool()> stopAsked,
                    std::string databasePath)
        : plan_(plan),
          kind_(kind),
          settings_(settings),
          gate_(gate),
          stopAsked_(std::move(stopAsked)),
          databasePath_(std::move(databasePath)),
          results_(plan.size()) {
        // Started in the constructor's body, once the other members are initialised, because Run
        // uses them at once. The plan and the gate are held by reference and must outlive this
        // object.
        thread_ = std::thread([this] { Run(); });
    }

    // A transfer still running is broken off within a second: the run ends without its month.
    ~MonthDownloader() {
        // Set before the lock is taken, so that a running transfer, which polls it without the
        // mutex, can end early.
        quitting_ = true;
        {
            // Changing quit_ under the mutex keeps Run from missing it between testing its
            // condition and going to sleep, which would leave the join below waiting forever.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        gate_.Wake();
        thread_.join();
    }

    // Waits for the month, calling onBytes (unlocked) whenever bytes arrived meanwhile.
    Downloaded Wait(size_t index, const std::function<void(int64_t bytes)>& onBytes) {
        // Months must be waited for in plan order, stopping at the first that failed or was
        // stopped: the thread ends there, so a later month would never become done.
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return results_[index].done || bytes_ != seenBytes_; });
            if (results_[index].done) return results_[index];
            // Noting the total before unlocking means bytes that arrive during onBytes differ from
            // seenBytes_ again and wake the next wait at once. The lock is dropped so that a slow
            // callback does not hold up the downloading thread.
            seenBytes_ = bytes_;
            const int64_t bytes = bytes_;
            lock.unlock();
            onBytes(bytes);
            lock.lock();
        }
    }

    // The month's slot may take the next download.
    void Release(size_t index) {
        {
            // Call this only when the month's file is no longer needed. Releasing month 0 lets
            // month 3 start, and 3 % 3 is slot 0 again, so an early release would overwrite a file
            // still being imported.
            std::lock_guard lock(mutex_);
            released_ = index + 1;
        }
        changed_.notify_all();
    }

    int64_t Bytes() {
        std::lock_guard lock(mutex_);
        return bytes_;
    }

  private:
    const std::vector<PlannedMonth>& plan_;
    const ArchiveKind kind_;
    const FetchSettings settings_;
    HostGate& gate_;
    const std::function<bool()> stopAsked_;
    const std::string databasePath_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Downloaded> results_;
    size_t released_ = 0;
    int64_t bytes_ = 0;
    int64_t seenBytes_ = 0;
    // Two flags for two places the thread can be: quit_ is guarded by the mutex and ends the wait
    // for a slot, while quitting_ is atomic and is read from within a transfer.
    bool quit_ = false;
    std::atomic<bool> quitting_{false};
    std::thread thread_;

    // With nothing released, indexes 0, 1 and 2 pass (index < 0 + 2 + 1), one per slot; index 3
    // has to wait until month 0 is released. Quitting also passes, so that the waiting thread
    // wakes and can return. Call with the mutex held.
    bool MayStart(size_t index) { return quit_ || index < released_ + kAhead + 1; }

    void Run() {
        HttpClient client(
            settings_, gate_, [this] { return quitting_ || (stopAsked_ && stopAsked_()); },
            [this](int64_t received) {
                {
                    std::lock_guard lock(mutex_);
                    bytes_ += received;
                }
                changed_.notify_all();
            });
        for (size_t index = 0; index < plan_.size(); ++index) {
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return MayStart(index); });
                if (quit_) return;
            }
            // The download runs without the mutex, so the importing thread can go on reading
            // results and byte counts meanwhile.
            Downloaded result = Download(client, index);
            // Read before the result is moved away. No month after a failed or stopped one is
            // downloaded, since the importing side ends its run at that month.
            const bool last = result.stopped || result.failure;
            {
                std::lock_guard lock(mutex_);
                result.done = true;
                results_[index] = std::move(result);
            }
            changed_.notify_all();
            if (last) return;
        }
    }

    // Turns a transfer's outcome into a value: failures and stops are caught here because they
    // happen on the downloading thread and could not reach the runner as exceptions. A known month
    // sends its stored validators, so the answer may be a 304 without a body.
    Downloaded Download(HttpClient& client, size_t index) {
        const PlannedMonth& planned = plan_[index];
        HttpRequest request;
        request.url = planned.month.url;
        request.post = planned.month.post;
        Downloaded result;
        if (planned.known) {
            request.ifNoneMatch = planned.known->etag;
            request.ifModifiedSince = planned.known->lastModified;
            result.conditional = true;
        }
        const std::string path = TemporaryFileOf(databasePath_, static_cast<int>(index % kSlots));
        try {
            if (!planned.month.pages.empty()) return DownloadPages(client, planned.month, path);
            result.response = client.Download(request, path);
            // A date-range search that finds nothing is a month without messages.
            if (kind_ == ArchiveKind::PublicInbox && result.response.status == 404) {
                // As a 200 of 0 bytes the month passes the status check below, and ImportMonth
                // then skips the import but still records it with 0 messages.
                result.response.status = 200;
                result.response.bytes = 0;
                std::ofstream(path, std::ios::trunc);
            }
            result.failure = FailureOfStatus(result.response, request.url);
        } catch (const UserError& error) {
            result.failure = error.Details();
        } catch (const FetchStopped&) {
            result.stopped = true;
        }
        quitting_ = quitting_ || result.stopped;
        return result;
    }

    // Every message page of the month into a folder of its own, under the pages' own names.
    Downloaded DownloadPages(HttpClient& client, const ArchiveMonth& month,
                             const std::string& dir) {
        Downloaded result;
        // Slots are reused under the same name, so pages of an earlier month left here would
        // otherwise be imported along with this one's.
        RemoveQuietly(dir);
        std::error_code error;
        fs::create_directories(dir, error);
        if (error) {
            result.failure = Failure(FailureCode::FetchNotSaved, dir);
            return result;
        }
        // The pages have no common response, so one is made up for the month: status 200 and the
        // sum of their bytes. Its validators stay empty, so Plan asks for such a month again only
        // while it is the listing's last.
        result.response.status = 200;
        for (const std::string& page : month.pages) {
            HttpRequest request;
            request.url = page;
            // Takes what follows the last slash: ".../2026/msg00012.html" is saved as
            // "msg00012.html". The first page that fails fails the whole month.
            const std::string name = page.substr(page.rfind('/') + 1);
            const HttpResponse response = client.Download(request, dir + "/" + name);
            if (auto failure = FailureOfStatus(response, page)) {
                result.failure = std::move(failure);
                return result;
            }
            result.response.bytes += response.bytes;
        }
        return result;
    }
};

// What a failed import of a downloaded month tells: of the month's address, not of the
// temporary file the user never named.
Failure MonthFailure(Failure failure, const std::string& temporary, const ArchiveMonth& month) {
    // A server that answers with something other than the expected mail is reported as having no
    // archive there, and a file that ends too early as a download cut short. Other failures keep
    // their code and change only a path that equals the temporary one.
    if (failure.code == FailureCode::NotMbox || failure.code == FailureCode::NoMessagePages)
        return {FailureCode::FetchNoArchive, month.url};
    if (failure.code == FailureCode::UnexpectedEnd) return {FailureCode::FetchCutShort, month.url};
    if (failure.path == temporary) failure.path = month.url;
    return failure;
}

// Carries one run from start to end: result_ adds up over all its lists, so an object serves a
// single Run. The gate is a member so that its pause and connection limit also hold between the
// listing requests and the downloads, and from one list to the next.
class FetchRunner {
  public:
    FetchRunner(const FetchRequest& request, const FetchSettings& settings,
                const settings::ImportRules& rules, store::MessageStore& store,
                const FetchCallbacks& callbacks)
        : request_(request),
          settings_(settings),
          rules_(rules),
          store_(store),
          callbacks_(callbacks),
          gate_(settings.connectionsPerHost, settings.pause) {}

    FetchResult Run() {
        try {
            // Checked before anything is requested, so that a database of too old a format costs
            // no network traffic.
            if (store_.Db().QueryInt("PRAGMA user_version") < store::kFirstFormatWithSubjectKeys)
                throw UserError(Failure{FailureCode::FetchFormatTooOld});
            std::vector<FetchedList> lists = ListsToFetch();
            result_.final.lists = static_cast<int>(lists.size());
            for (const FetchedList& list : lists) {
                ++result_.final.list;
                if (!FetchList(list)) break;
            }
        } catch (const UserError& error) {
            Fail(error.Details());
        } catch (const FetchStopped&) {
            result_.exit = FetchExit::Stopped;
        } catch (const store::EngineError& error) {
            Fail({FailureCode::StoreFailed, {}, error.what()});
        }
        // Reached after regular ends, stops and the failures caught above. FetchList's downloader
        // has been destroyed and its thread joined by then, so nothing writes to the slots any
        // more. The names depend only on the database's path, so leftovers of a killed run go too.
        for (int slot = 0; slot < kSlots; ++slot)
            RemoveQuietly(TemporaryFileOf(request_.databasePath, slot));
        return result_;
    }

  private:
    const FetchRequest& request_;
    const FetchSettings& settings_;
    const settings::ImportRules& rules_;
    store::MessageStore& store_;
    const FetchCallbacks& callbacks_;
    HostGate gate_;
    FetchResult result_;

    bool StopAsked() const { return callbacks_.stopAsked && callbacks_.stopAsked(); }
    void Report() {
        if (callbacks_.progress) callbacks_.progress(result_.final);
    }
    void Fail(Failure failure) {
        result_.exit = FetchExit::Failed;
        result_.failure = std::move(failure);
    }

    std::vector<FetchedList> ListsToFetch() {
        std::vector<FetchedList> known = ReadFetchedLists(store_.Db());
        if (request_.address.empty()) {
            if (known.empty()) throw UserError(Failure{FailureCode::FetchNoLists});
            return known;
        }
        // Addresses are compared exactly as text, so another spelling of a remembered address
        // counts as a new list. A match brings its recorded months along; a new list has none, and
        // all its months in range are planned.
        for (FetchedList& list : known)
            if (list.address == request_.address) return {std::move(list)};
        FetchedList added;
        added.address = request_.address;
        return {added};
    }

    bool InRange(const ArchiveMonth& month) const {
        const std::optional<YearMonth> parsed = ParseYearMonth(month.month);
        // A file name that tells no month cannot be compared with the range, so it is taken
        // whatever the range is.
        if (!parsed) return true;
        return (!request_.since || *parsed >= *request_.since) &&
               (!request_.until || *parsed <= *request_.until);
    }

    std::vector<PlannedMonth> Plan(const ArchiveListing& listing, const FetchedList& list) const {
        std::vector<PlannedMonth> plan;
        for (size_t i = 0; i < listing.months.size(); ++i) {
            const ArchiveMonth& month = listing.months[i];
            if (!InRange(month)) continue;
            const auto known = list.months.find(month.month);
            if (known == list.months.end()) {
                plan.push_back({month, std::nullopt});
            } else if (!known->second.etag.empty() || !known->second.lastModified.empty()) {
                // With either validator at hand the month is asked for conditionally, however old
                // it is.
                plan.push_back({month, known->second});
            } else if (i + 1 == listing.months.size()) {
                // The last entry of the whole listing is meant, not the last in range. If 2026-01
                // to 2026-03 are all recorded without validators, only 2026-03 is planned again;
                // with until at 2026-02, none is.
                plan.push_back({month, std::nullopt});
            }
        }
        return plan;
    }

    ArchiveListing ReadListing(const std::string& address) {
        HttpClient client(settings_, gate_, callbacks_.stopAsked,
                          [this](int64_t received) { result_.final.bytes += received; });
        HttpRequest request;
        request.url = address;
        const HttpResponse page = client.Fetch(request);
        ++result_.requests;
        if (auto failure = FailureOfStatus(page, address)) throw UserError(*failure);
        // Links are resolved against page.url, the address after redirects, while the list stays
        // stored under the address that was asked for.
        return ReadArchiveListing(page.url, page.body, request_.since,
                                  request_.until.value_or(CurrentMonth()));
    }

    // False when the run ends here.
    bool FetchList(const FetchedList& list) {
        result_.final.address = list.address;
        result_.addresses.append(result_.addresses.empty() ? "" : " ").append(list.address);
        result_.final.month = result_.final.months = 0;
        result_.final.monthName.clear();
        Report();
        // The page is read before the list is remembered: an address that cannot be fetched or
        // shows no archive throws here and leaves no new list in the database.
        const ArchiveListing listing = ReadListing(list.address);
        const int64_t listId =
            RememberList(store_.Db(), list.address, ArchiveKindId(listing.kind), Now());
        const std::vector<PlannedMonth> plan = Plan(listing, list);
        result_.final.months = static_cast<int>(plan.size());
        if (plan.empty()) return true;

        // Each downloader counts its bytes from 0, so the run's total is this base plus the
        // downloader's count. With 500 bytes before and 200 received for this list, 700 is
        // reported.
        const int64_t bytesBefore = result_.final.bytes;
        // Declared after the plan it refers to, so it is destroyed first. Every return from the
        // loop below thereby breaks off downloads still running ahead and joins the thread.
        MonthDownloader downloader(plan, listing.kind, settings_, gate_, callbacks_.stopAsked,
                                   request_.databasePath);
        for (size_t index = 0; index < plan.size(); ++index) {
            const PlannedMonth& planned = plan[index];
            result_.final.month = static_cast<int>(index) + 1;
            result_.final.monthName = planned.month.month;
            Report();
            const Downloaded month = downloader.Wait(index, [&](int64_t bytes) {
                result_.final.bytes = bytesBefore + bytes;
                Report();
            });
            result_.final.bytes = bytesBefore + downloader.Bytes();
            ++result_.requests;
            if (month.conditional) ++result_.conditionalRequests;
            // A stop asked for while the month was arriving also counts: the month is dropped
            // without import or record, and the next fetch plans it again.
            if (month.stopped || StopAsked()) {
                result_.exit = FetchExit::Stopped;
                return false;
            }
            if (month.failure) {
                Fail(*month.failure);
                return false;
            }
            const bool kept = month.response.status == 304
                                  ? Unchanged()
                                  : ImportMonth(listId, planned, month, index);
            // Comes after the import or the 304, when the slot's file is no longer read.
            downloader.Release(index);
            if (!kept) return false;
        }
        return true;
    }

    // Nothing is recorded anew: the stored validators still describe the month and are sent again
    // next time.
    bool Unchanged() {
        ++result_.monthsUnchanged;
        return true;
    }

    // Imports the month's slot and then records it; returns false when the run must end. An empty
    // month goes straight to the record. The path must be computed exactly as in Download, so
    // index 4 reads slot 1.
    bool ImportMonth(int64_t listId, const PlannedMonth& planned, const Downloaded& month,
                     size_t index) {
        const std::string path =
            TemporaryFileOf(request_.databasePath, static_cast<int>(index % kSlots));
        int64_t messages = 0;
        if (month.response.bytes > 0) {
            const auto kind = planned.month.pages.empty() ? import::InputKind::Mbox
                                                          : import::InputKind::MessagePages;
            import::ImportRequest importRequest{kind, path, {}};
            importRequest.commitInterval = kNoCommitByTime;
            // Each import counts from 0, so the totals so far are kept as a base and its counts
            // are added to them.
            const int64_t readBefore = result_.final.messagesRead;
            const int64_t storedBefore = result_.final.messagesStored;
            import::ImportCallbacks importCallbacks;
            // The two callbacks answer in opposite senses: progress returns true to stop,
            // waitingForWriter returns true to go on waiting.
            importCallbacks.progress = [&](const import::ImportProgress& progress) {
                result_.final.messagesRead = readBefore + progress.messageCount;
                result_.final.messagesStored = storedBefore + progress.storedCount;
                Report();
                return StopAsked();
            };
            importCallbacks.warning = [&](const Failure& warning) {
                if (callbacks_.warning)
                    callbacks_.warning(MonthFailure(warning, path, planned.month));
            };
            importCallbacks.waitingForWriter = [this](int) { return !StopAsked(); };
            import::ImportResult imported;
            {
                // The inner scope ends the writer's life before RecordMonth below writes through
                // the same store.
                store::MessageWriter writer(store_);
                imported = import::RunImport(importRequest, rules_, writer, importCallbacks);
            }
            // Set once more from the final counts, since the last progress call may have come
            // before the last messages.
            result_.final.messagesRead = readBefore + imported.final.messageCount;
            result_.final.messagesStored = storedBefore + imported.final.storedCount;
            RemoveQuietly(path);
            if (imported.exit == import::ImportExit::Stopped) {
                result_.exit = FetchExit::Stopped;
                return false;
            }
            if (imported.exit == import::ImportExit::Failed) {
                Fail(MonthFailure(*imported.failure, path, planned.month));
                return false;
            }
            messages = imported.final.messageCount;
        }
        // Reached only after a regular import or for an empty month. Recording earlier would make
        // later fetches skip a month that is stored only in part. The validators saved here are
        // what Plan looks for next time.
        RecordMonth(store_.Db(), listId,
                    {planned.month.month, planned.month.url, month.response.etag,
                     month.response.lastModified, month.response.bytes, Now(), messages});
        ++result_.monthsImported;
        Report();
        return true;
    }
};

}  // namespace

import::ImportResult AsImportResult(const FetchResult& result){import::ImportResult imported;
imported.exit = result.exit == FetchExit::Regular   ? import::ImportExit::Regular
                : result.exit == FetchExit::Stopped ? import::ImportExit::Stopped
                                                    : import::ImportExit::Failed;
imported.failure = result.failure;
imported.inputName = result.addresses;
imported.final.messageCount = result.final.messagesRead;
imported.final.storedCount = result.final.messagesStored;
imported.final.skippedCount = result.final.messagesRead - result.final.messagesStored;
return imported;
}  // namespace tolvaro::fetch

// The downloading thread, the import and the final cleanup all take the name from here and must
// agree on it. For "/data/mail.db", slot 1 is "/data/mail.db-fetch1".
std::string TemporaryFileOf(const std::string& databasePath, int slot) {
    return databasePath + "-fetch" + std::to_string(slot);
}

FetchResult RunFetch(const FetchRequest& request, const FetchSettings& settings,
                     const settings::ImportRules& rules, store::MessageStore& store,
                     const FetchCallbacks& callbacks) {
    // The runner keeps references to these arguments and lives only for this call, so they need to
    // last no longer than that.
    return FetchRunner(request, settings, rules, store, callbacks).Run();
}

}  // namespace tolvaro::fetch
