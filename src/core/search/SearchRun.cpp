#include "core/search/SearchRun.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/search/JudgingPool.h"
#include "core/search/MessageJudge.h"
#include "core/search/WordMatcher.h"
#include "core/store/SubstringIndex.h"

namespace tolvaro::search {

namespace {

constexpr int32_t kProgressEvery = 50;
// Candidates that cost no more than this many short messages (JudgingPool::kMessageCost each, a
// long one its bytes) are judged on the calling thread: the threads' own connections cost more to
// open and warm than they save on a few thousand seeks (1,400 candidates among a million
// messages: 14 ms of processor time with the threads, 9 ms without), but a few hundred long
// messages hold as much text as a scan of many thousands.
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
             bool threadsPay = true, std::span<const int64_t> costs = {}) {
        if (threadsPay && store.ReadersElsewhereSeeTheSame()) {
            try {
                // A worker for each block, as far as the processors go.
                const size_t blocks = JudgingPool::BlockEnds(ids.size(), costs).size();
                pool_.emplace(ids, plan.request, plan.tokens, store,
                              JudgingPool::WorkerCount(blocks * JudgingPool::kBlockSize), costs);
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

// The bytes of the messages among the IDs that the index recorded as long, in the order of the
// IDs (0 for the others); empty when none of them is. Without the record, or when it cannot be
// read, every message counts alike.
std::vector<int64_t> CandidateCosts(store::MessageStore& store, std::span<const int32_t> ids) {
    std::vector<store::LongText> longTexts;
    try {
        longTexts = store::LongTexts(store.Db());
    } catch (const store::EngineError&) {
        return {};
    }
    std::vector<int64_t> costs(ids.size());
    bool any = false;
    for (size_t i = 0; i < ids.size() && !longTexts.empty(); ++i) {
        const auto at =
            std::lower_bound(longTexts.begin(), longTexts.end(), ids[i],
                             [](const store::LongText& text, int32_t id) { return text.id < id; });
        if (at == longTexts.end() || at->id != ids[i]) continue;
        costs[i] = at->bytes;
        any = true;
    }
    if (!any) costs.clear();
    return costs;
}

// The walk over the IDs in order, with progress and Stop, up to the limit; where it stopped is
// an offset into the IDs. Candidates of the index are few enough, as a rule, to be judged on
// this thread sooner than threads and their connections are started.
SearchResult WalkIds(const SearchPlan& plan, store::MessageStore& store,
                     std::span<const int32_t> ids, int32_t total, bool candidates,
                     const std::function<bool(const SearchProgress&)>& progress) {
    std::vector<int64_t> costs;
    bool threadsPay = true;
    if (candidates) {
        costs = CandidateCosts(store, ids);
        int64_t cost = 0;
        for (size_t i = 0; i < ids.size(); ++i)
            cost += std::max(costs.empty() ? 0 : costs[i], JudgingPool::kMessageCost);
        threadsPay = cost > static_cast<int64_t>(kCandidatesForThreads) * JudgingPool::kMessageCost;
    }
    Verdicts verdicts(plan, store, ids, threadsPay, costs);
    SearchResult result;
    int32_t found = 0;
    const auto count = static_cast<int32_t>(ids.size());
    for (int32_t processed = 0; processed < count; ++processed) {
        const auto index = static_cast<size_t>(processed);
        if (processed % kProgressEvery == 0 && progress && progress({processed, found, total})) {
            result.stoppedAt = index;
            break;
        }
        const int32_t id = ids[index];
        if (!verdicts.Of(index, id)) continue;
        result.added.Add(id);
        ++found;
        if (plan.request.Extended && plan.request.Limit > 0 && found >= plan.request.Limit) {
            result.stoppedAt = index;
            break;
        }
    }
    return result;
}

// The walk over the plan's IDs, or over those at the given offsets of them; where a run that
// stopped early stopped is an offset into the plan's IDs.
SearchResult Walk(const SearchPlan& plan, store::MessageStore& store,
                  const std::vector<size_t>* offsets,
                  const std::function<bool(const SearchProgress&)>& progress) {
    if (!offsets) return WalkIds(plan, store, plan.ids, plan.total, false, progress);
    std::vector<int32_t> candidates;
    candidates.reserve(offsets->size());
    for (const size_t offset : *offsets) candidates.push_back(plan.ids[offset]);
    SearchResult result =
        WalkIds(plan, store, candidates, static_cast<int32_t>(candidates.size()), true, progress);
    if (result.stoppedAt) result.stoppedAt = (*offsets)[*result.stoppedAt];
    return result;
}

// Parses the request into the state's tokens and tries its words; the outcome to tell when it
// cannot run.
std::optional<SearchOutcome> ParseRequest(SearchState& state, const SearchRequest& request,
                                          TextEncoding encoding) {
    std::string expression = request.Expression;
    state.tokens.clear();
    ReplaceKeywords(expression);
    bool syntaxError = false;
    ParseExpression(expression, state.tokens, syntaxError);
    if (syntaxError) return SearchOutcome{SearchStatus::BadExpression, 0};
    return LoadWords(state, request, encoding);
}

// What a run in ID order visits: the IDs after `after` of the found set (within) or of the
// table, as the index leaves them when it narrows enough, all of them otherwise.
struct IdRun {
    std::vector<int32_t> ids;
    bool candidates = false;
};

IdRun IdsToVisit(const SearchPlan& plan, store::MessageStore& store,
                 const std::vector<int32_t>* within, int32_t after) {
    IdRun run;
    if (within) {
        const auto from = std::upper_bound(within->begin(), within->end(), after);
        // A selection may name messages the file does not hold, which no judge may see: a
        // missing row reads as empty fields, which conditions alone may accept.
        const std::vector<int32_t> present = store.PresentIds(std::span(from, within->end()));
        const std::optional<std::vector<int32_t>> candidates =
            CandidateIds(plan.tokens, plan.request, store, present.size(), plan.indexUse);
        if (candidates) {
            std::set_intersection(present.begin(), present.end(), candidates->begin(),
                                  candidates->end(), std::back_inserter(run.ids));
            if (SelectiveEnough(run.ids.size(), present.size(), plan.indexUse)) {
                run.candidates = true;
                return run;
            }
        }
        run.ids = present;
        return run;
    }
    const auto highest = static_cast<size_t>(std::max<int64_t>(
        0, store.Db().QueryInt("SELECT coalesce(max(ID), 0) FROM messages") - after));
    // The index's lists hold messages of the file; the IDs it adds after the last one indexed
    // may name none. Such a row reads as empty, and the index narrows only requests that an
    // empty message cannot answer (a word, or a condition on the subject's words).
    if (std::optional<std::vector<int32_t>> candidates =
            CandidateIds(plan.tokens, plan.request, store, highest, plan.indexUse)) {
        std::erase_if(*candidates, [after](int32_t id) { return id <= after; });
        if (SelectiveEnough(candidates->size(), highest, plan.indexUse)) {
            run.ids = std::move(*candidates);
            run.candidates = true;
            return run;
        }
    }
    run.ids = store.ListIds(store::SortOrder::ById);
    std::erase_if(run.ids, [after](int32_t id) { return id <= after; });
    return run;
}

}  // namespace

int32_t SearchProgress::Percent() const {
    if (total <= 0) return 0;
    const int64_t percent = int64_t{processed} * 100 / total;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

namespace {

// The plan of a search whose words are loaded into the state: where it starts and what it visits.
SearchPlan PlanOfLoadedSearch(SearchState& state, const SearchRequest& request,
                              store::MessageCursor& cursor, const SearchHooks& hooks) {
    SearchPlan plan{request, state.tokens, state.indexUse, {}, 0, 0};
    plan.total = PositionForMethod(state, request.Method, cursor, hooks);
    if (!cursor.AtEnd()) {
        plan.start = cursor.Position();
        const std::span<const int32_t> rest = cursor.ListedIds().subspan(cursor.Position());
        plan.ids.assign(rest.begin(), rest.end());
    }
    return plan;
}

}  // namespace

std::variant<SearchPlan, SearchOutcome> PrepareSearch(SearchState& state,
                                                      const SearchRequest& request,
                                                      store::MessageCursor& cursor,
                                                      const SearchHooks& hooks) {
    if (const std::optional<SearchOutcome> refused = ParseRequest(state, request, cursor.Texts()))
        return *refused;
    return PlanOfLoadedSearch(state, request, cursor, hooks);
}

std::variant<SearchPlan, SearchOutcome> PrepareSearch(SearchState& state,
                                                      const SearchRequest& request,
                                                      TokenList tokens,
                                                      store::MessageCursor& cursor,
                                                      const SearchHooks& hooks) {
    state.tokens = std::move(tokens);
    if (const std::optional<SearchOutcome> refused = LoadWords(state, request, cursor.Texts()))
        return *refused;
    return PlanOfLoadedSearch(state, request, cursor, hooks);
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

SearchOutcome SearchMessagesById(SearchState& state, const SearchRequest& request,
                                 store::MessageStore& store, const SearchHooks& hooks) {
    if (const std::optional<SearchOutcome> refused = ParseRequest(state, request, store.Texts()))
        return *refused;
    const SearchPlan plan{request, state.tokens, state.indexUse, {}, 0, 0};
    const bool within = request.Method == SearchMethod::WithinFound;
    // A continued run goes on after the last found message the file holds, the last one the
    // found view would list (none: from the start).
    int32_t after = 0;
    if (request.Method == SearchMethod::Continue) {
        const std::vector<int32_t> present = store.PresentIds(state.found.Ids());
        if (!present.empty()) after = present.back();
    }
    const std::vector<int32_t> found = state.found.Ids();
    const IdRun run = IdsToVisit(plan, store, within ? &found : nullptr, after);
    const auto total = static_cast<int32_t>(run.ids.size());
    const SearchResult result =
        WalkIds(plan, store, run.ids, total, run.candidates, hooks.progress);
    if (request.Method == SearchMethod::Continue) {
        state.found.Append(result.added);
    } else {
        state.found = result.added;
    }
    const int32_t count = result.added.Count();
    if (count > 0) state.found.Sort();
    return {SearchStatus::Ran, count};
}

void ApplyFoundView(store::MessageCursor& cursor, const FoundSet& found, bool on) {
    cursor.SetFilter(on ? FoundIdFilter(found.Ids()) : std::function<bool(int32_t)>());
}

}  // namespace tolvaro::search
