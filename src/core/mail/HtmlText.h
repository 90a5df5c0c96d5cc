// The text of an HTML part, for a message whose only text is HTML: tags removed, character
// references decoded, block elements as line breaks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/util/TextEncoding.h"

namespace tolvaro::mail {

// The lines of the text the HTML shows, in the encoding the HTML is in. Runs of white space become
// one space and lines lose their blanks at both ends, except inside <pre>. The elements that start
// a new line: br (each one breaks, so two give an empty line), and p, div, li, tr, table, headings,
// lists, blockquote, pre, hr and the like (they only end a line that has text). Comments,
// declarations and the content of script, style and title go. A character reference ("&amp;",
// "&#269;", "&#x10D;") becomes the character, or in code page 1250 its letter without diacritics,
// or "?" (the code page lacks it); a no-break space becomes a space; "&" that starts no known
// reference stays. Leading and trailing empty lines go.
std::vector<std::string> HtmlToText(std::string_view html, TextEncoding encoding);

}  // namespace tolvaro::mail
