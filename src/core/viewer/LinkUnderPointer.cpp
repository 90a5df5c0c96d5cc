/*
 * Maps the pointer's one-based column to LinkAt's zero-based byte position and trims link texts.
 */
#include "core/viewer/LinkUnderPointer.h"

#include "core/viewer/LinkExtent.h"

namespace tolvaro::viewer {

std::string LinkUnderPointer(std::string_view line, size_t column, std::string_view previousLine,
                             std::string_view nextLine) {
    if (column < 1 || column > line.size()) return {};
    return LinkAt(line, column - 1, previousLine, nextLine);
}

std::string LinkProper(std::string_view linkText) {
    // Without a space find gives npos, and substr keeps everything.
    return std::string(linkText.substr(0, linkText.find(' ')));
}

}  // namespace tolvaro::viewer
