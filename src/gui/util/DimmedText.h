// The colour of text that says less than its neighbours (an answer's subject that repeats its
// parent's): the palette's text mixed with its base, far enough towards the base to stand back
// and near enough to the text to keep a contrast that reads (above 4.5 : 1 on the light and the
// dark palettes), which the palette's own placeholder colour, half transparent, does not.
#pragma once

#include <QColor>
#include <QPalette>

namespace tolvaro::gui {

QColor DimmedTextColor(const QPalette& palette);

}  // namespace tolvaro::gui
