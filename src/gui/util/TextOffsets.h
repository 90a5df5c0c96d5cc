// Positions in a widget's text and offsets in the same text as the core reads it. Qt counts a
// QString, and a QTextCursor a document, in UTF-16 code units (a character beyond the BMP takes
// two); the core counts bytes of the database's encoding. Code page 1250 has a byte for each of
// its characters, and the pane's texts of such a database hold only those, so there the two
// agree; in UTF-8 a character takes one to four bytes.
#pragma once

#include <QString>
#include <cstddef>

#include "core/util/TextEncoding.h"

namespace tolvaro::gui {

// The byte offset in FromQt(text, encoding) at which the character at position begins (the
// length of that text for a position at or past the end).
size_t ByteOffsetAt(const QString& text, qsizetype position, TextEncoding encoding);

// The position in text of the character holding the byte at offset of FromQt(text, encoding)
// (text.size() for an offset at or past its end).
qsizetype PositionOfByte(const QString& text, size_t offset, TextEncoding encoding);

}  // namespace tolvaro::gui
