// The search run: a request's expression is parsed, its words go into the matcher, and every
// message of the cursor's current view, from the place the method gives, is scanned once
// (subject and text), judged by the expression and, in the extended mode, by the conditions on
// subject, author and date. The IDs of the matching messages become the found set.
//
// The window drives it like this: read a SearchRequest from the dialog, detach the grid, call
// SearchMessages with hooks that update the progress window (and report Stop) and switch the
// found view, attach the grid, then show the outcome: its status and count, worded by the front
// ends' message catalogue, and with found > 0 the found view. The command line does the same
// without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/search/Expression.h"
#include "core/search/FoundSet.h"
#include "core/search/IndexPrefilter.h"
#include "core/search/SearchRequest.h"
#include "core/search/WordMatcher.h"
#include "core/store/MessageStore.h"
#include "core/store/TableCursor.h"

namespace tolvaro::search {

// What the main window keeps from one search to the next.
struct SearchState {
    WordMatcher matcher;
    // The last expression's tokens, rebuilt by every run.
    TokenList tokens;
    TDarray found;
    // The IDs collected by the run in progress, in the order the messages are visited.
    TDarray added;
    // The find-in-text word list: every prepared run replaces it by its expression's words,
    // as typed, in token order.
    std::vector<std::string> findWords;
    // Whether a run narrows the messages it reads through the database's substring index.
    IndexUse indexUse = IndexUse::WhenSelective;
};

// With the substring index the run visits only the index's candidates, and processed and total
// count those.
struct SearchProgress {
    int32_t processed = 0;
    int32_t found = 0;
    // The records to visit; for a continued run a rough figure (all records minus the
    // highest found ID), which may be zero or negative.
    int32_t total = 0;

    // The progress bar's position, 0 to 100; 0 while the total is not positive.
    int32_t Percent() const;
};

struct SearchHooks {
    // Before the 1st, 51st, 101st... record visited. Returns true to stop the run there; what
    // was found so far stays and is reported like a complete run.
    std::function<bool(const SearchProgress&)> progress;
    // Shows the found view (true) or all messages (false). The window's version checks its view
    // commands, calls ApplyFoundView and refreshes the status bar; when empty, ApplyFoundView
    // alone is done.
    std::function<void(bool on)> showFoundView;
};

enum class SearchStatus {
    Ran,            // whatever it found
    BadExpression,  // nothing ran: the expression is wrongly written; then as nothing found
    WordTooLong,    // nothing ran and the view is as it was: one word is over the matcher's limit
    WordsDoNotFit,  // nothing ran and the view is as it was: the words together are too long
};

struct SearchOutcome {
    SearchStatus status = SearchStatus::Ran;
    // Found by this run (a continued run counts only its new finds).
    int32_t found = 0;
};

// Prepares and runs one search over the cursor's view in its current order. The found set is
// replaced (methods All and WithinFound) or added to (Continue), and sorted when the run found
// something. Moves the cursor. The messages are read and judged on other threads, each on a
// read-only connection of its own to the store's file, while the calling thread walks the
// cursor and calls the hooks. When the database has the substring index and the request is
// selective, only the index's candidates are read (IndexPrefilter.h), a few of them on the
// calling thread; the found set, the limit and where the cursor ends are the same. Throws
// EngineError when the store cannot be read.
SearchOutcome SearchMessages(SearchState& state, const SearchRequest& request,
                             store::MessageStore& store, store::TableCursor& cursor,
                             const SearchHooks& hooks);

// Filters the cursor by the found set (on) or lists all messages (off).
void ApplyFoundView(store::TableCursor& cursor, const TDarray& found, bool on);

}  // namespace tolvaro::search
