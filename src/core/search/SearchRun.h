// The search run: a request's expression is parsed, its words go into the matcher, and every
// message of the cursor's current view, from the place the method gives, is scanned once
// (subject and text), judged by the expression and, in the extended mode, by the conditions on
// subject, author and date. The IDs of the matching messages become the found set.
//
// A run has three parts. PrepareSearch, on the thread that owns the cursor, parses the
// expression, switches the view for the method and copies the IDs to visit into a SearchPlan;
// RunSearch judges the plan's IDs on any one thread, through a store connection lent to that
// thread alone, and reports progress and takes Stop there; FinishSearch, back on the cursor's
// thread, hands the result to the found set and leaves the cursor where the run ended.
// SearchMessages does all three on the calling thread (the command line, the tests).
//
// The outcome is a status and a count, worded by the front ends' message catalogue; with
// found > 0 the window shows the found view.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/search/Expression.h"
#include "core/search/FoundSet.h"
#include "core/search/IndexPrefilter.h"
#include "core/search/SearchRequest.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"

namespace tolvaro::search {

// What the main window keeps from one search to the next.
struct SearchState {
    // The last expression's tokens, rebuilt by every run.
    TokenList tokens;
    FoundSet found;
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

// What a prepared run reads, copied so that the run touches neither the cursor nor the state.
struct SearchPlan {
    SearchRequest request;
    TokenList tokens;
    IndexUse indexUse = IndexUse::WhenSelective;
    // The IDs to visit, in the cursor's order, from the place the method gives to the end of
    // the view; ids[0] is at the cursor's position start.
    std::vector<int32_t> ids;
    int32_t start = 0;
    // The figure the progress shows as the records to visit (see SearchProgress).
    int32_t total = 0;
};

// What a run found.
struct SearchResult {
    // The IDs found, in the order the run visited them.
    FoundSet added;
    // Where the run ended early (Stop or the limit): the offset into the plan's IDs of the
    // record the cursor is left on. None when the run went through to the end.
    std::optional<size_t> stoppedAt;
};

// Parses the request and, when it can run, switches the view for the method (through the
// hook, or ApplyFoundView), moves the cursor and returns the plan. Otherwise returns the
// outcome to show (BadExpression, WordsDoNotFit) and leaves the view as it was. Fills
// state.tokens and state.findWords either way a parse succeeds.
std::variant<SearchPlan, SearchOutcome> PrepareSearch(SearchState& state,
                                                      const SearchRequest& request,
                                                      store::MessageCursor& cursor,
                                                      const SearchHooks& hooks);

// The same with the tokens given instead of the request's expression, which is not parsed (the
// filter box's words, AllOfWords).
std::variant<SearchPlan, SearchOutcome> PrepareSearch(SearchState& state,
                                                      const SearchRequest& request,
                                                      TokenList tokens,
                                                      store::MessageCursor& cursor,
                                                      const SearchHooks& hooks);

// Judges the plan's IDs, reading through the store, which no other thread may use meanwhile.
// The messages are judged ahead on more threads, each on a read-only connection of its own to
// the store's file; with the substring index and a selective request only the index's
// candidates are read (IndexPrefilter.h), the found set, the limit and where the run ends being
// the same. Calls progress on this thread (see SearchHooks::progress). Throws EngineError when
// the store cannot be read.
SearchResult RunSearch(const SearchPlan& plan, store::MessageStore& store,
                       const std::function<bool(const SearchProgress&)>& progress);

// Replaces the found set by the result (methods All and WithinFound) or adds it (Continue),
// sorted when the run found something; leaves the cursor on the record where the run ended, or
// past the end; keeps a found view that the run emptied in step with the set.
SearchOutcome FinishSearch(SearchState& state, const SearchPlan& plan, const SearchResult& result,
                           store::MessageCursor& cursor, const SearchHooks& hooks);

// Prepares, runs and finishes one search on the calling thread, over the store's own
// connection and the cursor's view in its current order.
SearchOutcome SearchMessages(SearchState& state, const SearchRequest& request,
                             store::MessageStore& store, store::MessageCursor& cursor,
                             const SearchHooks& hooks);

// The same without a cursor, in ID order: over every message (SearchMethod::All), those of the
// found set (WithinFound) or those after its highest ID (Continue). With the substring index
// and a selective request only the candidates' rows are read, and no list of every message is
// made. The found set becomes what SearchMessages would leave in it.
SearchOutcome SearchMessagesById(SearchState& state, const SearchRequest& request,
                                 store::MessageStore& store, const SearchHooks& hooks);

// Filters the cursor by the found set (on) or lists all messages (off).
void ApplyFoundView(store::MessageCursor& cursor, const FoundSet& found, bool on);

}  // namespace tolvaro::search
