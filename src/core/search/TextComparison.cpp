#include "core/search/TextComparison.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <vector>

#include "core/util/Cp1250.h"
#include "core/util/UnicodeFoldRules.h"
#include "core/util/Utf8.h"

namespace tolvaro::search {

WordMatcher::ByteMap ComparisonTable(bool caseSensitive, bool ignoreDiacritics) {
    WordMatcher::ByteMap table{};
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        if (!caseSensitive) byte = cp1250::UpperByte(byte);
        if (ignoreDiacritics) byte = cp1250::FoldDiacriticsByte(byte);
        table[b] = byte;
    }
    return table;
}

namespace {

// A UTF-8 text longer than twice this is folded in two parts: this first, then the rest only
// when the words are not all seen by then. A search for common words learns all it can from the
// first lines of most texts, as the code page's scan, which folds nothing ahead, does.
constexpr size_t kFirstPart = 512;

// Where the text may be cut into parts that fold as the whole folds: before an ASCII byte, which
// begins a character and composes with none before it; the end when there is none.
size_t CutFrom(std::string_view text, size_t at) {
    while (at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80) ++at;
    return at;
}

unicode::Folds FoldsFor(bool caseSensitive, bool ignoreDiacritics) {
    unicode::Folds folds = unicode::kFoldNothing;
    if (!caseSensitive) folds |= unicode::kFoldCase;
    if (ignoreDiacritics) folds |= unicode::kFoldDiacritics;
    return folds;
}

}  // namespace

TextComparison::TextComparison(TextEncoding encoding, bool caseSensitive, bool ignoreDiacritics)
    : encoding_(encoding),
      table_(ComparisonTable(caseSensitive, ignoreDiacritics)),
      folds_(FoldsFor(caseSensitive, ignoreDiacritics)) {}

std::string TextComparison::Of(std::string_view text) const {
    std::string compared;
    Into(compared, text);
    return compared;
}

std::string_view TextComparison::Into(std::string& buffer, std::string_view text) const {
    if (encoding_ == TextEncoding::Utf8) {
        unicode::FoldInto(buffer, text, folds_);
    } else {
        buffer.assign(text);
        for (char& c : buffer) c = static_cast<char>(table_[static_cast<unsigned char>(c)]);
    }
    return buffer;
}

namespace {

// A character's fold as the matcher's UTF-8 table may take it: alone it folds as within a text
// unless the fold composes it with its neighbours, which it does only where a character's fold
// may compose; a character folded to nothing would let a word's bytes spread over any length.
std::optional<std::string> FoldAlone(char32_t ch, unicode::Folds folds) {
    std::string character;
    utf8::Append(character, ch);
    std::string folded = unicode::Folded(character, folds);
    if (folded.empty() || unicode::MayChangeWhenComposed(ch)) return std::nullopt;
    for (size_t at = 0; at < folded.size();) {
        const std::optional<char32_t> c = utf8::Decode(folded, at);
        if (!c || unicode::MayChangeWhenComposed(*c)) return std::nullopt;
    }
    return folded;
}

// The folds of the characters below U+2140, which hold those the table reads, made once for
// each combination of folds: every judge of a run makes a table of its own.
const std::vector<std::optional<std::string>>& FoldsAlone(unicode::Folds folds) {
    constexpr unicode::Folds kCombinations = unicode::kFoldCase | unicode::kFoldDiacritics;
    static std::array<std::once_flag, kCombinations + 1> made;
    static std::array<std::vector<std::optional<std::string>>, kCombinations + 1> tables;
    folds &= kCombinations;
    std::call_once(made[folds], [folds] {
        std::vector<std::optional<std::string>>& table = tables[folds];
        for (char32_t ch = 0; ch < 0x2140; ++ch)
            table.push_back(ch >= 0xD800 && ch <= 0xDFFF ? std::nullopt : FoldAlone(ch, folds));
    });
    return tables[folds];
}

}  // namespace

void TextComparison::Prepare(WordMatcher& matcher) const {
    if (encoding_ != TextEncoding::Utf8) return;
    const unicode::Folds folds = folds_;
    const std::vector<std::optional<std::string>>& alone = FoldsAlone(folds);
    matcher.PrepareUtf8([folds, &alone](char32_t ch) {
        return ch < alone.size() ? alone[ch] : FoldAlone(ch, folds);
    });
}

void TextComparison::Scan(WordMatcher& matcher, std::string_view text, FoldBuffers& buffers) const {
    if (encoding_ != TextEncoding::Utf8) {
        matcher.ScanText(text, table_);
        return;
    }
    if (matcher.ScanUtf8(text)) return;
    const size_t cut = text.size() > 2 * kFirstPart ? CutFrom(text, kFirstPart) : text.size();
    unicode::FoldInto(buffers.folded, text.substr(0, cut), folds_);
    matcher.ScanText(buffers.folded);
    if (cut == text.size() || matcher.AllSeen()) return;
    // The rest follows the first part's last bytes, so that a word across the cut is seen whole.
    const size_t kept = std::min(buffers.folded.size(), matcher.LongestWord() - 1);
    unicode::FoldInto(buffers.rest, text.substr(cut), folds_);
    buffers.folded.erase(0, buffers.folded.size() - kept);
    buffers.folded += buffers.rest;
    matcher.ScanText(buffers.folded);
}

}  // namespace tolvaro::search
