// Finding the find-in-text words inside one message: the earliest occurrence of any listed word,
// case ignored by the locale's folding, also inside longer words. F3 selects it in the message
// pane; the message display sets it in the highlight font.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::search {

struct WordHit {
    size_t position = 0;  // 0-based
    size_t length = 0;
};

// The non-empty lines of the word list, upper-cased: the form both features compare with.
std::vector<std::string> UpperCasedWords(const std::vector<std::string>& wordList);

// The earliest occurrence at or after start of any of the upper-cased words in an upper-cased
// text. At one position the earlier word of the list wins and gives the hit its length.
std::optional<WordHit> FindEarliestWord(std::string_view upperText, size_t start,
                                        const std::vector<std::string>& upperWords);

// FindNextInText's choice in the pane's text: the next hit from the end of the selection.
std::optional<WordHit> FindNextInText(std::string_view text, size_t selectionEnd,
                                      const std::vector<std::string>& wordList);

}  // namespace tolvaro::search
