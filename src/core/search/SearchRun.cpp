#include "core/search/SearchRun.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>

#include "core/search/JudgingPool.h"
#include "core/search/MessageJudge.h"
#include "core/search/SelectionFile.h"
#include "core/util/Cp1250.h"

namespace tolvaro::search {

namespace {

constexpr int32_t kProgressEvery = 50;
// Up to this many candidates are judged on the calling thread: the threads' own connections cost
// more to open and warm than they save on a few thousand seeks (1,400 candidates among a million
// messages: 14 ms of processor time with the threads, 9 ms without).
constexpr size_t kCandidatesForThreads = 16 * JudgingPool::kBlockSize;

std::string Czech(std::string_view utf8) {
    return cp1250::FromUtf8(utf8);
}

std::string LimitMessage(const MatcherLimitError& error) {
    if (error.reason == MatcherLimitError::Reason::WordTooLong) {
        return Czech("Hledané slovo je příliš dlouhé: jedno slovo smí mít nejvýše 255 znaků!");
    }
    return Czech(
        "Hledaná slova se do vyhledávání nevejdou: dohromady smějí mít nejvýše 200 znaků "
        "(společný začátek slov se počítá jednou)!");
}

// Preparation steps 4 to 6: the find-in-text words, then the matcher. Throws MatcherLimitError.
void LoadWords(SearchState& state, const SearchRequest& request) {
    state.findWords.clear();
    for (const std::string& token : state.tokens) {
        if (!IsOperatorToken(token)) state.findWords.push_back(token);
    }
    LoadMatcher(state.matcher, state.tokens,
                ComparisonTable(request.CaseSensitive, request.IgnoreDiacritics));
}

void SwitchView(const SearchHooks& hooks, store::TableCursor& cursor, const TDarray& found,
                bool on) {
    if (hooks.showFoundView) {
        hooks.showFoundView(on);
    } else {
        ApplyFoundView(cursor, found, on);
    }
}

// Puts the cursor on the record right after the one with the ID, in the current order. The
// subject order holds equal subjects by ID, so the search by subject lands on the first of
// them and the walk reaches the ID itself.
void PlaceAfter(store::TableCursor& cursor, store::MessageStore& store, int32_t id) {
    if (cursor.Order() == store::SortOrder::ById) {
        cursor.FindNearest(id);
    } else {
        cursor.FindNearest(store.FetchSubject(id).value_or(std::string()));
        while (!cursor.Eof() && cursor.CurrentId() != id) cursor.Next();
    }
    cursor.Next();
}

// Step 2 of the run: the view and the first record for the method. Returns the total.
int32_t PositionForMethod(SearchState& state, SearchMethod method, store::MessageStore& store,
                          store::TableCursor& cursor, const SearchHooks& hooks) {
    int32_t lastFoundId = 0;
    if (method == SearchMethod::Continue) {
        SwitchView(hooks, cursor, state.found, true);
        cursor.Last();
        lastFoundId = cursor.CurrentId();
    }
    if (cursor.Filtered() && method != SearchMethod::WithinFound) {
        SwitchView(hooks, cursor, state.found, false);
    } else if (!cursor.Filtered() && method == SearchMethod::WithinFound) {
        SwitchView(hooks, cursor, state.found, true);
    }
    int32_t total = cursor.RecordCount();
    cursor.First();
    if (method == SearchMethod::Continue) {
        // An empty found view leaves nothing to continue after: the run starts at the top.
        if (lastFoundId != 0) PlaceAfter(cursor, store, lastFoundId);
        if (state.found.count > 0) total -= state.found.ids[state.found.count - 1];
    }
    return total;
}

// The verdicts of one run, given in the order the run visits the messages: from a pool of
// threads that judge ahead, each on a connection of its own, or, while the store's connection
// holds a transaction that other connections would not see, from a judge on that connection.
class Verdicts {
  public:
    Verdicts(const SearchState& state, const SearchRequest& request, store::MessageStore& store,
             std::span<const int32_t> ids, bool threadsPay = true) {
        if (threadsPay && store.ReadersElsewhereSeeTheSame()) {
            try {
                pool_.emplace(ids, request, state.tokens, store,
                              JudgingPool::WorkerCount(ids.size()));
                return;
            } catch (const store::EngineError&) {
                // The file cannot be opened once more (moved away, say, while the store is
                // open): the store's own connection still reads it.
            } catch (const std::system_error&) {
                // No thread could be started: the run judges on its own thread.
            }
        }
        judge_.emplace(request, state.tokens, store);
    }

    // The verdict on the index-th message of the run, whose ID is id.
    bool Of(size_t index, int32_t id) {
        return pool_ ? pool_->Verdict(index) : judge_->Accepts(id);
    }

  private:
    std::optional<JudgingPool> pool_;
    std::optional<MessageJudge> judge_;
};

// Step 3 with the substring index: the same walk over the candidates among the records from
// the cursor's place, at their positions; the cursor is left where the walk over every record
// would leave it, on the record where the run stopped or at the end.
int32_t RunOverCandidates(SearchState& state, const SearchRequest& request,
                          store::MessageStore& store, store::TableCursor& cursor,
                          const std::vector<uint32_t>& positions, const SearchHooks& hooks) {
    const int32_t start = cursor.RecNo();
    const std::span<const int32_t> listed = cursor.ListedIds();
    std::vector<int32_t> ids;
    ids.reserve(positions.size());
    for (const uint32_t position : positions) ids.push_back(listed[start + position]);
    // A few candidates are judged sooner than threads and their connections are started.
    Verdicts verdicts(state, request, store, ids, ids.size() > kCandidatesForThreads);
    ClearIDs(state.added);
    const auto total = static_cast<int32_t>(ids.size());
    int32_t processed = 0;
    int32_t found = 0;
    std::optional<int32_t> stoppedAt;
    for (; processed < total; ++processed) {
        if (processed % kProgressEvery == 0 && hooks.progress &&
            hooks.progress({processed, found, total})) {
            stoppedAt = processed;
            break;
        }
        const int32_t id = ids[static_cast<size_t>(processed)];
        if (!verdicts.Of(static_cast<size_t>(processed), id)) continue;
        AddNewID(state.added, id);
        ++found;
        if (request.Extended && request.Limit > 0 && found >= request.Limit) {
            stoppedAt = processed;
            break;
        }
    }
    if (stoppedAt) {
        cursor.MoveTo(start + static_cast<int32_t>(positions[static_cast<size_t>(*stoppedAt)]));
    } else {
        cursor.MoveTo(cursor.RecordCount() - 1);
        cursor.Next();
    }
    return found;
}

// Step 3 of the run: every record from the cursor's place to the end of its view, with progress
// and Stop, up to the limit. Returns the number found.
int32_t RunOver(SearchState& state, const SearchRequest& request, store::MessageStore& store,
                store::TableCursor& cursor, int32_t total, const SearchHooks& hooks) {
    const std::span<const int32_t> ids =
        cursor.Eof() ? std::span<const int32_t>() : cursor.ListedIds().subspan(cursor.RecNo());
    const std::optional<std::vector<uint32_t>> positions =
        CandidatePositions(state.tokens, request, store, ids, state.indexUse);
    if (positions) return RunOverCandidates(state, request, store, cursor, *positions, hooks);
    Verdicts verdicts(state, request, store, ids);
    ClearIDs(state.added);
    int32_t processed = 0;
    int32_t found = 0;
    for (; !cursor.Eof(); cursor.Next()) {
        if (processed % kProgressEvery == 0 && hooks.progress &&
            hooks.progress({processed, found, total})) {
            break;
        }
        const int32_t id = cursor.CurrentId();
        if (!verdicts.Of(static_cast<size_t>(processed++), id)) continue;
        AddNewID(state.added, id);
        ++found;
        if (request.Extended && request.Limit > 0 && found >= request.Limit) break;
    }
    return found;
}

}  // namespace

int32_t SearchProgress::Percent() const {
    if (total <= 0) return 0;
    const int64_t percent = int64_t{processed} * 100 / total;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

SearchOutcome SearchMessages(SearchState& state, const SearchRequest& request,
                             store::MessageStore& store, store::TableCursor& cursor,
                             const SearchHooks& hooks) {
    std::string expression = request.Expression;
    state.tokens.clear();
    ReplaceKeywords(expression);
    bool syntaxError = false;
    ParseExpression(expression, state.tokens, syntaxError);
    if (syntaxError) return {SearchStatus::BadExpression, 0, Czech("Špatně zapsaný výraz!")};

    try {
        LoadWords(state, request);
    } catch (const MatcherLimitError& error) {
        return {SearchStatus::WordsDoNotFit, 0, LimitMessage(error)};
    }

    const int32_t total = PositionForMethod(state, request.Method, store, cursor, hooks);
    const int32_t found = RunOver(state, request, store, cursor, total, hooks);

    if (request.Method == SearchMethod::Continue) {
        AppendNewIDs(state.found, state.added);
    } else {
        ReplaceByNewIDs(state.found, state.added);
    }
    if (found > 0) {
        SortIDs(state.found);
    } else if (cursor.Filtered()) {
        // The found view stays on over a set the run emptied: the filter must follow the set.
        SwitchView(hooks, cursor, state.found, true);
    }
    return {SearchStatus::Ran, found, {}};
}

void ApplyFoundView(store::TableCursor& cursor, const TDarray& found, bool on) {
    cursor.SetFilter(on ? FoundIdFilter(ValidIds(found)) : std::function<bool(int32_t)>());
}

std::string FoundStatusText(int32_t found) {
    return Czech("Bylo nalezeno ") + std::to_string(found) +
           Czech(" příspěvků vyhovujících dotazu.");
}

std::string NoResultText() {
    return Czech("Nebyl nalezen žádný příspěvek odpovídající dotazu!");
}

}  // namespace tolvaro::search
