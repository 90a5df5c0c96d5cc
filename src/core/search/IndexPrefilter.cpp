#include "core/search/IndexPrefilter.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "core/search/MessageJudge.h"

namespace tolvaro::search {

namespace {

using Kind = IndexNarrowing::Kind;

// Under WhenSelective the index is used while its candidates are at most this share (1/n) of
// the messages: judging a candidate means a seek in the table, reading the next message in
// order does not.
constexpr size_t kSelectiveShareDivisor = 5;
constexpr size_t kMostTokensNarrowed = 4096;

IndexNarrowing Everything() {
    return {Kind::Everything, std::nullopt};
}
IndexNarrowing Nothing() {
    return {Kind::Nothing, std::nullopt};
}
IndexNarrowing Query(store::IndexQuery query) {
    return {Kind::Query, std::move(query)};
}

IndexNarrowing OfWord(std::string_view word, TextEncoding encoding) {
    std::optional<store::IndexQuery> query = store::IndexQuery::Word(word, encoding);
    return query ? Query(std::move(*query)) : Everything();
}

IndexNarrowing And(const IndexNarrowing& a, const IndexNarrowing& b) {
    if (a.kind == Kind::Nothing || b.kind == Kind::Nothing) return Nothing();
    if (a.kind == Kind::Everything) return b;
    if (b.kind == Kind::Everything) return a;
    return Query(store::IndexQuery::And(*a.query, *b.query));
}

IndexNarrowing Or(const IndexNarrowing& a, const IndexNarrowing& b) {
    if (a.kind == Kind::Nothing) return b;
    if (b.kind == Kind::Nothing) return a;
    if (a.kind == Kind::Everything || b.kind == Kind::Everything) return Everything();
    return Query(store::IndexQuery::Or(*a.query, *b.query));
}

// The evaluation's walk (EvaluateTokens) over sets of messages instead of truth values: a
// message outside a word's set cannot hold the word, so it is outside the expression's set
// unless a negation is involved, which therefore stands for every message.
IndexNarrowing OfTokens(const TokenList& tokens, TextEncoding encoding) {
    std::vector<IndexNarrowing> values;
    auto pop = [&values] {
        if (values.empty()) return Nothing();
        IndexNarrowing value = std::move(values.back());
        values.pop_back();
        return value;
    };
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        if (*token == "!") {
            pop();
            values.push_back(Everything());
        } else if (*token == "&" || *token == "|") {
            const IndexNarrowing a = pop();
            const IndexNarrowing b = pop();
            values.push_back(*token == "&" ? And(a, b) : Or(a, b));
        } else {
            values.push_back(OfWord(*token, encoding));
        }
    }
    return values.empty() ? Nothing() : values.back();
}

std::vector<uint32_t> PositionsOf(std::span<const int32_t> ids,
                                  const std::vector<int32_t>& candidates) {
    const int32_t highest =
        candidates.empty() ? 0 : *std::max_element(candidates.begin(), candidates.end());
    std::vector<bool> isCandidate(static_cast<size_t>(std::max(highest, 0)) + 1);
    for (const int32_t id : candidates) {
        if (id >= 0) isCandidate[static_cast<size_t>(id)] = true;
    }
    std::vector<uint32_t> positions;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int32_t id = ids[i];
        if (id >= 0 && id <= highest && isCandidate[static_cast<size_t>(id)])
            positions.push_back(static_cast<uint32_t>(i));
    }
    return positions;
}

// The messages whose author holds one of the words, ascending: the index has no trigrams of the
// authors, so a request that scans them adds these to the index's candidates. A message none of
// whose words is in its author answers as if the author were not scanned, so the union stays a
// superset of what the run finds, whatever the expression. Throws EngineError.
std::vector<int32_t> AuthorsHoldingAWord(const TokenList& tokens, const SearchRequest& request,
                                         store::MessageStore& store) {
    const TextComparison comparison = WordComparison(request, store.Texts());
    WordMatcher matcher(store.Texts());
    const std::vector<WordSlot> slots = LoadMatcher(matcher, tokens, comparison);
    comparison.Prepare(matcher);
    std::vector<int32_t> ids;
    if (slots.empty()) return ids;
    FoldBuffers buffers;
    store::Statement authors(store.Db(), "SELECT ID, AUTOR FROM messages ORDER BY ID");
    while (authors.Step()) {
        matcher.ClearFound();
        comparison.Scan(matcher, authors.ColumnView(1), buffers);
        const bool holds =
            std::any_of(slots.begin(), slots.end(),
                        [&matcher](const WordSlot& slot) { return matcher.IsFound(slot.end); });
        if (holds) ids.push_back(authors.ColumnInt(0));
    }
    return ids;
}

std::vector<int32_t> United(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> both;
    both.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    return both;
}

}  // namespace

IndexNarrowing NarrowingOf(const TokenList& tokens, const SearchRequest& request,
                           TextEncoding encoding) {
    // The index's query is a tree as deep as the expression's nesting, built and read by
    // recursion: an expression of more tokens than anyone writes is read without it, so that no
    // input can exhaust the stack.
    const bool tooLong = tokens.size() > kMostTokensNarrowed;
    IndexNarrowing narrowing = (request.Extended && request.Expression.empty()) || tooLong
                                   ? Everything()
                                   : OfTokens(tokens, encoding);
    if (request.Extended && request.SubjectMode == ConditionMode::And)
        narrowing = And(narrowing, OfWord(request.SubjectText, encoding));
    return narrowing;
}

std::optional<std::vector<int32_t>> CandidateIds(const TokenList& tokens,
                                                 const SearchRequest& request,
                                                 store::MessageStore& store, size_t visited,
                                                 IndexUse use) {
    if (use == IndexUse::Never || visited == 0) return std::nullopt;
    const IndexNarrowing narrowing = NarrowingOf(tokens, request, store.Texts());
    if (narrowing.kind == Kind::Everything) return std::nullopt;
    // Whatever goes wrong with the index (a query nested deeper than the engine takes, a damaged
    // index) leaves the run to read every message, which decides alone anyway.
    try {
        store::Connection& db = store.Db();
        if (!store::SubstringIndexComplete(db)) return std::nullopt;
        if (narrowing.kind == Kind::Nothing && !request.AuthorToo) return std::vector<int32_t>();
        size_t maxCandidates = std::numeric_limits<size_t>::max();
        if (use == IndexUse::WhenSelective) {
            const int64_t highestId =
                std::max<int64_t>(0, db.QueryInt("SELECT max(ID) FROM messages"));
            maxCandidates =
                std::max(static_cast<size_t>(highestId), visited) / kSelectiveShareDivisor;
        }
        std::optional<std::vector<int32_t>> candidates =
            narrowing.kind == Kind::Nothing
                ? std::vector<int32_t>()
                : store::IndexCandidates(db, *narrowing.query, maxCandidates);
        if (!candidates) return std::nullopt;
        // The index holds no authors: the messages whose author holds a word join them.
        if (request.AuthorToo)
            candidates = United(*candidates, AuthorsHoldingAWord(tokens, request, store));
        return candidates;
    } catch (const store::EngineError&) {
        return std::nullopt;
    }
}

std::optional<std::vector<uint32_t>> CandidatePositions(const TokenList& tokens,
                                                        const SearchRequest& request,
                                                        store::MessageStore& store,
                                                        std::span<const int32_t> ids,
                                                        IndexUse use) {
    const std::optional<std::vector<int32_t>> candidates =
        CandidateIds(tokens, request, store, ids.size(), use);
    if (!candidates) return std::nullopt;
    std::vector<uint32_t> positions = PositionsOf(ids, *candidates);
    if (!SelectiveEnough(positions.size(), ids.size(), use)) return std::nullopt;
    return positions;
}

bool SelectiveEnough(size_t candidates, size_t visited, IndexUse use) {
    return use != IndexUse::WhenSelective || candidates <= visited / kSelectiveShareDivisor;
}

}  // namespace tolvaro::search
