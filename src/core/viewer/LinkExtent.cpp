/*
 * Finds the links of a line by searching an upper-cased copy for the schemes and measuring each
 * hit in the original text, so offsets in both must agree. A hit runs to its first stopping byte
 * and then loses sentence punctuation and unmatched closing brackets. LinkContinuation and LinkAt
 * both start from LinksOfLine, so all three agree on where a link ends; LinkAt joins at most two
 * lines.
 */
#include "core/viewer/LinkExtent.h"

#include <algorithm>
#include <array>

#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::viewer {
namespace {

constexpr std::array<std::string_view, 3> kSchemes = {"HTTP://", "HTTPS://", "FTP://"};

// A scheme that is not found gives npos, the largest size_t, so the minimum is the earliest hit,
// or npos when there is none.
size_t NextLinkStart(const std::string& upperLine, size_t from) {
    size_t start = std::string::npos;
    for (const std::string_view scheme : kSchemes)
        start = std::min(start, upperLine.find(scheme, from));
    return start;
}

bool EndsLinkAnyway(char c) {
    return IsControlOrSpace(c) || c == '<' || c == '>';
}

bool IsSentencePunctuation(char c) {
    return c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '?';
}

// The end of a link without what follows it in the sentence.
size_t WithoutTrailingPunctuation(std::string_view line, size_t begin, size_t end) {
    while (end > begin) {
        const char last = line[end - 1];
        if (IsSentencePunctuation(last)) {
            --end;
            continue;
        }
        const char open = last == ')' ? '(' : last == ']' ? '[' : '\0';
        if (open == '\0') break;
        const std::string_view link = line.substr(begin, end - begin);
        if (std::count(link.begin(), link.end(), open) >=
            std::count(link.begin(), link.end(), last))
            break;
        --end;
    }
    return end;
}

// The raw end: the first byte that cannot be part of the link.
size_t RawEnd(std::string_view line, size_t begin) {
    const char before = begin > 0 ? line[begin - 1] : '\0';
    // A quote ends the link only when the same quote stands right before it; elsewhere an
    // apostrophe belongs to the link.
    const bool quoted = before == '"' || before == '\'';
    size_t end = begin;
    while (end < line.size() && !EndsLinkAnyway(line[end]) && !(quoted && line[end] == before))
        ++end;
    return end;
}

// The scheme alone ("http://") is no link.
size_t SchemeLength(std::string_view upperFromStart) {
    for (const std::string_view scheme : kSchemes)
        if (upperFromStart.starts_with(scheme)) return scheme.size();
    return 0;
}

}  // namespace

std::vector<LinkSpan> LinksOfLine(std::string_view line) {
    std::vector<LinkSpan> links;
    const std::string upper = cp1250::AsciiUpper(line);
    for (size_t from = 0;;) {
        const size_t begin = NextLinkStart(upper, from);
        if (begin == std::string::npos) break;
        const size_t end = WithoutTrailingPunctuation(line, begin, RawEnd(line, begin));
        if (end - begin > SchemeLength(std::string_view(upper).substr(begin))) {
            links.push_back({begin, end});
            from = end;
        } else {
            from = begin + 1;
        }
    }
    return links;
}

LinkSpan LinkContinuation(std::string_view line, std::string_view nextLine) {
    const std::vector<LinkSpan> links = LinksOfLine(line);
    if (links.empty()) return {};
    const LinkSpan last = links.back();
    if (last.begin == 0 || line[last.begin - 1] != '<') return {};
    // The link must reach the end of its line, blanks aside, with its ">" still to come.
    for (size_t at = last.end; at < line.size(); ++at)
        if (!IsControlOrSpace(line[at])) return {};
    size_t begin = 0;
    while (begin < nextLine.size() && IsControlOrSpace(nextLine[begin])) ++begin;
    const size_t close = nextLine.find('>', begin);
    if (close == std::string_view::npos || close == begin) return {};
    for (size_t at = begin; at < close; ++at)
        if (IsControlOrSpace(nextLine[at]) || nextLine[at] == '<') return {};
    return {begin, close};
}

std::string LinkAt(std::string_view line, size_t position, std::string_view previousLine,
                   std::string_view nextLine) {
    const LinkSpan carried = LinkContinuation(previousLine, line);
    if (!carried.Empty() && position >= carried.begin && position < carried.end) {
        // A non-empty continuation proves that the previous line has a link, so back() is valid
        // here.
        const LinkSpan first = LinksOfLine(previousLine).back();
        return std::string(previousLine.substr(first.begin, first.end - first.begin)) +
               std::string(line.substr(carried.begin, carried.end - carried.begin));
    }
    const std::vector<LinkSpan> links = LinksOfLine(line);
    for (size_t k = 0; k < links.size(); ++k) {
        const LinkSpan link = links[k];
        if (position < link.begin || position >= link.end) continue;
        std::string whole(line.substr(link.begin, link.end - link.begin));
        if (k + 1 == links.size()) {
            const LinkSpan next = LinkContinuation(line, nextLine);
            whole += nextLine.substr(next.begin, next.end - next.begin);
        }
        return whole;
    }
    return {};
}

}  // namespace tolvaro::viewer
