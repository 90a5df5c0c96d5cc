// The encoding of the texts a database holds, and with it of every subject, author, date, message
// text and search word the program handles for that database: code page 1250 in the files of the
// first formats, UTF-8 in the newer ones (store/StoreFormat.h). Texts stay in their database's
// encoding from the import to the edges, where they meet the widgets, the terminal and the
// files of other programs, which speak UTF-8; these functions are those edges.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro {

enum class TextEncoding { Cp1250, Utf8 };

namespace text {

// A stored text as UTF-8, for showing or writing out: code page 1250 through its table (every
// byte a character), UTF-8 as it is with each invalid byte as U+FFFD.
std::string ToUtf8(std::string_view text, TextEncoding encoding);

// UTF-8 (typed, pasted, given on the command line) in the encoding: for code page 1250 what the
// import makes of mail (a character the code page lacks as its base letter or "?", invisible
// format characters left out, Cp1250Substitutes.h), so a word is looked for as it was stored;
// for UTF-8 every character as it is, each invalid byte as U+FFFD.
std::string FromUtf8(std::string_view utf8, TextEncoding encoding);

// From one database's encoding to another's: code page 1250 to UTF-8 loses nothing; the other
// way is FromUtf8's.
std::string Converted(std::string_view text, TextEncoding from, TextEncoding to);

// Whether every byte is ASCII: the same text in either encoding.
bool IsAscii(std::string_view bytes);

// The bytes as valid UTF-8: each byte that begins no valid sequence as U+FFFD.
std::string ValidUtf8(std::string_view bytes);
bool IsValidUtf8(std::string_view bytes);

}  // namespace text
}  // namespace tolvaro
