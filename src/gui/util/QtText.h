// The edge between the core's code page 1250 bytes and Qt's Unicode strings. Widgets show
// QStrings; everything the core keeps is CP1250.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace tolvaro::gui {

// Code page 1250 bytes to a QString.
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
