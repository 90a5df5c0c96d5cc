// The text of an HTML part, for a message whose only text is HTML: tags removed, character
// references decoded, block elements as line breaks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::import {

// The lines of the text the HTML shows, in code page 1250 (the HTML is code page 1250 bytes
// already). Runs of white space become one space and lines lose their blanks at both ends,
// except inside <pre>. The elements that start a new line: br (each one breaks, so two give an
// empty line), and p, div, li, tr, table, headings, lists, blockquote, pre, hr and the like
// (they only end a line that has text). Comments, declarations and the content of script, style
// and title go. A character reference ("&amp;", "&#269;", "&#x10D;") becomes the character, or
// its letter without diacritics, or "?" (code page 1250 lacks it); a no-break space becomes a
// space; "&" that starts no known reference stays. Leading and trailing empty lines go.
std::vector<std::string> HtmlToText(std::string_view html);

}  // namespace tolvaro::import
