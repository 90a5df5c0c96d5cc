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

}  // namespace tolvaro::settings
