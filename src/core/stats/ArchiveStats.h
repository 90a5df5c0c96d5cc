// The archive at a glance: how many messages came in each month and year, who wrote most, and
// which threads were the busiest, over the whole database or over a found set. Plain counts,
// for a chart window and for the command line alike.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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
    std::string author;  // code page 1250, the spelling met first
    int64_t messages = 0;
    double share = 0;  // of all messages counted, 0 to 1
};

// A thread as a group of messages: its title and its message IDs, the first one first.
struct MessageThread {
    std::string subject;  // code page 1250
    std::vector<int32_t> ids;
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
};

// The key under which messages count as one author's: the stored author with its letters in
// upper case and its blanks trimmed and collapsed, so "Jan Novák <jan@x.cz>" and
// "jan  NOVÁK <JAN@x.cz>" are one author, while another address is another author.
std::string AuthorKeyOf(std::string_view author);

// Where one counted message stands in the figures: its month (months since January of year 0,
// -1 when it has no date) and its author (an index into ArchiveStats::authors), so that a
// chart's bar or an author's row can be turned back into the messages it counts.
struct MessagePlace {
    int32_t id = 0;
    int32_t month = -1;
    int32_t author = 0;
};

// The counts, fed one message at a time.
class StatsCollector {
  public:
    // The message's place, its author given as the order in which authors were first met.
    MessagePlace Add(std::string_view date, std::string_view author);
    // With authorRanks, also each author's index in ArchiveStats::authors, by the order in
    // which the authors were first met.
    ArchiveStats Finish(std::vector<int32_t>* authorRanks = nullptr) const;

  private:
    struct Author {
        std::string shown;
        int64_t messages = 0;
    };
    int64_t messages_ = 0;
    int64_t undated_ = 0;
    std::map<int64_t, int64_t> perMonth_;  // months since January of year 0
    std::unordered_map<std::string, size_t> authorIndex_;
    std::vector<Author> authors_;
    std::string key_;  // reused for every message
};

// Called every `every` messages with how many were read of how many; true stops the reading
// (the figures then cover the messages read so far).
struct StatsHooks {
    std::function<bool(int64_t done, int64_t total)> progress;
    int64_t every = 10000;
};

// The statistics of the messages of the IDs (missing IDs are skipped), and their threads
// grouped by subject: messages whose subject key (see threads/SubjectKey.h) is equal form one
// thread, titled by the subject of its first message; messages without a subject form none.
struct CollectedStats {
    ArchiveStats stats;
    std::vector<MessageThread> threads;
    // One for every message counted, in the order of the IDs given.
    std::vector<MessagePlace> places;
};
CollectedStats CollectStats(store::MessageStore& store, std::span<const int32_t> ids,
                            const StatsHooks& hooks = {});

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
