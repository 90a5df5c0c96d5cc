/*
 * Brings text and words into one compared form, then runs a plain substring search for each word
 * and keeps the leftmost hit. FindEarliestWord converts nothing itself, so its text and words must
 * have been prepared with the same ignoreDiacritics setting.
 */
#include "core/search/FindInText.h"

#include "core/util/Cp1250.h"

namespace tolvaro::search {

std::string ComparedForm(std::string_view text, bool ignoreDiacritics) {
    std::string form = cp1250::Upper(text);
    return ignoreDiacritics ? cp1250::FoldDiacritics(form) : form;
}

std::vector<std::string> ComparedWords(const std::vector<std::string>& wordList,
                                       bool ignoreDiacritics) {
    std::vector<std::string> compared;
    for (const std::string& word : wordList) {
        // An empty word would match right at the search start with length 0 and hide real hits.
        if (!word.empty()) compared.push_back(ComparedForm(word, ignoreDiacritics));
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

std::optional<WordHit> FindNextInText(std::string_view text, size_t selectionEnd,
                                      const std::vector<std::string>& wordList,
                                      bool ignoreDiacritics) {
    return FindEarliestWord(ComparedForm(text, ignoreDiacritics), selectionEnd,
                            ComparedWords(wordList, ignoreDiacritics));
}

}  // namespace tolvaro::search
