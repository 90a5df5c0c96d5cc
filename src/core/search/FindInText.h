// Finding the find-in-text words inside one message: the earliest occurrence of any listed word,
// case ignored by the locale's folding (and diacritics too when the settings say so), also
// inside longer words. F3 selects it in the message pane; the message display sets it in the
// highlight font.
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

// The form words and texts are compared in: the locale's upper case, then, with
// ignoreDiacritics, every letter folded to its base letter. Byte for byte, so a position in it
// is a position in the text.
std::string ComparedForm(std::string_view text, bool ignoreDiacritics);

// The non-empty lines of the word list in the compared form.
std::vector<std::string> ComparedWords(const std::vector<std::string>& wordList,
                                       bool ignoreDiacritics);

// The earliest occurrence at or after start of any of the compared words in a compared text. At
// one position the earlier word of the list wins and gives the hit its length.
std::optional<WordHit> FindEarliestWord(std::string_view comparedText, size_t start,
                                        const std::vector<std::string>& comparedWords);

// FindNextInText's choice in the pane's text: the next hit from the end of the selection.
std::optional<WordHit> FindNextInText(std::string_view text, size_t selectionEnd,
                                      const std::vector<std::string>& wordList,
                                      bool ignoreDiacritics);

}  // namespace tolvaro::search
