#include "core/fetch/ArchiveListing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <ctime>
#include <map>
#include <regex>

#include "core/fetch/HttpClient.h"
#include "core/util/UserError.h"

namespace tolvaro::fetch {
namespace {

constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

int MonthOfName(std::string_view name) {
    for (size_t i = 0; i < kMonthNames.size(); ++i)
        if (name == kMonthNames[i]) return static_cast<int>(i) + 1;
    return 0;
}

int Number(std::string_view digits) {
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

bool Valid(const YearMonth& month) {
    return month.year >= 1970 && month.year <= 9999 && month.month >= 1 && month.month <= 12;
}

int DaysIn(const YearMonth& month) {
    static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (month.year % 4 == 0 && month.year % 100 != 0) || month.year % 400 == 0;
    return month.month == 2 && leap ? 29 : kDays[month.month - 1];
}

std::string Digits(int value, int width) {
    std::string text = std::to_string(value);
    return std::string(width > static_cast<int>(text.size()) ? width - text.size() : 0, '0') + text;
}

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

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

// The href values of the page, in their order.
std::vector<std::string> LinksOf(const std::string& page) {
    static const std::regex href(R"re(href\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>"']+)))re",
                                 std::regex::icase | std::regex::optimize);
    std::vector<std::string> links;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), href);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        for (int group = 1; group <= 3; ++group)
            if (m[group].matched) links.push_back(WithoutEntities(m[group].str()));
    }
    return links;
}

std::string LastSegment(std::string_view link) {
    link = link.substr(0, link.find_first_of("?#"));
    while (!link.empty() && link.back() == '/') link.remove_suffix(1);
    const size_t slash = link.rfind('/');
    return std::string(slash == std::string_view::npos ? link : link.substr(slash + 1));
}

// Months by their text, so that each comes once and in order; `better` decides between two
// files of one month.
class MonthSet {
  public:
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
    std::map<std::string, ArchiveMonth> months_;
};

bool ReadPipermail(const std::string& base, const std::vector<std::string>& links, MonthSet& set) {
    static const std::regex file(R"(^(\d{4})-([A-Z][a-z]+)\.txt(\.gz)?$)");
    for (const std::string& link : links) {
        if (link.find('/') != std::string::npos || link.find('?') != std::string::npos) continue;
        std::smatch m;
        if (!std::regex_match(link, m, file)) continue;
        const YearMonth month{Number(m[1].str()), MonthOfName(m[2].str())};
        if (!Valid(month)) continue;
        // Both forms of a month: the gzip'd one is the smaller transfer.
        set.Add({month.Text(), ResolveLink(base, link)}, m[3].matched);
    }
    return !set.Empty();
}

std::string ExportOf(const std::string& listBase, const std::string& name, YearMonth month) {
    const YearMonth next = month.Next();
    return listBase + "export/" + name + "-" + month.Text() + ".mbox.gz?start=" + month.Text() +
           "-01&end=" + next.Text() + "-01";
}

bool ReadHyperKitty(const std::string& base, const std::string& lowered,
                    const std::vector<std::string>& links, MonthSet& set) {
    if (lowered.find("hyperkitty") == std::string::npos) return false;
    static const std::regex monthPage(R"(^(.*/list/([^/?#]+)/)(\d{4})/(\d{1,2})/?$)");
    static const std::regex exportLink(
        R"(^(.*/list/([^/?#]+)/)export/[^?#]*\.mbox\.gz\?start=(\d{4})-(\d{2})-\d{2}.*$)");
    for (const std::string& link : links) {
        const std::string url = ResolveLink(base, link);
        std::smatch m;
        if (!std::regex_match(url, m, monthPage) && !std::regex_match(url, m, exportLink)) continue;
        const YearMonth month{Number(m[3].str()), Number(m[4].str())};
        if (!Valid(month)) continue;
        set.Add({month.Text(), ExportOf(m[1].str(), m[2].str(), month)});
    }
    return !set.Empty();
}

// mod_mbox's directory and a plain listing of monthly files named YYYYMM.mbox.
bool ReadModMbox(const std::string& base, const std::vector<std::string>& links, MonthSet& set,
                 bool& browsable) {
    static const std::regex file(R"(^(\d{4})(\d{2})\.mbox(/[a-z]*)?$)");
    for (const std::string& link : links) {
        std::smatch m;
        if (!std::regex_match(link, m, file)) continue;
        const YearMonth month{Number(m[1].str()), Number(m[2].str())};
        if (!Valid(month)) continue;
        if (m[3].matched && m[3].length() > 1) browsable = true;
        set.Add({month.Text(), ResolveLink(base, m[1].str() + m[2].str() + ".mbox")});
    }
    return !set.Empty();
}

std::string MonthOfFileName(const std::string& name) {
    static const std::regex numeric(R"((\d{4})[-_.]?(\d{2})(?!\d))");
    static const std::regex named(R"((\d{4})-([A-Z][a-z]+))");
    std::smatch m;
    if (std::regex_search(name, m, named)) {
        const YearMonth month{Number(m[1].str()), MonthOfName(m[2].str())};
        if (Valid(month)) return month.Text();
    }
    if (std::regex_search(name, m, numeric)) {
        const YearMonth month{Number(m[1].str()), Number(m[2].str())};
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
        set.Add({MonthOfFileName(name), url}, gz);
    }
    return !set.Empty();
}

std::optional<YearMonth> OldestDateShown(const std::string& page) {
    static const std::regex date(R"((\d{4})-(\d{2})-(\d{2}))");
    std::optional<YearMonth> oldest;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), date);
         it != std::sregex_iterator(); ++it) {
        const YearMonth month{Number((*it)[1].str()), Number((*it)[2].str())};
        if (Valid(month) && (!oldest || month < *oldest)) oldest = month;
    }
    return oldest;
}

bool ReadPublicInbox(const std::string& base, const std::string& page, const std::string& lowered,
                     std::optional<YearMonth> first, YearMonth last, MonthSet& set) {
    if (lowered.find("public-inbox") == std::string::npos) return false;
    if (!first) first = OldestDateShown(page);
    if (!first) first = last;
    const std::string root = base.substr(0, base.find_first_of("?#"));
    for (YearMonth month = *first; month <= last; month = month.Next()) {
        const std::string from = Digits(month.year, 4) + Digits(month.month, 2);
        const std::string query =
            "?q=d:" + from + "01.." + from + Digits(DaysIn(month), 2) + "&x=m";
        set.Add({month.Text(), root + query, true});
    }
    return true;
}

std::string RemoveDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (kept.size() > 1) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        if (end == path.size()) {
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
    static const std::regex form(R"(^(\d{4})-(\d{1,2})$)");
    const std::string value(text);
    std::smatch m;
    if (!std::regex_match(value, m, form)) return std::nullopt;
    const YearMonth month{Number(m[1].str()), Number(m[2].str())};
    return Valid(month) ? std::optional(month) : std::nullopt;
}

YearMonth CurrentMonth() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    ::gmtime_r(&now, &parts);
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
        case ArchiveKind::PublicInbox:
            return "public-inbox";
    }
    return "directory";
}

std::optional<ArchiveKind> ArchiveKindOfId(std::string_view id) {
    for (ArchiveKind kind : {ArchiveKind::Pipermail, ArchiveKind::HyperKitty, ArchiveKind::ModMbox,
                             ArchiveKind::Directory, ArchiveKind::PublicInbox})
        if (id == ArchiveKindId(kind)) return kind;
    return std::nullopt;
}

std::string ResolveLink(const std::string& base, std::string_view link) {
    const std::string lowered = Lowered(link.substr(0, 8));
    if (lowered.starts_with("http://") || lowered.starts_with("https://")) return std::string(link);
    const size_t schemeEnd = base.find("://");
    if (schemeEnd == std::string::npos) return std::string(link);
    if (link.starts_with("//")) return base.substr(0, schemeEnd + 1) + std::string(link);
    const size_t pathStart = std::min(base.find_first_of("/?#", schemeEnd + 3), base.size());
    const std::string origin = base.substr(0, pathStart);
    std::string path = base.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
    if (path.empty()) path = "/";
    if (link.empty() || link.front() == '#') return origin + path;
    if (link.front() == '?') return origin + path + std::string(link);
    std::string joined;
    if (link.front() == '/') {
        joined = std::string(link);
    } else {
        joined = path.substr(0, path.rfind('/') + 1) + std::string(link);
    }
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
    if (ReadPipermail(pageUrl, links, set))
        listing.kind = ArchiveKind::Pipermail;
    else if (ReadHyperKitty(pageUrl, lowered, links, set))
        listing.kind = ArchiveKind::HyperKitty;
    else if (ReadModMbox(pageUrl, links, set, browsable))
        listing.kind = browsable ? ArchiveKind::ModMbox : ArchiveKind::Directory;
    else if (ReadDirectory(pageUrl, links, set))
        listing.kind = ArchiveKind::Directory;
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
