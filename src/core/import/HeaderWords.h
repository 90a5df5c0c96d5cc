// Encoded words in header values ("=?ISO-8859-2?Q?Dotaz?="), as mail writers put non-ASCII
// text into subjects, authors and attachment names.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::import {

// Decodes every encoded word of the charsets ISO-8859-1, ISO-8859-2, WINDOWS-1250 and US-ASCII
// (the names in any letter case), in "Q" or "B" encoding, wherever it stands in the value. An
// encoded word is "=?" + charset + "?Q?" or "?B?" + text without "?" + "?=". The decoded bytes
// are taken as code page 1250 whatever the charset says. Blanks and tabs between two encoded
// words are dropped, as a long subject split into several words must come out whole; all other
// text, and words of other charsets, stay as they are. A value without a recognised word comes
// back unchanged, leading blanks included.
std::string DecodeHeaderWord(std::string_view value);

}  // namespace tolvaro::import
