// The search command's options and its run, shared with the commands that work on found
// messages (export, stats): one way to ask for messages everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "core/search/SearchRequest.h"

namespace tolvaro::cli {

// The options that shape a search, without a value and with one.
const std::vector<std::string>& SearchFlagOptions();
const std::vector<std::string>& SearchValueOptions();

// The request of the options and the expression, its texts in UTF-8 as typed (SearchFoundIds
// puts them into the database's encoding); nothing when the options contradict
// each other (--author with --not-author). withinFound searches only the found set. Throws
// UsageError for a --limit that is no count.
std::optional<search::SearchRequest> SearchRequestFrom(const Arguments& args,
                                                       const std::string& expression,
                                                       bool withinFound);

// The IDs of a selection file, ascending. Throws CommandError when it cannot be read, UsageError
// when it is no selection file (a size that is not whole records, a negative ID).
std::vector<int32_t> SelectionIds(const std::string& path);

// Exit status of a run whose expression was refused.
constexpr int kExpressionRefused = 2;

// Runs the search over the open session's messages, or over those of the selection file when
// within names one, with the progress line on a terminal. The found IDs ascending; nothing
// when the expression was refused (the reason printed on standard error). A run that finds
// nothing prints the window's no-result text on standard error.
std::optional<std::vector<int32_t>> SearchFoundIds(session::DatabaseSession& session,
                                                   const search::SearchRequest& request,
                                                   const std::optional<std::string>& within);

}  // namespace tolvaro::cli
