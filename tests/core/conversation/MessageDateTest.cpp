/*
 * Checks the reading of a message's date text into UTC seconds since 1970, and the calendar
 * arithmetic beneath it. Tables pair a text with the expected UTC time, or with nullptr where no
 * date should be found, and ExpectCases runs them through ParseMessageDate. The same tables are
 * then run again in UTF-8. Since the expected values come from DaysFromCivil, that function is
 * tested separately against known days and the C library's timegm. Further tests use fixed second
 * counts, generated dates over two centuries, and very long or odd input.
 */
#include "core/conversation/MessageDate.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <random>
#include <string>

#include "core/conversation/CivilDate.h"
#include "core/util/Cp1250.h"

namespace tolvaro::conversation {
namespace {

// "2006-01-02 14:04:05" as UTC seconds, by the calendar formula (tested on its own below).
int64_t Utc(const char* text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // All six fields must be read; a mistyped entry in a table is reported here and not as a wrong
    // parse.
    EXPECT_EQ(std::sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second),
              6)
        << text;
    // For 2006-01-02 14:04:05 this is 13150 * 86400 + 50645 = 1136210645.
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

// Days count from 1970-01-01 and are negative before it. The century rule shows in February: 28
// days in 1900, 29 in 2000. A month that does not exist has 0 days, so no day number from 1 up
// fits in it.
TEST(CivilDateTest, KnownDays) {
    EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DaysFromCivil(2006, 1, 2), 13150);
    EXPECT_EQ(DaysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(DaysFromCivil(1600, 1, 1), -135140);
    EXPECT_EQ(CivilFromDays(11016), (CivilDate{2000, 2, 29}));
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(2004, 2), 29);
    EXPECT_EQ(DaysInMonth(2006, 13), 0);
}

TEST(CivilDateTest, DaysAndDatesAreInverseOverTwoMillenniaAgreeingWithTimegm) {
    // Starts one day before the loop, so that the first date has a predecessor to be compared
    // with.
    CivilDate previous = CivilFromDays(DaysFromCivil(1000, 1, 1) - 1);
    for (int64_t days = DaysFromCivil(1000, 1, 1); days <= DaysFromCivil(3000, 12, 31); ++days) {
        const CivilDate date = CivilFromDays(days);
        // The round trip alone would not notice two functions that are wrong in the same way, so
        // the date must also follow the previous one in the calendar.
        ASSERT_EQ(DaysFromCivil(date.year, date.month, date.day), days);
        const bool nextDay = date.day == previous.day + 1 && date.month == previous.month;
        // A new month may begin only after the last day of the old one, and January only after
        // December of the year before.
        const bool nextMonth =
            date.day == 1 && previous.day == DaysInMonth(previous.year, previous.month) &&
            (date.month == previous.month + 1 ||
             (date.month == 1 && previous.month == 12 && date.year == previous.year + 1));
        ASSERT_TRUE(nextDay || nextMonth) << days;
        previous = date;
    }
    std::tm tm{};
    tm.tm_year = 2038 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 19;
    tm.tm_hour = 3;
    tm.tm_min = 14;
    tm.tm_sec = 8;
    // The time 03:14:08 is 3 * 3600 + 14 * 60 + 8 = 11648 seconds. This instant is 2^31, the first
    // that a signed 32-bit count cannot hold.
    EXPECT_EQ(static_cast<int64_t>(timegm(&tm)), DaysFromCivil(2038, 1, 19) * 86400 + 11648);
}

// One text and the UTC time it should give. The text ends at its first zero byte, so input with
// such a byte inside is tested apart from the tables.
struct DateCase {
    const char* text;
    const char* utc;  // nullptr: no sort time
};

// Code page 1250 bytes are written as escapes: \xe8 č, \xf8 ř, \xec ě, \xe1 á, \xed í, \xfa ú,
// \xda Ú, \xc8 Č, \xe4 ä.
const DateCase kInternetDates[] = {
    {"Mon, 2 Jan 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"Mon, 02 Jan 2006 15:04:05 -0700", "2006-01-02 22:04:05"},
    {"Mon,  2 Jan 2006 15:04:05 +0100 (CET)", "2006-01-02 14:04:05"},
    {"Tue, 4 Mar 2003 10:00:00 +0100 (Central Europe Standard Time)", "2003-03-04 09:00:00"},
    {"Mon, 2 Jan 2006 15:04:05 +0100 (EST)", "2006-01-02 14:04:05"},
    {"2 Jan 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006 15:04 +0100", "2006-01-02 14:04:00"},
    {"Mon, 2 Jan 2006 15:04:05", "2006-01-02 15:04:05"},
    {"Sun, 9 Sep 2001", "2001-09-09 00:00:00"},
    {"Mon, 2 Jan 2006 15:04:05 -0000", "2006-01-02 15:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 +0530", "2006-01-02 09:34:05"},
    {"Mon, 2 Jan 2006 15:04:05 -0330", "2006-01-02 18:34:05"},
    {"Mon, 2 Jan 2006 15:04:05.123 +0100", "2006-01-02 14:04:05"},
    {"Sat, 31 Dec 2005 23:59:60 +0000", "2006-01-01 00:00:00"},
    {"   Mon,   2   Jan   2006   15:04:05   +0100   ", "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006\r\n\t15:04:05 +0100", "2006-01-02 14:04:05"},
    {"mon, 2 jan 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"MON, 2 JAN 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"Mon, 2 January 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"Sat, 16 Sept 2006 10:00:00 +0000", "2006-09-16 10:00:00"},
    // Two- and three-digit years.
    {"Mon, 2 Jan 06 15:04:05 +0000", "2006-01-02 15:04:05"},
    {"Fri, 1 Jan 99 00:00:00 +0000", "1999-01-01 00:00:00"},
    {"1 Jan 49 00:00:00 +0000", "2049-01-01 00:00:00"},
    {"1 Jan 50 00:00:00 +0000", "1950-01-01 00:00:00"},
    {"Mon, 2 Jan 106 15:04:05 +0000", "2006-01-02 15:04:05"},
    // Zone names.
    {"Mon, 2 Jan 2006 15:04:05 UT", "2006-01-02 15:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 UTC", "2006-01-02 15:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 GMT", "2006-01-02 15:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 EST", "2006-01-02 20:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 EDT", "2006-01-02 19:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 CST", "2006-01-02 21:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 CDT", "2006-01-02 20:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 MST", "2006-01-02 22:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 MDT", "2006-01-02 21:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 PST", "2006-01-02 23:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 PDT", "2006-01-02 22:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 CET", "2006-01-02 14:04:05"},
    {"Sun, 9 Jul 2006 15:04:05 CEST", "2006-07-09 13:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 MET", "2006-01-02 14:04:05"},
    {"Sun, 9 Jul 2006 15:04:05 MEST", "2006-07-09 13:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 EET", "2006-01-02 13:04:05"},
    {"Sun, 9 Jul 2006 15:04:05 EEST", "2006-07-09 12:04:05"},
    {"Sun, 9 Jul 2006 15:04:05 BST", "2006-07-09 14:04:05"},
    {"Sun, 9 Jul 2006 15:04:05 cest", "2006-07-09 13:04:05"},
    {"Sun, 9 Jul 2006 15:04:05 (CEST)", "2006-07-09 13:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 GMT+0100", "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 GMT+1", "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 UTC-05:00", "2006-01-02 20:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 +01:00", "2006-01-02 14:04:05"},
    {"02 Jan 2006 15:04:05 +01", "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006 15:04:05 +0100 (St\xf8"
     "edn\xed Evropa (b\xec\x9en\xfd \xe8"
     "as))",
     "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006 3:04:05 PM +0100", "2006-01-02 14:04:05"},
    {"Mon, 2 Jan 2006 15.04.05 +0100", "2006-01-02 14:04:05"},
    {"2006-01-02 15:04:05.000000000 +0100", "2006-01-02 14:04:05"},
    // The C library's form and its kin.
    {"Mon Jan  2 15:04:05 2006", "2006-01-02 15:04:05"},
    {"Mon Jan 2 15:04:05 CET 2006", "2006-01-02 14:04:05"},
    {"Monday, January 2, 2006 3:04 PM", "2006-01-02 15:04:00"},
    {"January 2, 2006 12:30 AM", "2006-01-02 00:30:00"},
    {"January 2, 2006 12:30 PM", "2006-01-02 12:30:00"},
    {"Jan 2nd, 2006 3:04:05pm", "2006-01-02 15:04:05"},
    {"2nd Jan 2006", "2006-01-02 00:00:00"},
    {"2006 Jan 02 15:04:05", "2006-01-02 15:04:05"},
    {"02-Jan-2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"2-Jan-06", "2006-01-02 00:00:00"},
};

// With the year last, the day is read first: 02/01/2006 is 2 January. 1/13/2006 is read the other
// way round, as 13 cannot be a month. A year in front is followed by month and day. Dots may
// separate the time as well, so 15.04 after a full date is 15:04.
const DateCase kNumericDates[] = {
    {"7.3.2003", "2003-03-07 00:00:00"},
    {"2.1.2006 15:04", "2006-01-02 15:04:00"},
    {"2. 1. 2006 15:04:05", "2006-01-02 15:04:05"},
    {"02.01.2006 15.04", "2006-01-02 15:04:00"},
    {"02.01.2006 15.04.05", "2006-01-02 15:04:05"},
    {"2.1.06", "2006-01-02 00:00:00"},
    {"2-1-2006 15:04", "2006-01-02 15:04:00"},
    {"02/01/2006 15:04", "2006-01-02 15:04:00"},
    {"1/13/2006", "2006-01-13 00:00:00"},
    {"2006-01-02", "2006-01-02 00:00:00"},
    {"2006-01-02 15:04:05", "2006-01-02 15:04:05"},
    {"2006-01-02 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"2006-01-02 15:04:05 -05:00", "2006-01-02 20:04:05"},
    {"2006-01-02T15:04:05Z", "2006-01-02 15:04:05"},
    {"2006-01-02T15:04:05+01:00", "2006-01-02 14:04:05"},
    {"2006-01-02T15:04:05.999-05:00", "2006-01-02 20:04:05"},
    {"2006/01/02 15:04", "2006-01-02 15:04:00"},
    {"2006.01.02", "2006-01-02 00:00:00"},
    {"20060102", "2006-01-02 00:00:00"},
    {"20060102T150405Z", "2006-01-02 15:04:05"},
    {"20060102T1504", "2006-01-02 15:04:00"},
};

// Some literals are split after an escape because a hex escape takes in all hex digits that
// follow: without the split, the e of "ervna" would become part of \xe8. The names of June and
// July begin alike and must be told apart, also when shortened: čer is 6 and čvc is 7. SEČ is one
// hour ahead of UTC and SELČ two, so 15:04 becomes 14:04 and 13:04.
const DateCase kCzechDates[] = {
    {"2. ledna 2006 15:04", "2006-01-02 15:04:00"},
    {"2. leden 2006", "2006-01-02 00:00:00"},
    {"2.ledna 2006", "2006-01-02 00:00:00"},
    {"pond\xecl\xed 2. ledna 2006, 15:04:05", "2006-01-02 15:04:05"},
    {"2. \xfanora 2006", "2006-02-02 00:00:00"},
    {"2. \xdaNORA 2006", "2006-02-02 00:00:00"},
    {"2. unora 2006", "2006-02-02 00:00:00"},
    {"3. b\xf8"
     "ezna 2006",
     "2006-03-03 00:00:00"},
    {"4. dubna 2006", "2006-04-04 00:00:00"},
    {"5. kv\xectna 2006", "2006-05-05 00:00:00"},
    {"6. \xe8"
     "ervna 2006",
     "2006-06-06 00:00:00"},
    {"7. \xe8"
     "ervence 2006",
     "2006-07-07 00:00:00"},
    {"7. \xc8"
     "ERVENCE 2006",
     "2006-07-07 00:00:00"},
    {"8. srpna 2006", "2006-08-08 00:00:00"},
    {"9. z\xe1\xf8\xed 2006", "2006-09-09 00:00:00"},
    {"10. \xf8\xedjna 2006", "2006-10-10 00:00:00"},
    {"11. listopadu 2006", "2006-11-11 00:00:00"},
    {"12. prosince 2006", "2006-12-12 00:00:00"},
    {"12. prosinec 2006", "2006-12-12 00:00:00"},
    {"Po, 2 led 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
    {"\xdat, 4 \xe8vc 2006 10:00:00 CEST", "2006-07-04 08:00:00"},
    {"\xdat, 4 cvc 2006 10:00:00", "2006-07-04 10:00:00"},
    {"\xc8t, 6 \xe8"
     "er 2006 10:00:00",
     "2006-06-06 10:00:00"},
    {"2. I. 2006", "2006-01-02 00:00:00"},
    {"24. XII. 2006 18:00", "2006-12-24 18:00:00"},
    {"2. ledna 2006 (15:04:05)", "2006-01-02 15:04:05"},
    {"2. ledna 2006 v 15.04", "2006-01-02 15:04:00"},
    {"2. ledna 2006 15:04 SE\xc8", "2006-01-02 14:04:00"},
    {"2. \xe8"
     "ervence 2006 15:04 SEL\xc8",
     "2006-07-02 13:04:00"},
    {"2. M\xe4rz 2006", "2006-03-02 00:00:00"},
    {"1. Mai 2006", "2006-05-01 00:00:00"},
    {"24 Dez 2006", "2006-12-24 00:00:00"},
};

// A part out of its range makes the whole text dateless instead of being carried over: 30 Feb does
// not become 2 March, and 24:00:00 does not become the next day. Second 61 is refused, while 60 is
// accepted among the Internet dates. A zone needs minutes below 60, so +0160 fails. Day, month and
// year must all be there.
const DateCase kNoDates[] = {
    {"", nullptr},
    {"None", nullptr},
    {"zítra odpoledne", nullptr},
    {"Mon, 32 Jan 2006 15:04:05 +0100", nullptr},
    {"Mon, 0 Jan 2006", nullptr},
    {"30 Feb 2006", nullptr},
    {"29 Feb 2006", nullptr},
    {"29 Feb 1900", nullptr},
    {"2.13.2006", nullptr},
    {"13/13/2006", nullptr},
    {"2006-13-02", nullptr},
    {"2006-00-02", nullptr},
    {"Mon, 2 Jan 2006 24:00:00 +0000", nullptr},
    {"Mon, 2 Jan 2006 15:60:00 +0000", nullptr},
    {"Mon, 2 Jan 2006 15:04:61 +0000", nullptr},
    {"Mon, 2 Jan 2006 15:04:05 +2500", nullptr},
    {"Mon, 2 Jan 2006 15:04:05 +0160", nullptr},
    {"2 Jan", nullptr},
    {"Jan 2006", nullptr},
    {"2006", nullptr},
    {"2.1.", nullptr},
    {"1/2", nullptr},
    {"Mon, 2 Foo 2006", nullptr},
    {"99999 Jan 2006", nullptr},
    {"2 Jan 99999", nullptr},
    {"0.0.0000", nullptr},
    {"15:04:05", nullptr},
    {"((((", nullptr},
    {")) 2 ((", nullptr},
};

// Runs the entries from begin up to, not including, end. A text that should have a date but gives
// none ends the run, since there is no value to compare; a wrong value is reported and the run
// goes on.
void ExpectCases(const DateCase* begin, const DateCase* end) {
    for (const DateCase* c = begin; c != end; ++c) {
        const std::optional<int64_t> parsed = ParseMessageDate(c->text);
        if (c->utc == nullptr) {
            // The value is read only when the expectation fails, and then there is one.
            EXPECT_FALSE(parsed.has_value()) << '"' << c->text << "\" read as " << *parsed;
        } else {
            ASSERT_TRUE(parsed.has_value()) << '"' << c->text << '"';
            EXPECT_EQ(*parsed, Utc(c->utc)) << '"' << c->text << '"';
        }
    }
}

// A numeric offset is subtracted: 15:04:05 +0530 is 09:34:05 UTC. It outweighs a zone name in
// brackets, which counts when it stands alone. Without a zone the time is taken as UTC. Short
// years split at 50: 49 is 2049 and 50 is 1950; three digits are added to 1900, so 106 is 2006. A
// second of 60 runs on into the next minute, here into the new year.
TEST(MessageDateTest, InternetDatesAndTheirDeviations) {
    ExpectCases(std::begin(kInternetDates), std::end(kInternetDates));
}

TEST(MessageDateTest, NumericAndIsoDates) {
    ExpectCases(std::begin(kNumericDates), std::end(kNumericDates));
}

TEST(MessageDateTest, CzechAndGermanMonthNames) {
    ExpectCases(std::begin(kCzechDates), std::end(kCzechDates));
}

TEST(MessageDateTest, TextWithoutAnExistingDateHasNoSortTime) {
    ExpectCases(std::begin(kNoDates), std::end(kNoDates));
}

// A UTF-8 date reads as its code page 1250 form: the Czech month and zone names with their
// diacritics, the other cases, and what stands beyond the code page as its substitute.
TEST(MessageDateTest, Utf8DatesAsTheirCodePage1250Forms) {
    // Compares the two readings with each other and not with the expected times, which the tests
    // above already check for the code page 1250 form. Both may be empty, so the texts without a
    // date can be run as well.
    const auto expectAlike = [](const auto& cases) {
        for (const DateCase& c : cases) {
            EXPECT_EQ(ParseMessageDate(cp1250::ToUtf8(c.text), TextEncoding::Utf8),
                      ParseMessageDate(c.text))
                << '"' << c.text << '"';
        }
    };
    expectAlike(kInternetDates);
    expectAlike(kNumericDates);
    expectAlike(kCzechDates);
    expectAlike(kNoDates);
    // A no-break space separates words like a plain one, and an invisible character or an invalid
    // byte between the parts does not spoil the date. A weekday in an unknown script is passed
    // over. Where the marks between the numbers are themselves unknown, as in the last entry, no
    // date results.
    struct Case {
        const char* utf8;
        const char* utc;
    } const beyond[] = {
        {"2.\u00A0února\u202F2006", "2006-02-02 00:00:00"},
        {"Søndag, 2 Jan 2006 15:04:05 +0100", "2006-01-02 14:04:05"},
        {"2. ledna 2006 \u200B15:04", "2006-01-02 15:04:00"},
        {"2 \xFF Jan 2006", "2006-01-02 00:00:00"},
        {"Пн, 2 Jan 2006 15:04:05 +0300", "2006-01-02 12:04:05"},
        {"2006年1月2日", nullptr},
    };
    for (const Case& c : beyond) {
        // The encoding is named here; the calls without it read the text as code page 1250.
        const std::optional<int64_t> parsed = ParseMessageDate(c.utf8, TextEncoding::Utf8);
        if (c.utc == nullptr) {
            EXPECT_EQ(parsed, std::nullopt) << c.utf8;
        } else {
            EXPECT_EQ(parsed, Utc(c.utc)) << c.utf8;
        }
    }
}

// These values are written out as numbers, so a mistake in the calendar functions cannot cancel
// itself out through Utc. The second before 1970 gives -1, a valid time: a missing date is told by
// the empty optional and not by a special number. A date without a time counts from midnight UTC,
// as 7 March 2003 shows.
TEST(MessageDateTest, KnownInstants) {
    EXPECT_EQ(ParseMessageDate("Mon, 02 Jan 2006 15:04:05 -0700"), 1136239445);
    EXPECT_EQ(ParseMessageDate("Thu, 01 Jan 1970 00:00:00 +0000"), 0);
    EXPECT_EQ(ParseMessageDate("Wed, 31 Dec 1969 23:59:59 +0000"), -1);
    EXPECT_EQ(ParseMessageDate("Fri, 7 Mar 2003"), 1046995200);
}

// Every day of two centuries with a time and a zone, against the C library's timegm, which
// works in UTC and so does not depend on the machine's zone either.
TEST(MessageDateTest, AgreesWithTimegmOverTwoCenturies) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // A fixed seed gives the same times and zones on each run, so a failure can be repeated.
    std::mt19937 random(2006);
    for (int64_t days = DaysFromCivil(1901, 1, 1); days < DaysFromCivil(2100, 1, 1); ++days) {
        const CivilDate date = CivilFromDays(days);
        const int hour = static_cast<int>(random() % 24);
        const int minute = static_cast<int>(random() % 60);
        const int second = static_cast<int>(random() % 60);
        // The range is -720 to 719 minutes, that is from 12 hours west to a minute short of 12
        // hours east.
        const int zone = static_cast<int>(random() % 1440) - 720;  // minutes east
        char text[64];
        // Sign, hours and minutes are printed separately from the absolute value: -90 becomes
        // -0130. Dividing the negative number would put a minus into the digits. The weekday Xyz
        // does not exist, which also shows that the parser does not depend on it.
        std::snprintf(text, sizeof text, "Xyz, %d %s %lld %02d:%02d:%02d %c%02d%02d", date.day,
                      kMonths[date.month - 1], static_cast<long long>(date.year), hour, minute,
                      second, zone < 0 ? '-' : '+', std::abs(zone) / 60, std::abs(zone) % 60);
        std::tm tm{};
        // struct tm counts years from 1900 and months from 0, while CivilDate has the full year
        // and months from 1.
        tm.tm_year = static_cast<int>(date.year - 1900);
        tm.tm_mon = date.month - 1;
        tm.tm_mday = date.day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        // timegm takes the local fields as if they were UTC, so the zone's minutes east are
        // subtracted: +0100 takes off 3600 seconds.
        ASSERT_EQ(ParseMessageDate(text), static_cast<int64_t>(timegm(&tm)) - zone * 60) << text;
    }
}

TEST(MessageDateTest, LongAndHostileTextsEndWell) {
    // Two thousand numbers with colons between them; the call has only to return, and its result
    // is left open.
    std::string manyNumbers;
    for (int i = 0; i < 2000; ++i) manyNumbers += std::to_string(i % 100) + ":";
    (void)ParseMessageDate(manyNumbers);  // more tokens than are read: no fault
    // The date stands complete before the long run of spaces, so neither the spaces nor the x
    // after them may change the result.
    const std::string padded = "Mon, 2 Jan 2006 15:04:05 +0100" + std::string(100000, ' ') + "x";
    EXPECT_EQ(ParseMessageDate(padded), Utc("2006-01-02 14:04:05"));
    // A number this long fits no integer type, and it must give no date instead of a wrapped
    // value.
    EXPECT_EQ(ParseMessageDate(std::string(100000, '9')), std::nullopt);
    std::string allBytes;
    // The counter is an int because a char could not reach 256 and the loop would not end. Zero is
    // left out here and has its own case below.
    for (int b = 1; b < 256; ++b) allBytes += static_cast<char>(b);
    EXPECT_EQ(ParseMessageDate(allBytes), std::nullopt);
    // The length of 15 is given so that the view reaches past the zero byte: 8 characters of date,
    // the zero, a space and 5 of time. The zero acts as a separator, and the time after it is
    // still read.
    EXPECT_EQ(ParseMessageDate(std::string_view("2.1.2006\0 15:04", 15)),
              Utc("2006-01-02 15:04:00"));
}

}  // namespace
}  // namespace tolvaro::conversation
