#include "core/search/TextComparison.h"

#include "core/util/Cp1250.h"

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

void TextComparison::Scan(WordMatcher& matcher, std::string_view text, std::string& buffer) const {
    if (encoding_ == TextEncoding::Utf8) {
        unicode::FoldInto(buffer, text, folds_);
        matcher.ScanText(buffer);
    } else {
        matcher.ScanText(text, table_);
    }
}

}  // namespace tolvaro::search
