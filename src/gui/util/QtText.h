// The edge between the core's bytes and Qt's Unicode strings. Widgets show QStrings; the core
// keeps the texts of a database (subjects, authors, dates, message texts, search words) in that
// database's encoding (TextEncoding.h), and the texts of the settings file, the side file, the
// journal and the message catalogue in code page 1250.
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::gui {

// A text of a database, in the database's encoding, to a QString: every character as it is; an
// invalid UTF-8 byte as U+FFFD.
QString ToQt(std::string_view text, TextEncoding encoding);

// Typed or pasted text in a database's encoding, so that it reaches the core exactly as the
// database holds such text: for code page 1250 as ToCp1250, for UTF-8 every character.
std::string FromQt(const QString& text, TextEncoding encoding);

// Code page 1250 bytes (the settings' and side file's texts, the catalogue's) to a QString.
QString ToQt(std::string_view cp1250);

// Typed text to code page 1250, a character the code page lacks as the import writes it (its
// base letter, or "?"; invisible format characters left out), so a word pasted from a message
// is looked for as it was stored.
std::string ToCp1250(const QString& text);

// File paths are the file system's bytes; these convert them without touching the code page.
QString PathToQt(const std::string& path);
std::string PathFromQt(const QString& path);

// A Czech text of the program, written in UTF-8 in the source.
inline QString Cz(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace tolvaro::gui
