// Encoded words in header values ("=?ISO-8859-2?Q?Dotaz?="), as mail writers put non-ASCII
// text into subjects, authors and attachment names.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::mail {

// Whether decoded text stays in the bytes its charset gave (the program's original way, and
// the default) or is converted to code page 1250 (the "ConvertCharsets" setting).
enum class CharsetHandling { KeepBytes, Convert };

// Decodes every encoded word of the charsets ISO-8859-1, ISO-8859-2, WINDOWS-1250 and US-ASCII
// (the names in any letter case), in "Q" or "B" encoding, wherever it stands in the value. An
// encoded word is "=?" + charset + "?Q?" or "?B?" + text without "?" + "?=". The decoded bytes
// are taken as code page 1250 whatever the charset says. Blanks and tabs between two encoded
// words are dropped, as a long subject split into several words must come out whole; all other
// text, and words of other charsets, stay as they are. A value without a recognised word comes
// back unchanged, leading blanks included.
//
// With CharsetHandling::Convert, words in UTF-8 and WINDOWS-1252 are decoded too, and every
// word's text is converted from its charset to code page 1250. Neighbouring words of one
// charset are converted together, since writers split a long text between two bytes of one
// UTF-8 character.
std::string DecodeHeaderWord(std::string_view value,
                             CharsetHandling handling = CharsetHandling::KeepBytes);

}  // namespace tolvaro::mail
