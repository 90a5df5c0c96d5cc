// The archive at a glance: how many messages came in each month and year, who wrote most, and
// which threads were the busiest, over the whole database or over a found set. Plain counts,
// for a chart window and for the command line alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/util/TextEncoding.h"

namespace tolvaro::store {
class MessageStore;
}

namespace tolvaro::stats {

struct MonthCount {
    int32_t year = 0;
    int32_t month = 0;  // 1 to 12
    int64_t messages = 0;
    bool operator==(const MonthCount&) const = default;
};

struct YearCount {
    int32_t year = 0;
    int64_t messages = 0;
    bool operator==(const YearCount&) const = default;
};

struct AuthorCount {
    std::string author;  // in the database's encoding, the spelling met first
    int64_t messages = 0;
    double share = 0;  // of all messages counted, 0 to 1
    bool operator==(const AuthorCount&) const = default;
};

// A thread as a group of messages: its title and its message IDs, the first one first.
struct MessageThread {
    std::string subject;  // in the database's encoding
    std::vector<int32_t> ids;
    int32_t titleId = 0;  // the message whose subject is the title
    bool operator==(const MessageThread&) const = default;
};

struct ThreadCount {
    std::string subject;
    int32_t firstId = 0;
    int64_t messages = 0;
};

struct ArchiveStats {
    int64_t messages = 0;  // all counted, dated or not
    int64_t undated = 0;   // whose date field gives no date
    // From the first month (year) with a message to the last, months without one included, so
    // that a chart's bars stand at even steps.
    std::vector<MonthCount> months;
    std::vector<YearCount> years;
    // Every author, most messages first; equal counts by the author's text.
    std::vector<AuthorCount> authors;
    bool operator==(const ArchiveStats&) const = default;
};

// The key under which messages count as one author's: the stored author with its letters in
// upper case and its blanks trimmed and collapsed, so "Jan Novák <jan@x.cz>" and
// "jan  NOVÁK <JAN@x.cz>" are one author, while another address is another author. UTF-8 texts
// by the Unicode case fold, which puts together within code page 1250's letters what its case
// does.
std::string AuthorKeyOf(std::string_view author, TextEncoding encoding = TextEncoding::Cp1250);

// Where one counted message stands in the figures: its month (months since January of year 0,
// -1 when it has no date) and its author (an index into ArchiveStats::authors), so that a
// chart's bar or an author's row can be turned back into the messages it counts.
struct MessagePlace {
    int32_t id = 0;
    int32_t month = -1;
    int32_t author = 0;
    bool operator==(const MessagePlace&) const = default;
};

// The counts, fed one message at a time, its texts in the encoding given.
class StatsCollector {
  public:
    explicit StatsCollector(TextEncoding texts = TextEncoding::Cp1250) : texts_(texts) {}
    // The message's place, its author given as the order in which authors were first met.
    MessagePlace Add(std::string_view date, std::string_view author);
    // The same for a message whose date is parsed already and whose author is known by a group
    // number (0 or more) that is equal for exactly the authors AuthorKeyOf puts together; the
    // authors' texts come afterwards, through NameAuthors.
    MessagePlace AddGrouped(int32_t id, std::optional<int64_t> sortTime, int32_t authorGroup);
    // The ID of each author's first message, in the order the authors were first met.
    const std::vector<int32_t>& FirstMessagesOfAuthors() const { return firstIds_; }
    // The texts of the authors met through AddGrouped, in the order they were first met.
    void NameAuthors(std::vector<std::string> shown);
    // With authorRanks, also each author's index in ArchiveStats::authors, by the order in
    // which the authors were first met.
    ArchiveStats Finish(std::vector<int32_t>* authorRanks = nullptr) const;

  private:
    struct Author {
        std::string shown;
        int64_t messages = 0;
    };
    int32_t CountMonth(std::optional<int64_t> sortTime);
    int32_t CountAuthor(int32_t index, int32_t id);

    TextEncoding texts_;
    int64_t messages_ = 0;
    int64_t undated_ = 0;
    std::map<int64_t, int64_t> perMonth_;  // months since January of year 0
    std::unordered_map<std::string, size_t> authorIndex_;
    std::vector<int32_t> authorOfGroup_;  // -1 until the group's first message
    std::vector<Author> authors_;
    std::vector<int32_t> firstIds_;
    std::string key_, collapsed_;  // reused for every message
};

// Called every `every` messages (0: every hundredth of them) with how many were read of how
// many; true stops the reading (the figures then cover the messages read so far). `threads`
// busiest threads are kept.
struct StatsOptions {
    std::function<bool(int64_t done, int64_t total)> progress;
    int64_t every = 10000;
    size_t threads = 15;
};

// How the messages were grouped into threads.
enum class ThreadGrouping {
    BySubject,     // equal subject keys (threads/SubjectKey.h): archives without Message-IDs
    ByReferences,  // the thread order of the store (Message-ID, In-Reply-To, References)
};

// The statistics of the messages of the IDs (missing IDs are skipped) and their busiest threads.
struct CollectedStats {
    ArchiveStats stats;
    // The busiest threads (at most StatsOptions::threads), most messages first, equal sizes by
    // their first ID; each with the IDs of its counted messages, in the order of the IDs given.
    // By subject, a thread is titled by the subject of its first counted message and messages
    // without a subject form none; by references, by the subject of its first message in the
    // thread order (its root, or the earliest answer to a root that is missing).
    std::vector<MessageThread> threads;
    ThreadGrouping grouping = ThreadGrouping::BySubject;
    // One for every message counted, in the order of the IDs given.
    std::vector<MessagePlace> places;
};

// The figures from the keys the store keeps for the orders when every message has them (its
// threads by references when any message has links), by reading every message otherwise.
CollectedStats CollectStats(store::MessageStore& store, std::span<const int32_t> ids,
                            const StatsOptions& options = {});
// The same for every message of the database, in ID order; from the keys without listing the
// IDs first.
CollectedStats CollectStatsOfAll(store::MessageStore& store, const StatsOptions& options = {});
// From the stored keys alone: every message must have its keys (MessageStore::PrepareOrderKeys).
// By references, the thread order is computed when it is neither in memory nor stored.
CollectedStats CollectStatsFromKeys(store::MessageStore& store, std::span<const int32_t> ids,
                                    const StatsOptions& options = {});
// By reading every message's date, author and subject, threads by subject.
CollectedStats CollectStatsByReading(store::MessageStore& store, std::span<const int32_t> ids,
                                     const StatsOptions& options = {});

// The n threads with most messages, most first; equal sizes by their first ID. Takes any
// grouping, by subjects today, by references where the database has them.
std::vector<ThreadCount> BusiestThreads(const std::vector<MessageThread>& threads, size_t n);

// The IDs of the placed messages of a month (1 to 12) of a year, of a year, or of an author
// (an index into ArchiveStats::authors), in the order of the places.
std::vector<int32_t> IdsOfMonth(std::span<const MessagePlace> places, int32_t year, int32_t month);
std::vector<int32_t> IdsOfYear(std::span<const MessagePlace> places, int32_t year);
std::vector<int32_t> IdsOfAuthor(std::span<const MessagePlace> places, int32_t author);

// The n authors with most messages (the head of ArchiveStats::authors).
std::vector<AuthorCount> TopAuthors(const ArchiveStats& stats, size_t n);

}  // namespace tolvaro::stats
