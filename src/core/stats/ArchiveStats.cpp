#include "core/stats/ArchiveStats.h"

#include <algorithm>

#include "core/store/MessageStore.h"
#include "core/threads/CivilDate.h"
#include "core/threads/MessageDate.h"
#include "core/threads/SubjectKey.h"
#include "core/util/Cp1250.h"

namespace tolvaro::stats {
namespace {

int64_t MonthIndexOf(int64_t utcSeconds) {
    int64_t days = utcSeconds / 86400;
    if (utcSeconds % 86400 < 0) --days;
    const threads::CivilDate date = threads::CivilFromDays(days);
    return date.year * 12 + (date.month - 1);
}

void AppendAuthorKey(std::string& key, std::string_view author) {
    key.clear();
    bool blank = false;
    for (const char c : author) {
        if (c == ' ' || c == '\t') {
            blank = !key.empty();
            continue;
        }
        if (blank) key += ' ';
        blank = false;
        key += static_cast<char>(cp1250::UpperByte(static_cast<unsigned char>(c)));
    }
}

}  // namespace

std::string AuthorKeyOf(std::string_view author) {
    std::string key;
    AppendAuthorKey(key, author);
    return key;
}

MessagePlace StatsCollector::Add(std::string_view date, std::string_view author) {
    MessagePlace place;
    ++messages_;
    if (const std::optional<int64_t> seconds = threads::ParseMessageDate(date)) {
        const int64_t month = MonthIndexOf(*seconds);
        ++perMonth_[month];
        place.month = static_cast<int32_t>(month);
    } else {
        ++undated_;
    }
    AppendAuthorKey(key_, author);
    const auto [slot, added] = authorIndex_.try_emplace(key_, authors_.size());
    if (added) authors_.push_back({std::string(author), 0});
    ++authors_[slot->second].messages;
    place.author = static_cast<int32_t>(slot->second);
    return place;
}

ArchiveStats StatsCollector::Finish(std::vector<int32_t>* authorRanks) const {
    ArchiveStats stats;
    stats.messages = messages_;
    stats.undated = undated_;
    if (!perMonth_.empty()) {
        const int64_t first = perMonth_.begin()->first;
        const int64_t last = perMonth_.rbegin()->first;
        for (int64_t month = first; month <= last; ++month) {
            const auto found = perMonth_.find(month);
            const int64_t count = found == perMonth_.end() ? 0 : found->second;
            const auto year = static_cast<int32_t>(month / 12);
            stats.months.push_back({year, static_cast<int32_t>(month % 12 + 1), count});
            if (stats.years.empty() || stats.years.back().year != year)
                stats.years.push_back({year, 0});
            stats.years.back().messages += count;
        }
    }
    std::vector<size_t> order(authors_.size());
    for (size_t index = 0; index < order.size(); ++index) order[index] = index;
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) {
        if (authors_[a].messages != authors_[b].messages)
            return authors_[a].messages > authors_[b].messages;
        return cp1250::CompareForSorting(authors_[a].shown, authors_[b].shown) < 0;
    });
    if (authorRanks) authorRanks->assign(authors_.size(), 0);
    for (size_t rank = 0; rank < order.size(); ++rank) {
        const Author& author = authors_[order[rank]];
        const double share =
            messages_ > 0 ? static_cast<double>(author.messages) / static_cast<double>(messages_)
                          : 0.0;
        stats.authors.push_back({author.shown, author.messages, share});
        if (authorRanks) (*authorRanks)[order[rank]] = static_cast<int32_t>(rank);
    }
    return stats;
}

CollectedStats CollectStats(store::MessageStore& store, std::span<const int32_t> ids,
                            const StatsHooks& hooks) {
    CollectedStats collected;
    StatsCollector collector;
    std::unordered_map<std::string, size_t> threadIndex;
    store::MessageFieldReader reader(store);
    const int64_t total = static_cast<int64_t>(ids.size());
    const int64_t every = std::max<int64_t>(hooks.every, 1);
    for (int64_t done = 1; done <= total; ++done) {
        const int32_t id = ids[static_cast<size_t>(done - 1)];
        if (reader.Read(id)) {
            collected.places.push_back(collector.Add(reader.Date(), reader.Author()));
            collected.places.back().id = id;
            std::string key = threads::SubjectKeyOf(reader.Subject());
            if (!key.empty()) {
                const auto [slot, added] =
                    threadIndex.try_emplace(std::move(key), collected.threads.size());
                if (added) collected.threads.push_back({std::string(reader.Subject()), {}});
                collected.threads[slot->second].ids.push_back(id);
            }
        }
        if (hooks.progress && done % every == 0 && done < total && hooks.progress(done, total))
            break;
    }
    std::vector<int32_t> ranks;
    collected.stats = collector.Finish(&ranks);
    for (MessagePlace& place : collected.places)
        place.author = ranks[static_cast<size_t>(place.author)];
    return collected;
}

std::vector<int32_t> IdsOfMonth(std::span<const MessagePlace> places, int32_t year, int32_t month) {
    const int32_t wanted = year * 12 + (month - 1);
    std::vector<int32_t> ids;
    for (const MessagePlace& place : places)
        if (place.month == wanted) ids.push_back(place.id);
    return ids;
}

std::vector<int32_t> IdsOfYear(std::span<const MessagePlace> places, int32_t year) {
    std::vector<int32_t> ids;
    for (const MessagePlace& place : places)
        if (place.month >= 0 && place.month / 12 == year) ids.push_back(place.id);
    return ids;
}

std::vector<int32_t> IdsOfAuthor(std::span<const MessagePlace> places, int32_t author) {
    std::vector<int32_t> ids;
    for (const MessagePlace& place : places)
        if (place.author == author) ids.push_back(place.id);
    return ids;
}

std::vector<ThreadCount> BusiestThreads(const std::vector<MessageThread>& threads, size_t n) {
    std::vector<ThreadCount> counts;
    counts.reserve(threads.size());
    for (const MessageThread& thread : threads)
        if (!thread.ids.empty())
            counts.push_back(
                {thread.subject, thread.ids.front(), static_cast<int64_t>(thread.ids.size())});
    auto busier = [](const ThreadCount& a, const ThreadCount& b) {
        if (a.messages != b.messages) return a.messages > b.messages;
        return a.firstId < b.firstId;
    };
    const size_t kept = std::min(n, counts.size());
    std::partial_sort(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(kept),
                      counts.end(), busier);
    counts.resize(kept);
    return counts;
}

std::vector<AuthorCount> TopAuthors(const ArchiveStats& stats, size_t n) {
    const size_t kept = std::min(n, stats.authors.size());
    return {stats.authors.begin(), stats.authors.begin() + static_cast<std::ptrdiff_t>(kept)};
}

}  // namespace tolvaro::stats
