#include "core/stats/ChartSpan.h"

#include <algorithm>
#include <cmath>

namespace tolvaro::stats {
namespace {

// How far a month with messages may lie from the bulk and still be shown with it.
constexpr size_t kNearMonths = 12;

// The index of the month in which the message of the rank (from 0, in time order) falls.
size_t MonthOfRank(const std::vector<MonthCount>& months, int64_t rank) {
    int64_t seen = 0;
    for (size_t at = 0; at < months.size(); ++at) {
        seen += months[at].messages;
        if (seen > rank) return at;
    }
    return months.empty() ? 0 : months.size() - 1;
}

int64_t MessagesIn(const std::vector<MonthCount>& months, size_t begin, size_t end) {
    int64_t count = 0;
    for (size_t at = begin; at < end; ++at) count += months[at].messages;
    return count;
}

}  // namespace

ChartSpan ChartSpanOf(const ArchiveStats& stats) {
    const std::vector<MonthCount>& months = stats.months;
    ChartSpan span;
    const int64_t dated = MessagesIn(months, 0, months.size());
    if (dated == 0) {
        span.monthEnd = months.size();
        span.yearEnd = stats.years.size();
        return span;
    }
    // At least the earliest and the latest message are left to the widening below, so that in
    // a small archive, too, one stray date is told apart; two messages are both the bulk.
    const auto share = static_cast<int64_t>(std::floor(0.005 * static_cast<double>(dated - 1)));
    const int64_t trimmed = dated < 3 ? 0 : std::max<int64_t>(share, 1);
    const int64_t lowRank = trimmed;
    const int64_t highRank = dated - 1 - trimmed;
    size_t first = MonthOfRank(months, lowRank);
    size_t last = MonthOfRank(months, highRank);
    // Widened month by month: an empty month costs nothing, one with messages near enough
    // moves the edge to it.
    for (size_t at = first; at-- > 0 && first - at <= kNearMonths;) {
        if (months[at].messages > 0) first = at;
    }
    for (size_t at = last + 1; at < months.size() && at - last <= kNearMonths; ++at) {
        if (months[at].messages > 0) last = at;
    }
    span.monthBegin = first;
    span.monthEnd = last + 1;
    span.monthsOutside = dated - MessagesIn(months, first, last + 1);
    // The years of the months shown; years hold every year from the first month's on.
    const int32_t firstYear = stats.years.front().year;
    span.yearBegin = static_cast<size_t>(months[first].year - firstYear);
    span.yearEnd = static_cast<size_t>(months[last].year - firstYear) + 1;
    int64_t inYears = 0;
    for (size_t at = span.yearBegin; at < span.yearEnd; ++at) inYears += stats.years[at].messages;
    span.yearsOutside = dated - inYears;
    return span;
}

}  // namespace tolvaro::stats
