// What a list's web address serves, read from the page the server returns for it: the kind of
// archive and the address of each month's mbox file.
//
//   Pipermail     Mailman 2's archive page: links to YYYY-Month.txt.gz or YYYY-Month.txt
//   HyperKitty    Mailman 3's list page: links to the months (…/list/NAME/YYYY/M/), whose
//                 exports are …/list/NAME/export/NAME-YYYY-MM.mbox.gz?start=…&end=…
//   ModMbox       Apache mod_mbox's list directory: YYYYMM.mbox (with /date, /thread)
//   Directory     a listing of .mbox, .mbox.gz or .txt.gz files
//   MessagePages  an index page of hypermail or MHonArc: its links to the message pages
//                 (NNNN.html, msgNNNNN.html), fetched one by one as one month and read by the
//                 import of message pages (import/readers/MessagePage.h)
//   PublicInbox   a public-inbox archive: each month a gzip'd mbox of a date-range search,
//                 asked for by POST (?q=d:YYYYMMDD..YYYYMMDD&x=m)
//
// The kinds are told apart in that order; a page of none of them is FetchNoArchive, a browser
// challenge FetchBrowserCheck.
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Failure.h"

namespace tolvaro::fetch {

struct YearMonth {
    int year = 0;
    int month = 0;  // 1 to 12
    auto operator<=>(const YearMonth&) const = default;

    YearMonth Next() const {
        return month == 12 ? YearMonth{year + 1, 1} : YearMonth{year, month + 1};
    }
    std::string Text() const;  // "2026-03"
};

// "2026-03" (or "2026-3"); nothing for anything else.
std::optional<YearMonth> ParseYearMonth(std::string_view text);
// The month the system's clock is in, in UTC.
YearMonth CurrentMonth();

enum class ArchiveKind { Pipermail, HyperKitty, ModMbox, Directory, MessagePages, PublicInbox };

// The id stored in the table of lists and shown by the CLI: "pipermail", "hyperkitty",
// "mod_mbox", "directory", "message-pages", "public-inbox".
const char* ArchiveKindId(ArchiveKind kind);
std::optional<ArchiveKind> ArchiveKindOfId(std::string_view id);

struct ArchiveMonth {
    // "2026-03"; a file of a directory whose name tells no month goes by its file name.
    std::string month;
    std::string url;
    bool post = false;
    // The message pages of a hypermail or MHonArc index (url is the index), in their order.
    std::vector<std::string> pages;
};

struct ArchiveListing {
    ArchiveKind kind = ArchiveKind::Directory;
    std::vector<ArchiveMonth> months;  // oldest first, each month once
};

// The months a page shows. pageUrl is the page's address after redirects, which relative links
// are resolved against. A public-inbox archive lists no months: they run from `first` (or,
// without it, the oldest date the page shows) to `last`. Throws UserError with FetchNoArchive or
// FetchBrowserCheck (the address as path).
ArchiveListing ReadArchiveListing(const std::string& pageUrl, const std::string& page,
                                  std::optional<YearMonth> first, YearMonth last);

// The link's address as the page at base means it.
std::string ResolveLink(const std::string& base, std::string_view link);

}  // namespace tolvaro::fetch
