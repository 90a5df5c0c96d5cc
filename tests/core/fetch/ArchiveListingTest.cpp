// The kinds of archive told from their pages, and the months' addresses each gives.
#include "core/fetch/ArchiveListing.h"

#include <gtest/gtest.h>

#include "core/util/UserError.h"

namespace tolvaro::fetch {
namespace {

// The present month is fixed here so that results don't depend on the clock. The public-inbox case
// has no links to months and is counted from the date on its page up to this one.
const YearMonth kNow{2026, 3};

// One page and what it must give. The lists months and urls run in parallel, oldest first, and are
// compared whole, so a wrong order fails as surely as a wrong entry.
struct ListingCase {
    const char* name;
    const char* url;
    const char* page;
    ArchiveKind kind;
    // A month is written as "2026-02" where a date can be told, otherwise as the file's own name,
    // as with "all.txt.gz".
    std::vector<std::string> months;
    std::vector<std::string> urls;
};

// Links that lead to the same month must collapse into one entry. Pipermail's January is offered
// as .txt and .txt.gz and the compressed one is taken; the directory's February likewise prefers
// .mbox.gz to .mbox. For mod_mbox, "/thread" and "/date" are cut off, which leaves one address for
// 202601.mbox.
TEST(ArchiveListingTest, EachKindGivesItsMonths) {
    // The two kinds with dates in their queries end a month differently. HyperKitty's end is the
    // first day of the next month, so December 2025 ends at 2026-01-01, across the year.
    // Public-inbox names the last day itself, 20260228. In the directory, the sorting link, the
    // parent, the file outside it and notes.txt give nothing.
    const ListingCase cases[] = {
        {"pipermail",
         "http://h/pipermail/konf/",
         R"(<a href="2026-February/thread.html">x</a><a href="2026-February.txt.gz">x</a>
            <a href="2026-January.txt">x</a><a href="2026-January.txt.gz">x</a>)",
         ArchiveKind::Pipermail,
         {"2026-01", "2026-02"},
         {"http://h/pipermail/konf/2026-January.txt.gz",
          "http://h/pipermail/konf/2026-February.txt.gz"}},
        {"hyperkitty",
         "https://h/archives/list/konf@h.org/",
         R"(<script src="/static/hyperkitty/js/x.js"></script>
            <a href="/archives/list/konf@h.org/2025/12/">Dec</a>
            <a href="/archives/list/konf@h.org/2026/1/">Jan</a>)",
         ArchiveKind::HyperKitty,
         {"2025-12", "2026-01"},
         {"https://h/archives/list/konf@h.org/export/konf@h.org-2025-12.mbox.gz?start=2025-12-01&"
          "end=2026-01-01",
          "https://h/archives/list/konf@h.org/export/konf@h.org-2026-01.mbox.gz?start=2026-01-01&"
          "end=2026-02-01"}},
        {"mod_mbox",
         "http://h/mod_mbox/konf/",
         R"(<a href="202601.mbox/thread">t</a><a href="202601.mbox/date">d</a>
            <a href='202512.mbox/date'>d</a>)",
         ArchiveKind::ModMbox,
         {"2025-12", "2026-01"},
         {"http://h/mod_mbox/konf/202512.mbox", "http://h/mod_mbox/konf/202601.mbox"}},
        {"directory",
         "http://h/files/",
         R"(<a href="?C=N;O=D">Name</a><a href="/">Parent</a><a href="../other.mbox">o</a>
            <a href="konf-2026-02.mbox.gz">a</a><a href="konf-2026-02.mbox">b</a>
            <a href="all.txt.gz">c</a><a href=notes.txt>n</a>)",
         ArchiveKind::Directory,
         {"2026-02", "all.txt.gz"},
         {"http://h/files/konf-2026-02.mbox.gz", "http://h/files/all.txt.gz"}},
        {"hypermail",
         "http://h/hypermail/konf/2026-February/index.html",
         R"(<meta name="generator" content="hypermail 2.4.0"><a href="0002.html">b</a>
            <a href="0001.html">a</a><a href="date.html">d</a><a href="../0003.html">x</a>)",
         ArchiveKind::MessagePages,
         {"2026-02"},
         {"http://h/hypermail/konf/2026-February/index.html"}},
        {"public-inbox",
         "https://h/konf/",
         "<pre>2026-02-03 12:00 Re: x</pre><a href=\"https://public-inbox.org/\">public-inbox</a>",
         ArchiveKind::PublicInbox,
         {"2026-02", "2026-03"},
         {"https://h/konf/?q=d:20260201..20260228&x=m",
          "https://h/konf/?q=d:20260301..20260331&x=m"}},
    };
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // With no starting month given, the public-inbox case begins at the page's own date,
        // 2026-02-03, and so gives February and March.
        const ArchiveListing listing = ReadArchiveListing(c.url, c.page, std::nullopt, kNow);
        EXPECT_EQ(listing.kind, c.kind);
        std::vector<std::string> months, urls;
        for (const ArchiveMonth& month : listing.months) {
            months.push_back(month.month);
            urls.push_back(month.url);
            // Public-inbox months are marked to be asked for by POST; the other kinds here are
            // plain downloads.
            EXPECT_EQ(month.post, c.kind == ArchiveKind::PublicInbox);
            // The hypermail page links four files but gives two pages: date.html is an index and
            // ../0003.html lies outside the month's directory.
            EXPECT_EQ(month.pages.size(), c.kind == ArchiveKind::MessagePages ? 2u : 0u);
        }
        EXPECT_EQ(months, c.months);
        EXPECT_EQ(urls, c.urls);
    }
}

// The page's date, 2020-01-01, would begin the list years earlier. The month asked for takes its
// place, so from 2025-12 to the present 2026-01 there are two months.
TEST(ArchiveListingTest, PublicInboxStartsAtTheMonthAsked) {
    const ArchiveListing listing = ReadArchiveListing("https://h/konf/", "public-inbox 2020-01-01",
                                                      YearMonth{2025, 12}, YearMonth{2026, 1});
    ASSERT_EQ(listing.months.size(), 2u);
    EXPECT_EQ(listing.months[0].month, "2025-12");
    EXPECT_EQ(listing.months[1].url, "https://h/konf/?q=d:20260101..20260131&x=m");
}

// A page that gives no archive is told by an exception, not by an empty listing. The code
// separates an ordinary page from one whose script sets a cookie and reloads.
TEST(ArchiveListingTest, PagesWithoutAnArchiveAreToldWhatTheyAre) {
    const std::pair<const char*, FailureCode> cases[] = {
        {"<html><body><a href=\"about.html\">O nás</a></body></html>", FailureCode::FetchNoArchive},
        {"<html><head><script>document.cookie='pow=1';location.reload()</script></head></html>",
         FailureCode::FetchBrowserCheck},
    };
    for (const auto& [page, code] : cases) {
        try {
            ReadArchiveListing("http://h/konf/", page, std::nullopt, kNow);
            // Reached when nothing was thrown; without it a page that was wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << page;
        } catch (const UserError& error) {
            EXPECT_EQ(error.Details(), Failure(code, "http://h/konf/"));
        }
    }
}

// Pages are the server's to make: a link of megabytes, a page of digits and dashes, an href
// never closed are read in one pass and give what they hold.
TEST(ArchiveListingTest, HostilePagesAreReadWithoutHarm) {
    const std::string longLink = "<a href=\"" + std::string(2'000'000, 'x') + "\">x</a>";
    // The last page mixes a month name that doesn't exist, a month 13 and the year 1969, none of
    // which may be taken for a month.
    const std::string pages[] = {
        longLink + "<a href=\"2026-May.txt.gz\">x</a>",
        std::string(3'000'000, '2') + "-" + std::string(1'000'000, '-') + " public-inbox",
        "<a href=\"2026-May.txt.gz",
        "<a href='202605.mbox/date'",
        "href= href =href=\"9999-Smarch.txt\" 2026-13.mbox 1969-01.mbox.gz",
    };
    // Two outcomes are accepted: a listing of at most one month, or the failure that there is no
    // archive. An exception of another type leaves the loop and fails the test.
    for (const std::string& page : pages) {
        try {
            const auto listing = ReadArchiveListing("http://h/konf/", page, std::nullopt, kNow);
            EXPECT_LE(listing.months.size(), 1u);
        } catch (const UserError& error) {
            EXPECT_EQ(error.Details().code, FailureCode::FetchNoArchive);
        }
    }
    // The first page is read again for its exact result: the two million characters of the first
    // link must not hide the good link after it.
    EXPECT_EQ(ReadArchiveListing("http://h/konf/", pages[0], std::nullopt, kNow).months[0].url,
              "http://h/konf/2026-May.txt.gz");
}

// The base's last segment counts as a directory only with its slash: "c.txt" on /a/b/ gives
// /a/b/c.txt, but on /a/b gives /a/c.txt. The base's query is dropped before "..", and "//g" keeps
// the scheme alone.
TEST(ArchiveListingTest, LinksResolveAgainstThePage) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"http://h/a/b/", "c.txt", "http://h/a/b/c.txt"},
        {"http://h/a/b", "c.txt", "http://h/a/c.txt"},
        {"http://h/a/b/?x=1", "../c.txt", "http://h/a/c.txt"},
        {"http://h/a/b/", "/c.txt", "http://h/c.txt"},
        {"https://h/a/", "//g/c.txt", "https://g/c.txt"},
        {"http://h/a/", "http://g/c", "http://g/c"},
        {"http://h/a/", "?q=1", "http://h/a/?q=1"},
        {"http://h:8080", "c", "http://h:8080/c"},
    };
    for (const auto& [base, link, expected] : cases) EXPECT_EQ(ResolveLink(base, link), expected);
}

// A month may have one digit or two, but must lie from 1 to 12, with a year of four digits before
// it and nothing after it. Text() pads both numbers, so the year 987 becomes "0987", and Next()
// carries December into the next year.
TEST(ArchiveListingTest, MonthsReadAndWrittenAsTheOptionsGiveThem) {
    EXPECT_EQ(ParseYearMonth("2026-03"), (YearMonth{2026, 3}));
    EXPECT_EQ(ParseYearMonth("2026-3"), (YearMonth{2026, 3}));
    for (const char* bad : {"2026-13", "2026-00", "26-03", "2026-03-01", ""})
        EXPECT_FALSE(ParseYearMonth(bad)) << bad;
    EXPECT_EQ((YearMonth{2026, 12}).Next(), (YearMonth{2027, 1}));
    EXPECT_EQ((YearMonth{987, 1}).Text(), "0987-01");
}

}  // namespace
}  // namespace tolvaro::fetch
