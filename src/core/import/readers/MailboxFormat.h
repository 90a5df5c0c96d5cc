// The rules of the mailbox text file that a mail client writes, one message after another:
//
//   any empty lines; a header block of non-empty lines; one empty line; the body lines; an
//   end-of-message line (a line containing one of the markers) or the end of the file.
//
// A header line carries a field when it begins with a section label (case-sensitive, at the
// very start); a header line that declares "boundary=" gives the message's MIME boundary.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::import {

// The end-of-message markers, upper-cased once for the test of every body line.
class EndOfMessageTest {
  public:
    explicit EndOfMessageTest(const std::vector<std::string>& markers);
    // Whether the line contains any marker, ASCII letters folded, anywhere in it. An empty
    // marker never matches.
    bool operator()(std::string_view line) const;

  private:
    std::vector<std::string> upperMarkers_;
};

// The value of a header line that begins with the label: the rest, leading spaces removed.
std::optional<std::string> LabelValue(std::string_view line, std::string_view label);

// The boundary a header line declares: when the line, leading white space removed, contains
// "BOUNDARY=" (either case), the rest of it after that, with one leading and one trailing
// double quote removed.
std::optional<std::string> DeclaredBoundary(std::string_view line);

}  // namespace tolvaro::import
