// A command's progress on standard error while that is a terminal: one line, rewritten in place
// at each report; nothing at all when standard error goes to a file or a pipe. Break (or the end
// of the line's owner) moves on to a new line once anything was shown, so that a message of its
// own line follows it.
#pragma once

#include <string_view>

namespace tolvaro::cli {

class TerminalProgressLine {
  public:
    TerminalProgressLine();
    ~TerminalProgressLine() { Break(); }
    TerminalProgressLine(const TerminalProgressLine&) = delete;
    TerminalProgressLine& operator=(const TerminalProgressLine&) = delete;

    // Whether reports are shown at all, so that a caller need not make their text otherwise.
    bool Shown() const { return enabled_; }
    // The line's new text, in UTF-8.
    void Show(std::string_view text);
    void Break();

  private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace tolvaro::cli
