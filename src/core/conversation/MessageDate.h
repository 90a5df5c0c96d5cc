// The sort time of a message: its stored date field read as a moment in UTC seconds, so that
// messages can be ordered by when they were written whatever form and zone their mail program
// used.
//
// The field holds what the mail program or the archive wrote, cleaned but not converted:
// mostly Internet dates ("Mon, 2 Jan 2006 15:04:05 +0100 (CET)"), and beside them the forms
// that older programs, web archives and Czech users write. Read are:
//   - a day, a month name and a year in any of the usual orders: "2 Jan 2006", "Jan 2 2006",
//     "January 2, 2006", "02-Jan-2006", the C library's "Mon Jan  2 15:04:05 2006"; month
//     names in English (full, three letters, "Sept"), Czech (nominative, genitive, the three
//     letter abbreviations, with or without diacritics: "leden", "ledna", "led", "února",
//     "unora", "čvc"), a few German ones, and upper-case Roman numerals ("2. I. 2006");
//   - numeric dates: day.month.year ("2.1.2006", "2. 1. 2006"), day-month-year, day/month/year
//     (month/day/year when only that reading is a date: "1/13/2006"), year-month-day with "-",
//     "/" or "." ("2006-01-02"), and the compact "20060102" (with "T150405");
//   - the time as h:mm, h:mm:ss with an optional fraction, with "AM"/"PM", or after the date as
//     h.mm or h.mm.ss ("2.1.2006 15.04"); also inside a comment ("2. ledna 2006 (15:04:05)");
//   - the zone as a numeric offset ("+0100", "-05:00", "+01", "GMT+1") or a name (UT, UTC, GMT,
//     Z, the North American zones of RFC 2822, CET/CEST, MET/MEST, MEZ/MESZ, EET/EEST, WET/WEST,
//     BST, MSK, SEČ/SELČ and some others); a name in a comment counts only when no zone stands
//     outside one. No zone means UTC.
// Two-digit years are 1950 to 2049 and three-digit years count from 1900, as RFC 2822 reads
// them. Weekday names and other words are ignored. A field with no date in it, or with a date
// that does not exist (month 13, 30 February, hour 24, a zone of +2500), has no sort time.
//
// The reader neither allocates nor consults the locale or the process's time zone: it runs
// once for every message of a database.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::conversation {

// UTC seconds since 1970-01-01 00:00:00 (negative before), or nothing when the text holds no
// readable date. Only the text's first 512 bytes are read. A UTF-8 text is read as the code
// page 1250 text the import would have stored for it, so that a date gives the same moment in
// a database of either encoding.
std::optional<int64_t> ParseMessageDate(std::string_view text,
                                        TextEncoding encoding = TextEncoding::Cp1250);

}  // namespace tolvaro::conversation
