// The form in which a search's words and a database's texts meet, for either encoding: in code
// page 1250 each byte through one table (upper case unless the case counts, then base letters
// when diacritics do not count), so that the matcher reads a text through the table without a
// copy; in UTF-8 unicode::FoldInto's fold (kFoldCase unless the case counts, kFoldDiacritics
// when diacritics do not). A UTF-8 text is read as its fold through the matcher's own table
// where that table takes every character of it (WordMatcher::PrepareUtf8), and otherwise folded
// into buffers the caller keeps from text to text, which the matcher then reads as they are.
#pragma once

#include <string>
#include <string_view>

#include "core/search/WordMatcher.h"
#include "core/util/TextEncoding.h"
#include "core/util/UnicodeFold.h"

namespace tolvaro::search {

// Code page 1250's comparison as a byte table.
WordMatcher::ByteMap ComparisonTable(bool caseSensitive, bool ignoreDiacritics);

// What a scan of UTF-8 texts folds into, kept from text to text.
struct FoldBuffers {
    std::string folded;
    std::string rest;
};

class TextComparison {
  public:
    TextComparison(TextEncoding encoding, bool caseSensitive, bool ignoreDiacritics);

    TextEncoding Encoding() const { return encoding_; }

    // The text in the compared form.
    std::string Of(std::string_view text) const;
    // The same into the buffer, whose capacity is kept: nothing is allocated once texts fit.
    std::string_view Into(std::string& buffer, std::string_view text) const;
    // Readies the matcher, its words loaded in this form, to read UTF-8 texts as their fold
    // without writing the fold out (WordMatcher::PrepareUtf8); nothing for code page 1250.
    void Prepare(WordMatcher& matcher) const;
    // Runs the text through the matcher in the compared form; UTF-8 is folded into the buffers
    // first, code page 1250 is read through the table where it lies. The matcher must hold its
    // words in this form.
    void Scan(WordMatcher& matcher, std::string_view text, FoldBuffers& buffers) const;

  private:
    TextEncoding encoding_;
    WordMatcher::ByteMap table_;
    unicode::Folds folds_;
};

}  // namespace tolvaro::search
