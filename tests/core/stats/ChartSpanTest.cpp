/*
 * Checks which months and years of an archive's statistics ChartSpanOf picks for the chart. Each
 * case lists months with a number of messages; StatsOf runs them through a StatsCollector, and the
 * finished statistics go to ChartSpanOf. The span holds half-open index ranges into stats.months
 * and stats.years, so the test turns its ends back into captions before comparing. What falls
 * outside is compared as a number of messages. A second test covers an archive whose one message
 * has no usable date.
 */
#include "core/stats/ChartSpan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvaro::stats {
namespace {

const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// One month's worth of messages. The month indexes kMonthNames after subtracting 1, so a value
// outside 1 to 12 would read beyond the array.
struct Dated {
    int year;
    int month;  // 1 to 12
    int messages;
};

// Dates each message at noon UTC on the 15th, far enough from both ends of the month that no time
// zone can move it into a neighbouring one. The same date is added d.messages times, so {2000, 3,
// 2} makes two messages in March 2000.
ArchiveStats StatsOf(const std::vector<Dated>& dates) {
    StatsCollector collector;
    for (const Dated& d : dates) {
        const std::string date = "15 " + std::string(kMonthNames[d.month - 1]) + " " +
                                 std::to_string(d.year) + " 12:00:00 +0000";
        for (int m = 0; m < d.messages; ++m) collector.Add(date, "Jan");
    }
    return collector.Finish();
}

// Three busy years of a list.
std::vector<Dated> Bulk() {
    // 36 months of 30 messages, 1080 in all, against which the one to three messages added by a
    // case weigh next to nothing.
    std::vector<Dated> dates;
    for (int year = 2001; year <= 2003; ++year)
        for (int month = 1; month <= 12; ++month) dates.push_back({year, month, 30});
    return dates;
}

// Appends without sorting, so the cases also hand dates to the collector out of order: March 2000
// comes after December 2003 and before January 2000, yet 1/2000 is expected as the first bar.
std::vector<Dated> With(std::vector<Dated> dates, std::initializer_list<Dated> more) {
    dates.insert(dates.end(), more);
    return dates;
}

TEST(ChartSpanTest, TheBulkOfTheMessagesWithTheMonthsNearIt) {
    // The reach around the bulk is a year on each side. January 2000 is 12 months before January
    // 2001 and November 2004 is 11 after December 2003, so both stay; January 1998 is 36 months
    // away and is left out. A far date is not out by itself: as the one message of an archive,
    // 5/3609 is the bulk.
    struct Case {
        const char* name;
        std::vector<Dated> dates;
        const char* firstMonth;  // "month/year" of the first and last bar shown
        const char* lastMonth;
        // Counts messages, not bars: the two messages of January 1998 fill a single month and
        // still give 2 here and in yearsOutside.
        int64_t monthsOutside;
        int firstYear, lastYear;
        int64_t yearsOutside;
    } const cases[] = {
        {"a busy list alone", Bulk(), "1/2001", "12/2003", 0, 2001, 2003, 0},
        {"dates far out are counted apart", With(Bulk(), {{3609, 5, 1}, {1969, 12, 1}}), "1/2001",
         "12/2003", 2, 2001, 2003, 2},
        {"a quiet start and end within a year stay",
         With(Bulk(), {{2000, 3, 2}, {2000, 1, 1}, {2004, 11, 3}}), "1/2000", "11/2004", 0, 2000,
         2004, 0},
        {"beyond a year, a few messages are out", With(Bulk(), {{1998, 1, 2}}), "1/2001", "12/2003",
         2, 2001, 2003, 2},
        {"a small archive is shown whole",
         {{2003, 1, 1}, {2003, 2, 1}, {2003, 4, 1}},
         "1/2003",
         "4/2003",
         0,
         2003,
         2003,
         0},
        {"a small archive's stray date",
         {{2003, 1, 1}, {2003, 2, 2}, {3609, 5, 1}},
         "1/2003",
         "2/2003",
         1,
         2003,
         2003,
         1},
        {"one message", {{3609, 5, 1}}, "5/3609", "5/3609", 0, 3609, 3609, 0},
    };
    for (const Case& c : cases) {
        const ArchiveStats stats = StatsOf(c.dates);
        const ChartSpan span = ChartSpanOf(stats);
        const auto caption = [&stats](size_t at) {
            return std::to_string(stats.months[at].month) + "/" +
                   std::to_string(stats.months[at].year);
        };
        // An assertion that ends the test, because with an empty range monthEnd - 1 could wrap
        // around and index outside stats.months. The year range below is guarded for the same
        // reason.
        ASSERT_LT(span.monthBegin, span.monthEnd) << c.name;
        EXPECT_EQ(caption(span.monthBegin), c.firstMonth) << c.name;
        EXPECT_EQ(caption(span.monthEnd - 1), c.lastMonth) << c.name;
        EXPECT_EQ(span.monthsOutside, c.monthsOutside) << c.name;
        ASSERT_LT(span.yearBegin, span.yearEnd) << c.name;
        EXPECT_EQ(stats.years[span.yearBegin].year, c.firstYear) << c.name;
        EXPECT_EQ(stats.years[span.yearEnd - 1].year, c.lastYear) << c.name;
        EXPECT_EQ(span.yearsOutside, c.yearsOutside) << c.name;
    }
}

TEST(ChartSpanTest, NoDatedMessagesNoBars) {
    StatsCollector collector;
    // The text is no date, so the message belongs to no month or year and the span must equal a
    // default one in each compared field.
    collector.Add("nevim kdy", "Jan");
    const ChartSpan span = ChartSpanOf(collector.Finish());
    EXPECT_EQ(span, ChartSpan{});
}

}  // namespace
}  // namespace tolvaro::stats
