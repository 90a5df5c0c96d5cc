// The window's words for the input kinds the core registers (core/import/readers/InputReaders.h),
// by the kinds' ids: the kind dialog's item and, for a kind read from one file, the file dialog's
// filter. A kind the table does not know shows its id.
#pragma once

#include <QString>
#include <string_view>

namespace tolvaro::gui {

QString InputKindCaption(std::string_view kindId);

// The filter of the file dialog that chooses an input of the kind ("Name (*.x)|*.x|...").
QString InputKindFileFilter(std::string_view kindId);

}  // namespace tolvaro::gui
