// Finding the find-in-text words inside one message: the earliest occurrence of any listed word,
// case ignored by the locale's folding (and diacritics too when the settings say so), also
// inside longer words. F3 selects it in the message pane; the message display sets it in the
// highlight font.
//
// Texts and words are in the encoding of their database. Code page 1250 is compared byte for
// byte through its table, so a position in the compared form is one in the text. UTF-8 is
// folded (unicode::FoldInto, kFoldCase and with ignoreDiacritics kFoldDiacritics), which may
// change lengths ("ﬁ" gives "FI", "e" with a combining accent one letter): each character, with
// the marks that follow it, is folded on its own, and a hit covers the whole characters of the
// text it was found in, as byte offsets into the text as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/TextEncoding.h"

namespace tolvaro::search {

struct WordHit {
    size_t position = 0;  // 0-based, in bytes of the text
    size_t length = 0;    // in bytes of the text
};

// The form words and texts are compared in: the locale's upper case, then, with
// ignoreDiacritics, every letter folded to its base letter. For code page 1250 byte for byte, so
// a position in it is a position in the text.
std::string ComparedForm(std::string_view text, bool ignoreDiacritics,
                         TextEncoding encoding = TextEncoding::Cp1250);

// The non-empty lines of the word list in the compared form.
std::vector<std::string> ComparedWords(const std::vector<std::string>& wordList,
                                       bool ignoreDiacritics,
                                       TextEncoding encoding = TextEncoding::Cp1250);

// The earliest occurrence at or after start of any of the compared words in a compared text. At
// one position the earlier word of the list wins and gives the hit its length.
std::optional<WordHit> FindEarliestWord(std::string_view comparedText, size_t start,
                                        const std::vector<std::string>& comparedWords);

// A text in the compared form together with where in the text each of its bytes comes from.
class ComparedText {
  public:
    ComparedText(std::string_view text, bool ignoreDiacritics, TextEncoding encoding);

    const std::string& Form() const { return form_; }
    // FindEarliestWord's hit among the text's bytes from start on (a byte offset into the
    // text), given back as the bytes of the text's characters it was found in.
    std::optional<WordHit> FindEarliest(size_t start,
                                        const std::vector<std::string>& comparedWords) const;

  private:
    std::string form_;
    bool byteForByte_ = true;
    // For each byte of the form the text's bytes [from_, to_) of the characters it comes from;
    // empty when the form maps byte to byte (code page 1250).
    std::vector<uint32_t> from_;
    std::vector<uint32_t> to_;
};

// FindNextInText's choice in the pane's text: the next hit from the end of the selection. The
// encoding is that of the text's database (MessageStore::Texts).
std::optional<WordHit> FindNextInText(std::string_view text, size_t selectionEnd,
                                      const std::vector<std::string>& wordList,
                                      bool ignoreDiacritics,
                                      TextEncoding encoding = TextEncoding::Cp1250);

// Going back: the last hit that begins before the selection's start.
std::optional<WordHit> FindPreviousInText(std::string_view text, size_t selectionStart,
                                          const std::vector<std::string>& wordList,
                                          bool ignoreDiacritics,
                                          TextEncoding encoding = TextEncoding::Cp1250);

}  // namespace tolvaro::search
