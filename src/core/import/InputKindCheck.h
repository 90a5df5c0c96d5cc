// Whether an input fits the kind chosen for it. Checked before the run reads anything, so an
// input of another kind is told about and nothing of it is imported, instead of being cut into
// a handful of odd messages or read as an empty archive.
#pragma once

#include <optional>
#include <string>

#include "core/import/InputKind.h"
#include "core/util/Failure.h"

namespace tolvaro::import {

// Nothing when the input fits its kind, or when it cannot be looked at (a missing file or
// directory: the run tells that itself). Otherwise the failure, as the kind's reader gives it
// (InputReader::Mismatch), with the input's path:
//   NotMbox: an mbox file (also compressed) whose text does not begin with a "From " line;
//   OtherWebArchive: a web-archive root with no page of the month/day/dlf*.htm layout but
//       with the pages of another archiver (pipermail, hypermail, MHonArc) or their mbox
//       downloads; NoArchivePage: one with no page at all;
//   NotMaildir: a Maildir without its cur/ and new/ subdirectories.
// A mailbox text file is taken as it is: its format has no mark of its own.
std::optional<Failure> InputKindMismatch(InputKind kind, const std::string& inputName);

}  // namespace tolvaro::import
