/*
 * Converts between stored font settings and Qt's fonts, colours and text formats, and supplies the
 * defaults of a first start. Stored colours go through ColorOf, which needs the palette because
 * some of them name a system colour. The defaults measure the luminance of the palette's
 * background to choose between the light and dark sets of colours.
 */
#include "gui/viewer/DisplayFonts.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>

#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

// Indexes of the system colours that fonts may name.
QPalette::ColorRole RoleOfSystemColor(int index) {
    // Indexes without a case of their own fall through to the window text colour, so an unexpected
    // one still gives a usable text colour.
    switch (index) {
        case 5:  // window
            return QPalette::Base;
        case 9:   // caption text
        case 18:  // button text
            return QPalette::ButtonText;
        case 13:  // highlight
            return QPalette::Highlight;
        case 14:  // highlighted text
            return QPalette::HighlightedText;
        case 17:  // grey text
            return QPalette::PlaceholderText;
        case 8:  // window text
        default:
            return QPalette::WindowText;
    }
}

}  // namespace

QColor ColorOf(int32_t storedColor, const QPalette& palette) {
    // Unsigned, so that the mask and shifts work on plain bits. 0xFF000005 is system colour 5, the
    // palette's Base; 0x000000FF is pure red, as red sits in the lowest byte.
    const auto value = static_cast<uint32_t>(storedColor);
    if ((value & 0xFF000000u) == 0xFF000000u)
        return palette.color(RoleOfSystemColor(static_cast<int>(value & 0xFF)));
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

// Red 255, green 128, blue 0 gives 0x000080FF. The top byte stays zero, so the result is never
// taken for a system colour; alpha is dropped.
int32_t StoredColorOf(const QColor& color) {
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) |
                                (static_cast<uint32_t>(color.green()) << 8) |
                                (static_cast<uint32_t>(color.blue()) << 16));
}

QFont FontOf(const settings::FontSetting& font) {
    QFont qfont(ToQt(font.name));
    // Qt accepts only sizes above zero; otherwise the default size stays.
    if (font.size > 0) qfont.setPointSize(font.size);
    qfont.setBold(font.style & settings::kFontBold);
    qfont.setItalic(font.style & settings::kFontItalic);
    qfont.setUnderline(font.style & settings::kFontUnderline);
    qfont.setStrikeOut(font.style & settings::kFontStrikeOut);
    return qfont;
}

QTextCharFormat CharFormatOf(const settings::FontSetting& font, const QPalette& palette) {
    QTextCharFormat format;
    format.setForeground(ColorOf(font.color, palette));
    // Sets all font properties, so a plain font also switches off bold or underline when merged
    // over another format.
    format.setFont(FontOf(font), QTextCharFormat::FontPropertiesAll);
    return format;
}

namespace {

double Channel(double value) {
    value /= 255.0;
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& color) {
    return 0.2126 * Channel(color.red()) + 0.7152 * Channel(color.green()) +
           0.0722 * Channel(color.blue());
}

// The smallest size at which a fixed-width text reads well on a desktop screen.
constexpr int kReadablePointSize = 10;

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
    const double lighter = std::max(Luminance(a), Luminance(b));
    const double darker = std::min(Luminance(a), Luminance(b));
    // Black on white gives 1.05 / 0.05 = 21; the added 0.05 also keeps the divisor above zero.
    return (lighter + 0.05) / (darker + 0.05);
}

bool IsDarkPalette(const QPalette& palette) {
    return Luminance(palette.color(QPalette::Base)) < 0.2;
}

void ApplyBuiltInDisplayFonts(settings::DisplaySettings& settings, const QPalette& palette) {
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    settings::FontSetting base;
    base.name = ToCp1250(fixed.family());
    // A font sized in pixels reports -1 points, which the maximum also raises to 10.
    base.size = std::max(fixed.pointSize(), kReadablePointSize);
    base.charset = 238;

    const bool dark = IsDarkPalette(palette);
    // Copying base replaces the whole setting, so styles and colours must be set after it.
    settings.normalFont = base;
    settings.quoteFont = base;
    settings.hrefFont = base;
    settings.hrefFont.style = settings::kFontUnderline;
    settings.findFont = base;
    for (settings::PaneText kind : settings::kPaneTexts)
        settings::FontOfText(settings, kind).color = settings::BuiltInColor(kind, dark);
    settings.findFont.style = settings::kFontBold;
}

void InstallFontSubstitutions() {
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont::insertSubstitution("MS Sans Serif", sans);
    for (const char* name : {"Courier", "Courier New", "Fixedsys"})
        QFont::insertSubstitution(name, fixed);
}

}  // namespace tolvaro::gui
