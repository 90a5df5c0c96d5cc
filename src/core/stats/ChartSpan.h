// The months and years a chart of an archive shows: those of the bulk of its messages, so that
// a message dated 3609 or one from 1969 (a clock unset, a date misread) does not squeeze forty
// years of bars into a line. The bulk runs from the month of the 0.5th percentile of the dated
// messages to that of the 99.5th (of three messages and more, at least the first and the last
// left out), widened by every further month with messages that lies within a year of it, so
// that the quiet first and last months of a list stay in. The
// messages of the months left out are counted apart ("mimo rozsah"); the years shown are those
// of the months shown, whole.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/stats/ArchiveStats.h"

namespace tolvaro::stats {

struct ChartSpan {
    // Indexes into ArchiveStats::months and ::years: the bars shown are [begin, end).
    size_t monthBegin = 0, monthEnd = 0;
    size_t yearBegin = 0, yearEnd = 0;
    // Dated messages outside the bars shown.
    int64_t monthsOutside = 0;
    int64_t yearsOutside = 0;
    bool operator==(const ChartSpan&) const = default;
};

ChartSpan ChartSpanOf(const ArchiveStats& stats);

}  // namespace tolvaro::stats
