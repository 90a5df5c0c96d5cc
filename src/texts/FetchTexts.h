// The Czech words of a fetch from the web (core/fetch/FetchRun.h), for the window and the
// command-line tool alike; code page 1250, as the rest of the catalogue. Its failures are
// worded with the others by FailureText (MessageCatalogue.h).
#pragma once

#include <string>

#include "core/fetch/FetchRun.h"

namespace tolvaro::texts {

// "měsíc 37 ze 112 (2026-03), přijato 12,3 MB, zpráv 4567", after "konference 1 ze 2: " when
// more lists are updated, and before the first month "načítám seznam měsíců".
std::string FetchProgressText(const fetch::FetchProgress& progress);

// The closing line: "Staženo měsíců: 3, beze změny: 2, přijato 12,3 MB, zpráv: 40, uloženo
// nových: 38".
std::string FetchSummary(const fetch::FetchResult& result);

// After Stop or Ctrl+C.
std::string FetchStoppedText();

}  // namespace tolvaro::texts
