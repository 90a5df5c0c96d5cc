#include "TerminalProgressLine.h"

#include <unistd.h>

#include <iostream>

namespace tolvaro::cli {

TerminalProgressLine::TerminalProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}

void TerminalProgressLine::Show(std::string_view text) {
    if (!enabled_) return;
    // Back to the line's start, the text, and the rest of an earlier, longer text cleared.
    std::cerr << '\r' << text << "\033[K" << std::flush;
    shown_ = true;
}

void TerminalProgressLine::Break() {
    if (shown_) std::cerr << '\n';
    shown_ = false;
}

}  // namespace tolvaro::cli
