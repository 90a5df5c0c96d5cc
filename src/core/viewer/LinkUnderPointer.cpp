#include "core/viewer/LinkUnderPointer.h"

#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::viewer {
namespace {

// The 1-based column where the word holding `column` starts; the blank's own column when the
// column is a blank.
size_t WordStart(std::string_view line, size_t column) {
    for (size_t at = column; at >= 1; --at) {
        if (IsSpaceOrTab(line[at - 1])) return at == column ? at : at + 1;
    }
    return 1;
}

bool StartsAsLink(std::string_view text) {
    const std::string upper = cp1250::AsciiUpper(text.substr(0, 8));
    return upper.starts_with("HTTP://") || upper.starts_with("HTTPS://") ||
           upper.starts_with("FTP://");
}

}  // namespace

std::string LinkUnderPointer(std::string_view line, size_t column) {
    if (column < 1 || column > line.size()) return {};
    const std::string_view candidate = line.substr(WordStart(line, column) - 1);
    if (!StartsAsLink(candidate)) return {};
    return std::string(candidate);
}

std::string LinkProper(std::string_view linkText) {
    return std::string(linkText.substr(0, linkText.find(' ')));
}

}  // namespace tolvaro::viewer
