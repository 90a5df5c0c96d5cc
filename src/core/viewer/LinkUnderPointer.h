// Which link the pointer is over in the message pane. The pane asks with the text of the pane
// line under the pointer and the column of the character there; the answer decides the pointer
// shape and what "Skok na URL" and "Kopírovat URL" act on. Texts are bytes of either encoding
// and columns count bytes: only blanks and ASCII letters decide, and neither is ever a part of
// a UTF-8 character.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::viewer {

// The link text under the pointer: from the start of the word at `column` (counted from 1; the
// word starts after the nearest space or tab at or before the column) to the end of the line,
// when that text begins with "http://", "https://" or "ftp://" in any case; empty otherwise, also
// when the column lies beyond the end of the line or on a blank. Unlike the display, which marks a
// link anywhere in a line, a link written straight after another character (as in "(http://") does
// not count here.
std::string LinkUnderPointer(std::string_view line, size_t column);

// The link proper: the link text up to its first space.
std::string LinkProper(std::string_view linkText);

}  // namespace tolvaro::viewer
