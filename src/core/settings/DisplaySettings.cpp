/*
 * Maps each kind of pane text to its font field and to a pair of built-in colours, one per desktop
 * brightness. FollowDesktopColors goes through the kinds, gets each font by FontOfText and
 * recolours it only while IsBuiltInColor recognises the colour it has. No state is kept here; the
 * caller's settings object holds all of it.
 */
#include "core/settings/DisplaySettings.h"

#include <cstdint>

namespace tolvaro::settings {
namespace {

// A colour as the settings file stores it: 0x00BBGGRR.
constexpr int32_t Rgb(uint8_t red, uint8_t green, uint8_t blue) {
    // Red lands in the lowest byte, so Rgb(0x06, 0x45, 0xad) gives 0x00AD4506. The top byte stays
    // 0, which keeps these values apart from the negative kWindowTextColor.
    return static_cast<int32_t>(uint32_t{red} | (uint32_t{green} << 8) | (uint32_t{blue} << 16));
}

struct DesktopColors {
    int32_t light;
    int32_t dark;
};

constexpr DesktopColors ColorsOf(PaneText kind) {
    switch (kind) {
        case PaneText::Quote:
            return {Rgb(0x5b, 0x67, 0x73), Rgb(0xa3, 0xad, 0xb8)};
        case PaneText::Link:
            return {Rgb(0x06, 0x45, 0xad), Rgb(0x6c, 0xb6, 0xff)};
        case PaneText::Find:
            return {Rgb(0xb0, 0x00, 0x20), Rgb(0xff, 0x8a, 0x65)};
        case PaneText::Normal:
            break;
    }
    return {kWindowTextColor, kWindowTextColor};
}

}  // namespace

FontSetting& FontOfText(DisplaySettings& settings, PaneText kind) {
    switch (kind) {
        case PaneText::Quote:
            return settings.quoteFont;
        case PaneText::Link:
            return settings.hrefFont;
        case PaneText::Find:
            return settings.findFont;
        case PaneText::Normal:
            break;
    }
    return settings.normalFont;
}

const FontSetting& FontOfText(const DisplaySettings& settings, PaneText kind) {
    // The other overload only selects a member and writes nothing, so dropping const here changes
    // no object.
    return FontOfText(const_cast<DisplaySettings&>(settings), kind);
}

int32_t BuiltInColor(PaneText kind, bool darkDesktop) {
    const DesktopColors colors = ColorsOf(kind);
    return darkDesktop ? colors.dark : colors.light;
}

bool IsBuiltInColor(PaneText kind, int32_t color) {
    const DesktopColors colors = ColorsOf(kind);
    return color == colors.light || color == colors.dark;
}

void FollowDesktopColors(DisplaySettings& settings, bool darkDesktop) {
    for (PaneText kind : kPaneTexts) {
        FontSetting& font = FontOfText(settings, kind);
        if (IsBuiltInColor(kind, font.color)) font.color = BuiltInColor(kind, darkDesktop);
    }
}

}  // namespace tolvaro::settings
