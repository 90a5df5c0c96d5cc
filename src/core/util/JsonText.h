// Texts as JSON strings, for output that programs read: the text between quotes, with the
// quote, the backslash and every control character escaped ("\n", "\t", "\u001b"), and the
// line and paragraph separators U+2028 and U+2029 too, which some readers of JSON Lines take
// for line ends. Other characters stay as they are, UTF-8 byte for byte; bytes that are no
// UTF-8 become U+FFFD, so the output is always valid UTF-8. A text of code page 1250 is
// converted to UTF-8 first (TextEncoding.h).
#pragma once

#include <string>
#include <string_view>

namespace tolvaro {

std::string JsonString(std::string_view utf8);

}  // namespace tolvaro
