#include "core/viewer/LineSegments.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/search/FindInText.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::viewer {

std::vector<std::string> SplitMailLines(std::string_view text) {
    return SplitLines(text);
}

size_t MailShownLength(const std::vector<std::string>& lines) {
    size_t length = 0;
    for (const auto& line : lines) length += line.size() + 2;
    return length;
}

std::string FormatMailSize(size_t length) {
    // to_chars never looks at the locale, unlike printf under a Czech LC_NUMERIC.
    char digits[64];
    const double kilobytes = static_cast<double>(length) / 1024.0;
    const auto result =
        std::to_chars(digits, digits + sizeof digits, kilobytes, std::chars_format::fixed, 1);
    std::string text(digits, result.ptr);
    text.append(" KB");
    return text;
}

namespace {

bool IsQuoteLine(std::string_view line) {
    const auto first = std::find_if(line.begin(), line.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) > 32; });
    return first != line.end() && (*first == '>' || *first == '|');
}

// The first position at or after `from` in the upper-cased line, or npos.
size_t LinkStart(const std::string& upperLine, size_t from) {
    return std::min({upperLine.find("HTTP://", from), upperLine.find("HTTPS://", from),
                     upperLine.find("FTP://", from)});
}

// Links are ASCII: upper-cased byte for byte they are found at their own places in either
// encoding.
std::string AsciiUpper(std::string_view line) {
    std::string upper(line);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace

RenderedLine SegmentLine(std::string_view line, const std::vector<std::string>& findWords,
                         bool markFindWords, bool ignoreDiacritics, TextEncoding encoding) {
    RenderedLine rendered;
    rendered.quote = IsQuoteLine(line);

    // The hits come back as positions in the line itself, whatever the fold did to lengths.
    const search::ComparedText compared(line, ignoreDiacritics, encoding);
    const std::string upperLine =
        encoding == TextEncoding::Utf8 ? AsciiUpper(line) : compared.Form();
    const std::vector<std::string> upperWords =
        markFindWords ? search::ComparedWords(findWords, ignoreDiacritics, encoding)
                      : std::vector<std::string>{};

    size_t pos = 0;
    while (pos < line.size()) {
        const std::optional<search::WordHit> hit = compared.FindEarliest(pos, upperWords);
        const search::WordHit word = hit ? *hit : search::WordHit{std::string::npos, 0};
        const size_t link = LinkStart(upperLine, pos);
        const size_t next = std::min(word.position, link);
        const size_t plainEnd = std::min(next, line.size());
        if (plainEnd > pos) {
            rendered.segments.push_back(
                {std::string(line.substr(pos, plainEnd - pos)), SegmentKind::Text});
        }
        if (next == std::string::npos) break;
        if (next == link) {
            const size_t space = line.find(' ', link);
            const size_t end = space == std::string_view::npos ? line.size() : space;
            rendered.segments.push_back(
                {std::string(line.substr(link, end - link)), SegmentKind::Link});
            pos = end;
        } else {
            rendered.segments.push_back(
                {std::string(line.substr(word.position, word.length)), SegmentKind::FoundWord});
            pos = word.position + word.length;
        }
    }
    return rendered;
}

}  // namespace tolvaro::viewer
