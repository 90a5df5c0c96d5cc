#include "viewer/DisplayFonts.h"

#include <QFontDatabase>

#include "util/QtText.h"

namespace tolvaro::gui {
namespace {

// Indexes of the system colours that fonts may name.
QPalette::ColorRole RoleOfSystemColor(int index) {
    switch (index) {
        case 5:  // window
            return QPalette::Base;
        case 9:  // caption text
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
    const auto value = static_cast<uint32_t>(storedColor);
    if ((value & 0xFF000000u) == 0xFF000000u)
        return palette.color(RoleOfSystemColor(static_cast<int>(value & 0xFF)));
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

int32_t StoredColorOf(const QColor& color) {
    return static_cast<int32_t>(static_cast<uint32_t>(color.red()) |
                                (static_cast<uint32_t>(color.green()) << 8) |
                                (static_cast<uint32_t>(color.blue()) << 16));
}

QFont FontOf(const settings::TFontSetting& font) {
    QFont qfont(ToQt(font.name));
    if (font.size > 0) qfont.setPointSize(font.size);
    qfont.setBold(font.style & settings::kFontBold);
    qfont.setItalic(font.style & settings::kFontItalic);
    qfont.setUnderline(font.style & settings::kFontUnderline);
    qfont.setStrikeOut(font.style & settings::kFontStrikeOut);
    return qfont;
}

QTextCharFormat CharFormatOf(const settings::TFontSetting& font, const QPalette& palette) {
    QTextCharFormat format;
    format.setForeground(ColorOf(font.color, palette));
    format.setFont(FontOf(font), QTextCharFormat::FontPropertiesAll);
    return format;
}

void InstallFontSubstitutions() {
    const QString sans = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    const QString fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    QFont::insertSubstitution("MS Sans Serif", sans);
    for (const char* name : {"Courier", "Courier New", "Fixedsys"})
        QFont::insertSubstitution(name, fixed);
}

}  // namespace tolvaro::gui
