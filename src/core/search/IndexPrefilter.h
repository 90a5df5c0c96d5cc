// The substring index as a search's prefilter: from a request's token list, the messages that
// may answer it, so that the run reads and judges only those. The verdicts stay the judge's:
// the candidates are a superset of what the run finds, never a decision.
//
// The token list is read as the evaluation reads it (prefix order, a missing operand false,
// tokens after the first complete expression ignored). A word stands for the messages holding
// all its folded trigrams; "&" intersects, "|" unites; a word shorter than three bytes and
// anything under "!" stand for every message. In the extended mode an AND condition on the
// subject narrows like a word, and an empty expression, which lets the conditions alone decide,
// stands for every message. A request that scans the authors too, which the index does not hold,
// adds the messages whose author holds one of its words.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/search/Expression.h"
#include "core/search/SearchRequest.h"
#include "core/store/MessageStore.h"
#include "core/store/SubstringIndex.h"

namespace tolvaro::search {

enum class IndexUse {
    Never,
    // When the database has the index and its candidates are a small share of the messages to
    // visit: beyond that, reading the candidates one by one costs about what reading them all in
    // order costs, and the run reads them all.
    WhenSelective,
    // Whenever the database has the index, however many candidates it gives (for tests).
    Always,
};

// What the index can tell about a request, without reading it.
struct IndexNarrowing {
    enum class Kind { Everything, Nothing, Query } kind = Kind::Everything;
    std::optional<store::IndexQuery> query;
};
// The words are in the encoding of the database's texts, and folded for its index.
IndexNarrowing NarrowingOf(const TokenList& tokens, const SearchRequest& request,
                           TextEncoding encoding = TextEncoding::Cp1250);

// Of the IDs the run would visit, in their order, the positions of those the index leaves;
// nothing when the run is to visit them all: no index or an incomplete one, a request it cannot
// narrow, too many
// candidates under WhenSelective, or an index the engine cannot read or query (the run then
// reads the messages and fails there if they cannot be read either).
std::optional<std::vector<uint32_t>> CandidatePositions(const TokenList& tokens,
                                                        const SearchRequest& request,
                                                        store::MessageStore& store,
                                                        std::span<const int32_t> ids, IndexUse use);

// The IDs the index leaves of a run that visits so many messages (the visited ones among them
// or not), ascending; nothing as for CandidatePositions, but for the share of the visited, which
// SelectiveEnough tells once the caller knows which of them it visits.
std::optional<std::vector<int32_t>> CandidateIds(const TokenList& tokens,
                                                 const SearchRequest& request,
                                                 store::MessageStore& store, size_t visited,
                                                 IndexUse use);
// Whether so many candidates among the visited messages are few enough for the use.
bool SelectiveEnough(size_t candidates, size_t visited, IndexUse use);

}  // namespace tolvaro::search
