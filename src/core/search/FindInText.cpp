#include "core/search/FindInText.h"

#include <algorithm>

#include "core/util/Cp1250.h"
#include "core/util/UnicodeFold.h"
#include "core/util/UnicodeFoldRules.h"
#include "core/util/Utf8.h"

namespace tolvaro::search {

namespace {

unicode::Folds FindFolds(bool ignoreDiacritics) {
    return ignoreDiacritics ? unicode::kFoldCase | unicode::kFoldDiacritics : unicode::kFoldCase;
}

// A character the fold may join to the one before it: a mark, or one that composition may
// change. Folded apart from that character it could fold otherwise than within the text.
bool JoinsPrevious(std::string_view character, std::string& scratch) {
    size_t at = 0;
    const std::optional<char32_t> ch = utf8::Decode(character, at);
    if (!ch || *ch < 0x80) return false;
    if (unicode::MayChangeWhenComposed(*ch)) return true;
    // A non-spacing mark is what the diacritics' fold drops.
    unicode::FoldInto(scratch, character, unicode::kFoldDiacritics);
    return scratch.empty();
}

// The length of the UTF-8 sequence at text[at]: an invalid byte stands alone.
size_t SequenceLength(std::string_view text, size_t at) {
    size_t next = at;
    if (!utf8::Decode(text, next)) return 1;
    return next - at;
}

}  // namespace

std::string ComparedForm(std::string_view text, bool ignoreDiacritics, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return ComparedText(text, ignoreDiacritics, encoding).Form();
    std::string form = cp1250::Upper(text);
    return ignoreDiacritics ? cp1250::FoldDiacritics(form) : form;
}

std::vector<std::string> ComparedWords(const std::vector<std::string>& wordList,
                                       bool ignoreDiacritics, TextEncoding encoding) {
    std::vector<std::string> compared;
    for (const std::string& word : wordList) {
        if (word.empty()) continue;
        compared.push_back(encoding == TextEncoding::Utf8
                               ? unicode::Folded(word, FindFolds(ignoreDiacritics))
                               : ComparedForm(word, ignoreDiacritics));
    }
    return compared;
}

std::optional<WordHit> FindEarliestWord(std::string_view comparedText, size_t start,
                                        const std::vector<std::string>& comparedWords) {
    std::optional<WordHit> best;
    if (start > comparedText.size()) return best;
    for (const std::string& word : comparedWords) {
        if (word.empty()) continue;
        const size_t at = comparedText.find(word, start);
        // With "BC" listed before "ABC", the text "XABC" first gives position 2, then 1 replaces
        // it; an equal position replaces nothing.
        if (at != std::string_view::npos && (!best || at < best->position)) {
            best = WordHit{at, word.size()};
        }
    }
    return best;
}

ComparedText::ComparedText(std::string_view text, bool ignoreDiacritics, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf8) {
        form_ = ComparedForm(text, ignoreDiacritics);
        return;
    }
    byteForByte_ = false;
    const unicode::Folds folds = FindFolds(ignoreDiacritics);
    std::string folded;
    std::string scratch;
    for (size_t at = 0; at < text.size();) {
        // A character and the marks after it, folded together as the whole text would fold them.
        size_t end = at + SequenceLength(text, at);
        while (end < text.size()) {
            const size_t length = SequenceLength(text, end);
            if (!JoinsPrevious(text.substr(end, length), scratch)) break;
            end += length;
        }
        unicode::FoldInto(folded, text.substr(at, end - at), folds);
        form_ += folded;
        from_.insert(from_.end(), folded.size(), static_cast<uint32_t>(at));
        to_.insert(to_.end(), folded.size(), static_cast<uint32_t>(end));
        at = end;
    }
}

std::optional<WordHit> ComparedText::FindEarliest(
    size_t start, const std::vector<std::string>& comparedWords) const {
    if (byteForByte_) return FindEarliestWord(form_, start, comparedWords);
    // The first byte of the form that comes from a character at or after start.
    const size_t formStart =
        static_cast<size_t>(std::lower_bound(from_.begin(), from_.end(), start) - from_.begin());
    std::optional<WordHit> hit = FindEarliestWord(form_, formStart, comparedWords);
    if (!hit) return hit;
    const size_t position = from_[hit->position];
    return WordHit{position, to_[hit->position + hit->length - 1] - position};
}

std::optional<WordHit> FindNextInText(std::string_view text, size_t selectionEnd,
                                      const std::vector<std::string>& wordList,
                                      bool ignoreDiacritics, TextEncoding encoding) {
    return ComparedText(text, ignoreDiacritics, encoding)
        .FindEarliest(selectionEnd, ComparedWords(wordList, ignoreDiacritics, encoding));
}

// The hits are walked forward from the top: the forms hold no reverse search, and a message is
// short beside the time a user takes to press a key.
std::optional<WordHit> FindPreviousInText(std::string_view text, size_t selectionStart,
                                          const std::vector<std::string>& wordList,
                                          bool ignoreDiacritics, TextEncoding encoding) {
    const ComparedText compared(text, ignoreDiacritics, encoding);
    const std::vector<std::string> words = ComparedWords(wordList, ignoreDiacritics, encoding);
    std::optional<WordHit> last;
    size_t start = 0;
    while (const std::optional<WordHit> hit = compared.FindEarliest(start, words)) {
        if (hit->position >= selectionStart) break;
        last = hit;
        start = hit->position + 1;
    }
    return last;
}

}  // namespace tolvaro::search
