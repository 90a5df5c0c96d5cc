// Which link the pointer is over in the message pane. The pane asks with the text of the message
// line under the pointer, the column of the character there and the lines around it; the answer
// decides the pointer shape and what "Skok na URL" and "Kopírovat URL" act on. Texts are bytes
// of either encoding and columns count bytes: only ASCII decides, and no ASCII byte is ever a
// part of a UTF-8 character.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::viewer {

// The link under the pointer at `column` (counted from 1), whole as LinkAt (LinkExtent.h) gives
// it, a link wrapped onto the next line joined; empty when no link is there, also when the
// column lies beyond the end of the line. The pane marks the same links.
std::string LinkUnderPointer(std::string_view line, size_t column,
                             std::string_view previousLine = {}, std::string_view nextLine = {});

// The link proper: the link text up to its first space.
std::string LinkProper(std::string_view linkText);

}  // namespace tolvaro::viewer
