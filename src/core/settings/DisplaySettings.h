// How the message pane shows a message: the fonts of its kinds of text and whether searched
// words are shown in their font. Font names are code page 1250 bytes.
#pragma once

#include <cstdint>
#include <string>

namespace tolvaro::settings {

// Style bits of FontSetting::style.
enum FontStyle : int32_t {
    kFontBold = 1,
    kFontItalic = 2,
    kFontUnderline = 4,
    kFontStrikeOut = 8,
};

// The platform colour "window text" that the built-in fonts use: 0xFF000000 plus the index of
// the system colour.
inline constexpr int32_t kWindowTextColor = -16777208;

struct FontSetting {
    std::string name = "MS Sans Serif";
    int32_t size = 8;                  // points
    int32_t color = kWindowTextColor;  // 0x00BBGGRR, or a system colour as described above
    uint8_t charset = 1;               // 238 Central European, 1 the platform default
    int32_t style = 0;                 // FontStyle bits

    bool operator==(const FontSetting&) const = default;
};

struct DisplaySettings {
    FontSetting normalFont{.charset = 238};
    FontSetting quoteFont;
    FontSetting hrefFont;
    FontSetting findFont;
    bool colorFindWords = true;

    bool operator==(const DisplaySettings&) const = default;
};

// The pane's kinds of text, each with a font of its own.
enum class PaneText { Normal, Quote, Link, Find };
inline constexpr PaneText kPaneTexts[] = {PaneText::Normal, PaneText::Quote, PaneText::Link,
                                          PaneText::Find};

FontSetting& FontOfText(DisplaySettings& settings, PaneText kind);
const FontSetting& FontOfText(const DisplaySettings& settings, PaneText kind);

// The program's own colour of a kind of text, chosen for a light or a dark desktop: normal
// text in the desktop's own text colour, quotes muted, links and searched words strong, each
// readable on that desktop's background.
int32_t BuiltInColor(PaneText kind, bool darkDesktop);

// Whether a colour is one of the kind's built-in ones, for either desktop. Such a colour was
// never the user's choice (a file written before the colours followed the desktop holds the
// built-in ones of the desktop it was written on), so it follows the desktop and is not saved.
bool IsBuiltInColor(PaneText kind, int32_t color);

// Gives every text whose colour is built in the colour of the desktop now shown; colours the
// user chose stay.
void FollowDesktopColors(DisplaySettings& settings, bool darkDesktop);

}  // namespace tolvaro::settings
