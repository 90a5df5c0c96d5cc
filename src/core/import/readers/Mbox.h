// The standard Unix mailbox (mbox), as mail servers and list archives write it, the monthly
// archives of Mailman among them (often compressed with gzip):
//
//   From jan@example.cz Mon Mar  3 10:15:00 2003      <- starts a message
//   From: Jan Novák <jan@example.cz>                   <- the message's header
//   Subject: Dotaz
//                                                      <- an empty line ends the header
//   body lines, where a line that would begin with "From " is written ">From "
//                                                      <- an empty line ends the message
//   From eva@example.cz Mon Mar  3 11:00:00 2003
//
// A message starts at a line beginning with "From " at the start of the file or after an empty
// line. The empty line before it belongs to no message.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::import {

// Whether the line begins with "From " (exactly so: the case of the letters counts).
bool IsMboxFromLine(std::string_view line);

// A line as its writer meant it: a line of ">" characters followed by "From " loses one ">"
// (">From " gives "From ", ">>From " gives ">From "); other lines stay as they are.
void UnquoteFromLine(std::string& line);
// Whether UnquoteFromLine changes the line.
bool IsQuotedFromLine(std::string_view line);

}  // namespace tolvaro::import
