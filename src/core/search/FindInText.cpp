#include "search/FindInText.h"

#include "util/Cp1250.h"

namespace tolvaro::search {

std::vector<std::string> UpperCasedWords(const std::vector<std::string>& wordList) {
    std::vector<std::string> upper;
    for (const std::string& word : wordList) {
        if (!word.empty()) upper.push_back(cp1250::Upper(word));
    }
    return upper;
}

std::optional<WordHit> FindEarliestWord(std::string_view upperText, size_t start,
                                        const std::vector<std::string>& upperWords) {
    std::optional<WordHit> best;
    if (start > upperText.size()) return best;
    for (const std::string& word : upperWords) {
        if (word.empty()) continue;
        const size_t at = upperText.find(word, start);
        if (at != std::string_view::npos && (!best || at < best->position)) {
            best = WordHit{at, word.size()};
        }
    }
    return best;
}

std::optional<WordHit> FindNextInText(std::string_view text, size_t selectionEnd,
                                      const std::vector<std::string>& wordList) {
    return FindEarliestWord(cp1250::Upper(text), selectionEnd, UpperCasedWords(wordList));
}

}  // namespace tolvaro::search
