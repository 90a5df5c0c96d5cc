#include "core/search/SearchRun.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/search/JudgingPool.h"
#include "core/search/MessageJudge.h"
#include "core/search/WordMatcher.h"

namespace tolvaro::search {

namespace {

constexpr int32_t kProgressEvery = 50;
// Up to this many candidates are judged on the calling thread: the threads' own connections cost
// more to open and warm than they save on a few thousand seeks (1,400 candidates among a million
// messages: 14 ms of processor time with the threads, 9 ms without).
constexpr size_t kCandidatesForThreads = 16 * JudgingPool::kBlockSize;

// A word that alone has more characters than the matcher takes is too long whatever else is
// asked for, and is told as such rather than as words that do not fit together.
SearchStatus LimitStatus(const MatcherLimitError& error, const SearchState& state,
                         const TextComparison& comparison) {
    if (error.reason == MatcherLimitError::Reason::WordTooLong) return SearchStatus::WordTooLong;
    for (const std::string& word : state.findWords) {
        WordMatcher alone(comparison.Encoding());
        try {
            alone.AddWord(comparison.Of(word));
        } catch (const MatcherLimitError&) {
            return SearchStatus::WordTooLong;
        }
    }
    return SearchStatus::WordsDoNotFit;
}

// The find-in-text words, then a trial of the matcher: words that do not fit it refuse the run
// before the view changes. Returns the outcome to tell when they do not fit.
std::optional<SearchOutcome> LoadWords(SearchState& state, const SearchRequest& request,
                                       TextEncoding encoding) {
    state.findWords.clear();
    for (const std::string& token : state.tokens) {
        if (!IsOperatorToken(token)) state.findWords.push_back(token);
    }
    const TextComparison comparison = WordComparison(request, encoding);
    WordMatcher trial(encoding);
    try {
        LoadMatcher(trial, state.tokens, comparison);
    } catch (const MatcherLimitError& error) {
        return SearchOutcome{LimitStatus(error, state, comparison), 0};
    }
    return std::nullopt;
}

void SwitchView(const SearchHooks& hooks, store::MessageCursor& cursor, const FoundSet& found,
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
void PlaceAfter(store::MessageCursor& cursor, int32_t id) {
    if (cursor.Order() == store::SortOrder::ById) {
        cursor.FindNearest(id);
    } else {
        const std::span<const int32_t> listed = cursor.ListedIds();
        const auto at = std::find(listed.begin(), listed.end(), id);
        if (at == listed.end()) {
            cursor.MoveTo(cursor.RecordCount() - 1);
        } else {
            cursor.MoveTo(static_cast<int32_t>(at - listed.begin()));
        }
    }
    cursor.Next();
}

// The view and the first record for the method. Returns the total.
int32_t PositionForMethod(SearchState& state, SearchMethod method, store::MessageCursor& cursor,
                          const SearchHooks& hooks) {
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
        if (lastFoundId != 0) PlaceAfter(cursor, lastFoundId);
        if (!state.found.Empty()) total -= state.found.Ids().back();
    }
    return total;
}

// The verdicts of one run, given in the order the run visits the messages: from a pool of
// threads that judge ahead, each on a connection of its own, or, while the store's connection
// holds a transaction that other connections would not see, from a judge on that connection.
class Verdicts {
  public:
    Verdicts(const SearchPlan& plan, store::MessageStore& store, std::span<const int32_t> ids,
             bool threadsPay = true) {
        if (threadsPay && store.ReadersElsewhereSeeTheSame()) {
            try {
                pool_.emplace(ids, plan.request, plan.tokens, store,
                              JudgingPool::WorkerCount(ids.size()));
                return;
            } catch (const store::EngineError&) {
                // The file cannot be opened once more (moved away, say, while the store is
                // open): the store's own connection still reads it.
            } catch (const std::system_error&) {
                // No thread could be started: the run judges on its own thread.
            }
        }
        judge_.emplace(plan.request, plan.tokens, store);
    }

    // The verdict on the index-th message of the run, whose ID is id.
    bool Of(size_t index, int32_t id) {
        return pool_ ? pool_->Verdict(index) : judge_->Accepts(id);
    }

  private:
    std::optional<JudgingPool> pool_;
    std::optional<MessageJudge> judge_;
};

// The walk over the IDs at the given offsets of the plan's IDs, in order, with progress and
// Stop, up to the limit. The offsets of a run that stopped early say where it stopped.
SearchResult Walk(const SearchPlan& plan, store::MessageStore& store,
                  const std::vector<size_t>* offsets,
                  const std::function<bool(const SearchProgress&)>& progress) {
    std::vector<int32_t> candidates;
    std::span<const int32_t> ids = plan.ids;
    int32_t total = plan.total;
    if (offsets) {
        candidates.reserve(offsets->size());
        for (const size_t offset : *offsets) candidates.push_back(plan.ids[offset]);
        ids = candidates;
        total = static_cast<int32_t>(candidates.size());
    }
    // A few candidates are judged sooner than threads and their connections are started.
    Verdicts verdicts(plan, store, ids, !offsets || ids.size() > kCandidatesForThreads);
    SearchResult result;
    int32_t found = 0;
    const auto count = static_cast<int32_t>(ids.size());
    for (int32_t processed = 0; processed < count; ++processed) {
        const auto index = static_cast<size_t>(processed);
        if (processed % kProgressEvery == 0 && progress && progress({processed, found, total})) {
            result.stoppedAt = offsets ? (*offsets)[index] : index;
            break;
        }
        const int32_t id = ids[index];
        if (!verdicts.Of(index, id)) continue;
        result.added.Add(id);
        ++found;
        if (plan.request.Extended && plan.request.Limit > 0 && found >= plan.request.Limit) {
            result.stoppedAt = offsets ? (*offsets)[index] : index;
            break;
        }
    }
    return result;
}

}  // namespace

int32_t SearchProgress::Percent() const {
    if (total <= 0) return 0;
    const int64_t percent = int64_t{processed} * 100 / total;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

std::variant<SearchPlan, SearchOutcome> PrepareSearch(SearchState& state,
                                                      const SearchRequest& request,
                                                      store::MessageCursor& cursor,
                                                      const SearchHooks& hooks) {
    std::string expression = request.Expression;
    state.tokens.clear();
    ReplaceKeywords(expression);
    bool syntaxError = false;
    ParseExpression(expression, state.tokens, syntaxError);
    if (syntaxError) return SearchOutcome{SearchStatus::BadExpression, 0};
    return PrepareSearch(state, request, std::move(state.tokens), cursor, hooks);
}

std::variant<SearchPlan, SearchOutcome> PrepareSearch(SearchState& state,
                                                      const SearchRequest& request,
                                                      TokenList tokens,
                                                      store::MessageCursor& cursor,
                                                      const SearchHooks& hooks) {
    state.tokens = std::move(tokens);
    if (const std::optional<SearchOutcome> refused = LoadWords(state, request, cursor.Texts()))
        return *refused;

    SearchPlan plan{request, state.tokens, state.indexUse, {}, 0, 0};
    plan.total = PositionForMethod(state, request.Method, cursor, hooks);
    if (!cursor.AtEnd()) {
        plan.start = cursor.Position();
        const std::span<const int32_t> rest = cursor.ListedIds().subspan(cursor.Position());
        plan.ids.assign(rest.begin(), rest.end());
    }
    return plan;
}

SearchResult RunSearch(const SearchPlan& plan, store::MessageStore& store,
                       const std::function<bool(const SearchProgress&)>& progress) {
    const std::optional<std::vector<uint32_t>> positions =
        CandidatePositions(plan.tokens, plan.request, store, plan.ids, plan.indexUse);
    if (!positions) return Walk(plan, store, nullptr, progress);
    const std::vector<size_t> offsets(positions->begin(), positions->end());
    return Walk(plan, store, &offsets, progress);
}

SearchOutcome FinishSearch(SearchState& state, const SearchPlan& plan, const SearchResult& result,
                           store::MessageCursor& cursor, const SearchHooks& hooks) {
    if (result.stoppedAt) {
        cursor.MoveTo(plan.start + static_cast<int32_t>(*result.stoppedAt));
    } else if (cursor.RecordCount() > 0) {
        cursor.MoveTo(cursor.RecordCount() - 1);
        cursor.Next();
    }
    if (plan.request.Method == SearchMethod::Continue) {
        state.found.Append(result.added);
    } else {
        state.found = result.added;
    }
    const int32_t found = result.added.Count();
    if (found > 0) {
        state.found.Sort();
    } else if (cursor.Filtered()) {
        // The found view stays on over a set the run emptied: the filter must follow the set.
        SwitchView(hooks, cursor, state.found, true);
    }
    return {SearchStatus::Ran, found};
}

SearchOutcome SearchMessages(SearchState& state, const SearchRequest& request,
                             store::MessageStore& store, store::MessageCursor& cursor,
                             const SearchHooks& hooks) {
    std::variant<SearchPlan, SearchOutcome> prepared = PrepareSearch(state, request, cursor, hooks);
    if (const auto* refused = std::get_if<SearchOutcome>(&prepared)) return *refused;
    const SearchPlan& plan = std::get<SearchPlan>(prepared);
    return FinishSearch(state, plan, RunSearch(plan, store, hooks.progress), cursor, hooks);
}

void ApplyFoundView(store::MessageCursor& cursor, const FoundSet& found, bool on) {
    cursor.SetFilter(on ? FoundIdFilter(found.Ids()) : std::function<bool(int32_t)>());
}

}  // namespace tolvaro::search
