/*
 * Turns the text of a fetched archive index page into a list of monthly downloads. The page's
 * links are collected once and its text lowered once; a chain of readers then tries them in a
 * fixed order, and the first one that recognises the page decides the listing's kind. The readers
 * share one set of months, and a reader that returns false has added nothing to it, so the next
 * one starts clean. Links become full addresses through ResolveLink, and months become "YYYY-MM"
 * keys, whose text order is also their order in time. When no reader matches, a UserError tells a
 * browser check from a page without an archive.
 */
#include "core/fetch/ArchiveListing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <map>

#include "core/fetch/HttpClient.h"
#include "core/util/UserError.h"

namespace tolvaro::fetch {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Gives 0 for an unknown name, which Valid then rejects, so callers need no check of their own.
// The comparison is exact: "March" is 3, "march" and "Mar" are 0.
int MonthOfName(std::string_view name) {
    for (size_t i = 0; i < kMonthNames.size(); ++i)
        if (name == kMonthNames[i]) return static_cast<int>(i) + 1;
    return 0;
}

// Errors of from_chars are not reported: empty text, text without leading digits or a number too
// large for int leaves 0. Callers check the digits first with DigitsAt.
int Number(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether the text at `at` holds `count` digits.
bool DigitsAt(std::string_view text, size_t at, size_t count) {
    // A text that ends too early is simply a "no", so callers may ask about positions past the end
    // without checking the length first.
    if (at + count > text.size()) return false;
    for (size_t i = at; i < at + count; ++i)
        if (!IsDigit(text[i])) return false;
    return true;
}

// The gate for months read from a page. It keeps the year at four digits, on which the text order
// of the keys depends, and the month within 1 to 12, on which the table lookup in DaysIn depends.
bool Valid(const YearMonth& month) {
    return month.year >= 1970 && month.year <= 9999 && month.month >= 1 && month.month <= 12;
}

// Needs a month that passed Valid, since month - 1 indexes the table. February 2024 and February
// 2000 have 29 days, February 2100 has 28.
int DaysIn(const YearMonth& month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (month.year % 4 == 0 && month.year % 100 != 0) || month.year % 400 == 0;
    return month.month == 2 && leap ? 29 : kDays[month.month - 1];
}

// Pads with zeros on the left, so 3 at width 2 is "03"; a longer number is never cut. The
// comparison comes before the subtraction because width - text.size() is unsigned and would wrap
// to a huge count.
std::string Digits(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

// Works byte for byte, so the result has the same length as the input and a position found in it
// is valid in the original too; LinksOf relies on that. The cast to unsigned char is needed
// because tolower is undefined for negative values.
std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Decodes only "&amp;", which separates query parameters in links; other entities stay as written.
// One pass, so "&amp;amp;" becomes "&amp;" and is not decoded again.
std::string WithoutEntities(std::string_view link) {
    std::string plain;
    for (size_t at = 0; at < link.size();) {
        if (link.substr(at, 5) == "&amp;") {
            plain.push_back('&');
            at += 5;
        } else {
            plain.push_back(link[at++]);
        }
    }
    return plain;
}

// The href values of the page, in their order. Read by hand, in one pass: a page is the
// server's to make, and a pattern matcher that recurses per character would overflow its stack
// on a long enough link. Links beyond kLongestLink are no archive's and are left out.
constexpr size_t kLongestLink = 4096;

// The attribute name is searched in the lowered copy, so HREF is found as well, while the values
// are cut from the page itself, because paths can depend on case.
std::vector<std::string> LinksOf(const std::string& page) {
    std::vector<std::string> links;
    const std::string lowered = Lowered(page);
    const auto blank = [&](size_t at) {
        return at < page.size() && std::isspace(static_cast<unsigned char>(page[at]));
    };
    for (size_t at = lowered.find("href"); at != std::string::npos; at = lowered.find("href", at)) {
        at += 4;
        while (blank(at)) ++at;
        // The word without "=" is ordinary text. The position is already past it, so the next
        // search moves on.
        if (at >= page.size() || page[at] != '=') continue;
        ++at;
        while (blank(at)) ++at;
        if (at >= page.size()) break;
        size_t end;
        if (page[at] == '"' || page[at] == '\'') {
            end = page.find(page[at], at + 1);
            // A quote that is never closed ends the scan; the links found before it are kept.
            if (end == std::string::npos) break;
            ++at;
        } else {
            // A value without quotes runs to the next blank, ">" or quote, or to the end of the
            // page.
            end = page.find_first_of(" \t\r\n>\"'", at);
            if (end == std::string::npos) end = page.size();
        }
        if (end - at <= kLongestLink)
            links.push_back(WithoutEntities(std::string_view(page).substr(at, end - at)));
        // Continues behind the value, so an "href" inside an address is not taken for another
        // attribute.
        at = end;
    }
    return links;
}

std::string LastSegment(std::string_view link) {
    link = link.substr(0, link.find_first_of("?#"));
    while (!link.empty() && link.back() == '/') link.remove_suffix(1);
    const size_t slash = link.rfind('/');
    return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

ArchiveMonth MonthAt(std::string month, std::string url, bool post = false) {
    ArchiveMonth archived;
    archived.month = std::move(month);
    archived.url = std::move(url);
    archived.post = post;
    return archived;
}

// Months by their text, so that each comes once and in order; `better` decides between two
// files of one month.
class MonthSet {
  public:
    // The first file of a month stays unless a later one comes with replace. try_emplace is given
    // a copy of the month, so the original is still whole when it is moved in on the replace path.
    void Add(ArchiveMonth month, bool replace = false) {
        auto [it, added] = months_.try_emplace(month.month, month);
        if (!added && replace) it->second = std::move(month);
    }
    bool Empty() const { return months_.empty(); }
    std::vector<ArchiveMonth> Ordered() const {
        std::vector<ArchiveMonth> ordered;
        for (const auto& [key, month] : months_) ordered.push_back(month);
        return ordered;
    }
    bool Has(const std::string& key) const { return months_.count(key) != 0; }

  private:
    // Keys are usually "YYYY-MM" and so sort by time; a file whose name tells no month is kept
    // under its own name and sorts among them as text.
    std::map<std::string, ArchiveMonth> months_;
};

// "2026-March.txt" or "2026-March.txt.gz": the month, and whether it is gzip'd.
std::optional<std::pair<YearMonth, bool>> PipermailFile(std::string_view link) {
    if (!DigitsAt(link, 0, 4) || link.size() < 6 || link[4] != '-') return std::nullopt;
    // The month's name lies between the dash and the first dot. In "2026-March.txt.gz" the dot is
    // at 10, so characters 5 to 9 give "March" and the rest is ".txt.gz".
    const size_t dot = link.find('.', 5);
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view rest = link.substr(dot);
    if (rest != ".txt" && rest != ".txt.gz") return std::nullopt;
    const YearMonth month{Number(link.substr(0, 4)), MonthOfName(link.substr(5, dot - 5))};
    if (!Valid(month)) return std::nullopt;
    return std::pair(month, rest == ".txt.gz");
}

bool ReadPipermail(const std::string& base, const std::vector<std::string>& links, MonthSet& set) {
    for (const std::string& link : links) {
        // Only bare file names beside the index count; a link with a path or a query is passed
        // over.
        if (link.find_first_of("/?") != std::string::npos) continue;
        const auto file = PipermailFile(link);
        if (!file) continue;
        // Both forms of a month: the gzip'd one is the smaller transfer.
        set.Add(MonthAt(file->first.Text(), ResolveLink(base, link)), file->second);
    }
    return !set.Empty();
}

// The end date is the first day of the following month: for March 2026 the query is
// "start=2026-03-01&end=2026-04-01".
std::string ExportOf(const std::string& listBase, const std::string& name, YearMonth month) {
    const YearMonth next = month.Next();
    return listBase + "export/" + name + "-" + month.Text() + ".mbox.gz?start=" + month.Text() +
           "-01&end=" + next.Text() + "-01";
}

// A link into a HyperKitty list, ".../list/NAME/2026/3/" or its month's export
// ".../list/NAME/export/NAME-2026-03.mbox.gz?start=2026-03-01&...": the list's base address
// (up to "list/NAME/"), the list's name and the month.
struct HyperKittyLink {
    std::string listBase;
    std::string name;
    YearMonth month;
};

std::optional<HyperKittyLink> ReadHyperKittyLink(const std::string& url) {
    // The last "/list/" counts, so the same word earlier in the address does no harm.
    const size_t list = url.rfind("/list/");
    if (list == std::string::npos) return std::nullopt;
    const size_t nameStart = list + 6;
    const size_t nameEnd = url.find('/', nameStart);
    if (nameEnd == std::string::npos || nameEnd == nameStart) return std::nullopt;
    const std::string name = url.substr(nameStart, nameEnd - nameStart);
    if (name.find_first_of("?#") != std::string::npos) return std::nullopt;
    const std::string_view rest = std::string_view(url).substr(nameEnd + 1);
    HyperKittyLink link{url.substr(0, nameEnd + 1), name, {}};
    if (DigitsAt(rest, 0, 4) && rest.size() > 5 && rest[4] == '/') {
        // Takes one or two digits for the month, and nothing but a slash may follow. "2026/3/"
        // stops at 6 with the tail "/" and is a month; "2026/3/5/" leaves "/5/" and is refused.
        size_t digits = 5;
        while (digits < rest.size() && digits < 7 && IsDigit(rest[digits])) ++digits;
        const std::string_view tail = rest.substr(digits);
        if (digits == 5 || (!tail.empty() && tail != "/")) return std::nullopt;
        link.month = {Number(rest.substr(0, 4)), Number(rest.substr(5, digits - 5))};
    } else if (rest.starts_with("export/")) {
        const size_t start = rest.find(".mbox.gz?start=");
        if (start == std::string_view::npos) return std::nullopt;
        // 15 is the length of ".mbox.gz?start=", so date points at the year.
        const size_t date = start + 15;
        // The digits after the dash are checked before the dash itself, which guarantees that
        // rest[date + 4] lies inside the text.
        if (!DigitsAt(rest, date, 4) || !DigitsAt(rest, date + 5, 2) || rest[date + 4] != '-')
            return std::nullopt;
        link.month = {Number(rest.substr(date, 4)), Number(rest.substr(date + 5, 2))};
    } else {
        return std::nullopt;
    }
    if (!Valid(link.month)) return std::nullopt;
    return link;
}

bool ReadHyperKitty(const std::string& base, const std::string& lowered,
                    const std::vector<std::string>& links, MonthSet& set) {
    // The address pattern alone is too general, so the page must also mention the software by
    // name. A month page and an export link of the same month lead to the same built address, so
    // it doesn't matter which comes first.
    if (lowered.find("hyperkitty") == std::string::npos) return false;
    for (const std::string& link : links) {
        const auto month = ReadHyperKittyLink(ResolveLink(base, link));
        if (month)
            set.Add(
                MonthAt(month->month.Text(), ExportOf(month->listBase, month->name, month->month)));
    }
    return !set.Empty();
}

// mod_mbox's directory and a plain listing of monthly files named YYYYMM.mbox (mod_mbox
// links them as "YYYYMM.mbox/date", "/thread" or "/author").
bool ReadModMbox(const std::string& base, const std::vector<std::string>& links, MonthSet& set,
                 bool& browsable) {
    for (const std::string& link : links) {
        // DigitsAt must come first: it ensures at least six characters, without which compare
        // would throw for a start beyond the end.
        if (!DigitsAt(link, 0, 6) || link.compare(6, 5, ".mbox") != 0) continue;
        const std::string_view view = std::string_view(link).substr(11);
        // What follows the file name may be nothing, a slash, or a slash and lower case letters,
        // as in "202603.mbox/thread"; anything else is another kind of link.
        if (!view.empty() &&
            (view.front() != '/' || !std::all_of(view.begin() + 1, view.end(),
                                                 [](char c) { return c >= 'a' && c <= 'z'; })))
            continue;
        const YearMonth month{Number(link.substr(0, 4)), Number(link.substr(4, 2))};
        if (!Valid(month)) continue;
        // A link to a view shows that the page is more than a plain listing, even if it never
        // mentions mod_mbox. The flag is only ever raised here, so what the caller already found
        // out stays.
        if (view.size() > 1) browsable = true;
        // Cut to the 11 characters of "YYYYMM.mbox", so the links to the different views of a
        // month all lead to its one file.
        set.Add(MonthAt(month.Text(), ResolveLink(base, link.substr(0, 11))));
    }
    return !set.Empty();
}

// The month a file's name tells: "…2026-March…", else "…2026-03…", "…202603…", "…2026_03…"
// (four digits, a separator or none, two digits and no third); the name itself otherwise.
std::string MonthOfFileName(const std::string& name) {
    for (size_t at = 0; at + 4 < name.size(); ++at) {
        // A digit before the four means they are the tail of a longer number, not a year.
        if (!DigitsAt(name, at, 4) || (at > 0 && IsDigit(name[at - 1])) || name[at + 4] != '-')
            continue;
        size_t end = at + 5;
        while (end < name.size() && std::isalpha(static_cast<unsigned char>(name[end]))) ++end;
        // In "list-2026-March.mbox" the year starts at 5 and the letters from 10 to 14 give
        // "March", so the result is "2026-03". With "2026-03" there are no letters, the month is
        // 0, and the second loop takes over.
        const YearMonth month{Number(name.substr(at, 4)),
                              MonthOfName(name.substr(at + 5, end - at - 5))};
        if (Valid(month)) return month.Text();
    }
    for (size_t at = 0; at + 6 <= name.size(); ++at) {
        if (!DigitsAt(name, at, 4) || (at > 0 && IsDigit(name[at - 1]))) continue;
        size_t digits = at + 4;
        if (digits < name.size() &&
            (name[digits] == '-' || name[digits] == '_' || name[digits] == '.'))
            ++digits;
        // A third digit rules the place out: "20260315.mbox" reads as no month, and since its
        // later digits follow a digit, the whole name is returned.
        if (!DigitsAt(name, digits, 2) || DigitsAt(name, digits + 2, 1)) continue;
        const YearMonth month{Number(name.substr(at, 4)), Number(name.substr(digits, 2))};
        if (Valid(month)) return month.Text();
    }
    return name;
}

bool ReadDirectory(const std::string& base, const std::vector<std::string>& links, MonthSet& set) {
    for (const std::string& link : links) {
        if (link.empty() || link.find('?') != std::string::npos) continue;
        const std::string name = LastSegment(link);
        if (name.empty() || link.back() == '/') continue;
        // Only the directory's own files: a listing's links to elsewhere are no part of it.
        const std::string url = ResolveLink(base, link);
        if (url.rfind(base.substr(0, base.rfind('/') + 1), 0) != 0) continue;
        const bool gz = name.ends_with(".mbox.gz") || name.ends_with(".txt.gz");
        if (!gz && !name.ends_with(".mbox")) continue;
        // A gzip'd file replaces the plain one of the same month. A name without a month serves as
        // its own key, so such files don't displace each other unless their names are equal.
        set.Add(MonthAt(MonthOfFileName(name), url), gz);
    }
    return !set.Empty();
}

// hypermail's "0123.html" and MHonArc's "msg01234.html".
bool IsMessagePageName(std::string_view name) {
    if (!name.ends_with(".html")) return false;
    const std::string_view stem = name.substr(0, name.size() - 5);
    // The exact lengths keep navigation pages out: "index.html" has a stem of five characters and
    // fits neither form.
    if (stem.size() == 4) return DigitsAt(stem, 0, 4);
    return stem.size() == 8 && stem.starts_with("msg") && DigitsAt(stem, 3, 5);
}

// The index's links to message pages beside it, as one month named by the index's folder.
bool ReadMessagePages(const std::string& base, const std::string& lowered,
                      const std::vector<std::string>& links, MonthSet& set) {
    if (lowered.find("hypermail") == std::string::npos &&
        lowered.find("mhonarc") == std::string::npos)
        return false;
    ArchiveMonth month;
    month.url = base;
    std::vector<std::string> seen;
    for (const std::string& link : links) {
        if (link.find_first_of("/?#") != std::string::npos || !IsMessagePageName(link)) continue;
        const std::string url = ResolveLink(base, link);
        // An index may link a message more than once, for instance from a thread and from its
        // neighbours; the page is to be listed once.
        if (std::find(seen.begin(), seen.end(), url) != seen.end()) continue;
        seen.push_back(url);
    }
    if (seen.empty()) return false;
    // The numbers have a fixed width, so text order is number order: "0009.html" comes before
    // "0010.html".
    std::sort(seen.begin(), seen.end());
    month.pages = std::move(seen);
    const std::string path = base.substr(0, base.find_first_of("?#"));
    const std::string folder = LastSegment(path.substr(0, path.rfind('/') + 1));
    month.month = folder.empty() ? std::string("pages") : MonthOfFileName(folder);
    set.Add(std::move(month));
    return true;
}

// The oldest YYYY-MM-DD the page shows.
std::optional<YearMonth> OldestDateShown(const std::string& page) {
    std::optional<YearMonth> oldest;
    for (size_t at = page.find('-'); at != std::string::npos; at = page.find('-', at + 1)) {
        // Each dash is tried as the first one of a date, with four digits before it and "MM-DD"
        // after it. Testing at < 4 first keeps at - 4 from wrapping below zero.
        if (at < 4 || !DigitsAt(page, at - 4, 4) || !DigitsAt(page, at + 1, 2) ||
            at + 3 >= page.size() || page[at + 3] != '-' || !DigitsAt(page, at + 4, 2))
            continue;
        const YearMonth month{Number(std::string_view(page).substr(at - 4, 4)),
                              Number(std::string_view(page).substr(at + 1, 2))};
        if (Valid(month) && (!oldest || month < *oldest)) oldest = month;
    }
    return oldest;
}

bool ReadPublicInbox(const std::string& base, const std::string& page, const std::string& lowered,
                     std::optional<YearMonth> first, YearMonth last, MonthSet& set) {
    // Such an archive has no monthly files to link to, so the months are made up as searches by
    // date, from the first to the last, both included. The start is the caller's month if given,
    // else the oldest date on the page, else the last month alone. A start after the last month
    // gives no entries, yet the page still counts as recognised.
    if (lowered.find("public-inbox") == std::string::npos) return false;
    if (!first) first = OldestDateShown(page);
    if (!first) first = last;
    const std::string root = base.substr(0, base.find_first_of("?#"));
    for (YearMonth month = *first; month <= last; month = month.Next()) {
        const std::string from = Digits(month.year, 4) + Digits(month.month, 2);
        // Both ends of the range are whole days: February 2024 gives
        // "?q=d:20240201..20240229&x=m".
        const std::string query =
            "?q=d:" + from + "01.." + from + Digits(DaysIn(month), 2) + "&x=m";
        set.Add(MonthAt(month.Text(), root + query, true));
    }
    return true;
}

// The path is split at its slashes and joined again. The leading slash yields an empty first
// piece, which keeps the result absolute: "/a/b/../c" becomes "", "a", "c" and then "/a/c".
std::string RemoveDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            // The first piece is never dropped, so a ".." too many stays at the root.
            if (kept.size() > 1) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        if (end == path.size()) {
            // A path ending in a dot segment names a folder, so the empty piece keeps its final
            // slash: "/a/b/.." becomes "/a/".
            if (segment == "." || segment == "..") kept.push_back("");
            break;
        }
        start = end + 1;
    }
    std::string joined;
    for (size_t i = 0; i < kept.size(); ++i) joined.append(i ? "/" : "").append(kept[i]);
    return joined;
}

}  // namespace

std::string YearMonth::Text() const {
    return Digits(year, 4) + "-" + Digits(month, 2);
}

std::optional<YearMonth> ParseYearMonth(std::string_view text) {
    // Six or seven characters, so both "2026-3" and "2026-03" are accepted; Text always gives the
    // second form. A month such as "2026-13" passes here and fails in Valid.
    if (!DigitsAt(text, 0, 4) || text.size() < 6 || text.size() > 7 || text[4] != '-' ||
        !DigitsAt(text, 5, text.size() - 5))
        return std::nullopt;
    const YearMonth month{Number(text.substr(0, 4)), Number(text.substr(5))};
    return Valid(month) ? std::optional(month) : std::nullopt;
}

YearMonth CurrentMonth() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
    // The month is the one in UTC. The C library counts years from 1900 and months from 0.
    return {parts.tm_year + 1900, parts.tm_mon + 1};
}

const char* ArchiveKindId(ArchiveKind kind) {
    switch (kind) {
        case ArchiveKind::Pipermail:
            return "pipermail";
        case ArchiveKind::HyperKitty:
            return "hyperkitty";
        case ArchiveKind::ModMbox:
            return "mod_mbox";
        case ArchiveKind::Directory:
            return "directory";
        case ArchiveKind::MessagePages:
            return "message-pages";
        case ArchiveKind::PublicInbox:
            return "public-inbox";
    }
    // Reached only by a value that is none of the enumerators.
    return "directory";
}

std::optional<ArchiveKind> ArchiveKindOfId(std::string_view id) {
    // The names are compared through ArchiveKindId, so their spelling stands in one place. A new
    // kind must be added to this list too, or its name will not be read back.
    for (ArchiveKind kind :
         {ArchiveKind::Pipermail, ArchiveKind::HyperKitty, ArchiveKind::ModMbox,
          ArchiveKind::Directory, ArchiveKind::MessagePages, ArchiveKind::PublicInbox})
        if (id == ArchiveKindId(kind)) return kind;
    return std::nullopt;
}

std::string ResolveLink(const std::string& base, std::string_view link) {
    const std::string lowered = Lowered(link.substr(0, 8));
    if (lowered.starts_with("http://") || lowered.starts_with("https://")) return std::string(link);
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return std::string(link);
    // A link starting with "//" names its own host and takes over just the scheme, colon included.
    if (link.starts_with("//")) return base.substr(0, schemeEnd + 1) + std::string(link);
    const size_t pathStart = std::min(base.find_first_of("/?#", schemeEnd + 3), base.size());
    const std::string origin = base.substr(0, pathStart);
    std::string path = base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty()) path.push_back('/');
    if (link.empty() || link.front() == '#') return origin + path;
    if (link.front() == '?') return origin + path + std::string(link);
    std::string joined;
    if (link.front() == '/') {
        joined = std::string(link);
    } else {
        // A relative link replaces everything behind the last slash. With the path
        // "/a/index.html", "../b?x=1" becomes "/a/../b?x=1" and ends up as "/b?x=1".
        joined = path.substr(0, path.rfind('/') + 1) + std::string(link);
    }
    // The query is set aside while dot segments are removed, because slashes and dots inside it
    // are not path.
    const size_t query = joined.find_first_of("?#");
    const std::string tail = query == std::string::npos ? std::string() : joined.substr(query);
    return origin + RemoveDotSegments(joined.substr(0, query)) + tail;
}

ArchiveListing ReadArchiveListing(const std::string& pageUrl, const std::string& page,
                                  std::optional<YearMonth> first, YearMonth last) {
    const std::vector<std::string> links = LinksOf(page);
    const std::string lowered = Lowered(page);
    MonthSet set;
    ArchiveListing listing;
    bool browsable = lowered.find("mod_mbox") != std::string::npos;
    // The order matters, as the readers overlap: ReadDirectory would also take "2026-March.txt.gz"
    // but not a plain "2026-March.txt", so the pipermail form is tried before it. The browser
    // check is asked about last, so a page that yielded an archive is never turned away for
    // looking like one.
    if (ReadPipermail(pageUrl, links, set))
        listing.kind = ArchiveKind::Pipermail;
    else if (ReadHyperKitty(pageUrl, lowered, links, set))
        listing.kind = ArchiveKind::HyperKitty;
    else if (ReadModMbox(pageUrl, links, set, browsable))
        listing.kind = browsable ? ArchiveKind::ModMbox : ArchiveKind::Directory;
    else if (ReadDirectory(pageUrl, links, set))
        listing.kind = ArchiveKind::Directory;
    else if (ReadMessagePages(pageUrl, lowered, links, set))
        listing.kind = ArchiveKind::MessagePages;
    else if (ReadPublicInbox(pageUrl, page, lowered, first, last, set))
        listing.kind = ArchiveKind::PublicInbox;
    else if (LooksLikeBrowserCheck(page))
        throw UserError(Failure{FailureCode::FetchBrowserCheck, pageUrl});
    else
        throw UserError(Failure{FailureCode::FetchNoArchive, pageUrl});
    listing.months = set.Ordered();
    return listing;
}

}  // namespace tolvaro::fetch
