#include "core/viewer/LineSegments.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "core/search/FindInText.h"
#include "core/util/Cp1250.h"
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

struct WordHit {
    size_t position = std::string::npos;
    size_t length = 0;
};

// Where the next link and the next searched word of a line begin, as positions in the line. The
// words are looked for as find-in-text compares them; the links, which are ASCII, in code page
// 1250 in the same compared form, which maps byte to byte, and in UTF-8, whose compared form
// need not, in the line's ASCII upper case. A UTF-8 line is folded only when there are words.
class LineFinder {
  public:
    LineFinder(std::string_view line, const std::vector<std::string>& findWords, bool markFindWords,
               bool ignoreDiacritics, TextEncoding texts)
        : words_(markFindWords ? search::ComparedWords(findWords, ignoreDiacritics, texts)
                               : std::vector<std::string>{}) {
        if (texts == TextEncoding::Cp1250 || !words_.empty())
            compared_.emplace(line, ignoreDiacritics, texts);
        upperLine_ = texts == TextEncoding::Cp1250 ? compared_->Form() : cp1250::AsciiUpper(line);
    }

    size_t NextLink(size_t from) const { return LinkStart(upperLine_, from); }

    // On a tie the word listed first stays.
    WordHit NextWord(size_t from) const {
        if (words_.empty()) return {};
        const std::optional<search::WordHit> hit = compared_->FindEarliest(from, words_);
        return hit ? WordHit{hit->position, hit->length} : WordHit{};
    }

  private:
    std::vector<std::string> words_;
    std::optional<search::ComparedText> compared_;
    std::string upperLine_;
};

}  // namespace

RenderedLine SegmentLine(std::string_view line, const std::vector<std::string>& findWords,
                         bool markFindWords, bool ignoreDiacritics, TextEncoding texts) {
    RenderedLine rendered;
    rendered.quote = IsQuoteLine(line);
    const LineFinder finder(line, findWords, markFindWords, ignoreDiacritics, texts);

    size_t pos = 0;
    while (pos < line.size()) {
        const WordHit word = finder.NextWord(pos);
        const size_t link = finder.NextLink(pos);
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
