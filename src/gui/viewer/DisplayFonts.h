// The stored display fonts turned into what Qt draws with. Colours are kept as the settings
// file has them: 0x00BBGGRR for a colour, 0xFF000000 plus an index for a system colour, which
// here becomes the matching colour of the desktop's palette.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QTextCharFormat>

#include "core/settings/DisplaySettings.h"

namespace tolvaro::gui {

QColor ColorOf(int32_t storedColor, const QPalette& palette);
int32_t StoredColorOf(const QColor& color);
QFont FontOf(const settings::FontSetting& font);
QTextCharFormat CharFormatOf(const settings::FontSetting& font, const QPalette& palette);

// The display fonts of a first start, set before the settings file is read so that only what
// the file lacks takes them: the desktop's fixed-width font at a readable size (list mail is
// plain text written for fixed width), quotes in the same font in a muted colour, links
// underlined in a link colour, searched words bold in a strong colour. The colours are chosen
// for the palette's background, light or dark.
void ApplyBuiltInDisplayFonts(settings::DisplaySettings& settings, const QPalette& palette);

// Whether the palette draws text on a dark background (a dark desktop theme).
bool IsDarkPalette(const QPalette& palette);

// The contrast ratio of two colours as the web's accessibility guidelines define it (1 to 21).
double ContrastRatio(const QColor& a, const QColor& b);

// Qt has no "MS Sans Serif" or "Fixedsys"; the stored names stay as they are and Qt draws the
// desktop's sans-serif and fixed fonts in their place.
void InstallFontSubstitutions();

}  // namespace tolvaro::gui
