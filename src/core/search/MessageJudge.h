// Whether one message answers a search: its subject (and author) and text scanned once by the
// matcher, the words' findings put into the expression, and in the extended mode the conditions
// on subject, author and date. A judge reads the messages through a field reader of its own and
// builds a matcher of its own, so judges on connections of their own may work side by side, one a
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/Expression.h"
#include "core/search/SearchRequest.h"
#include "core/search/TextComparison.h"
#include "core/search/WordMatcher.h"
#include "core/store/MessageStore.h"

namespace tolvaro::search {

// How the request compares the words with the texts, and the conditions of the extended mode
// with their fields (always without case), in the encoding of the database's texts.
TextComparison WordComparison(const SearchRequest& request, TextEncoding encoding);
TextComparison ConditionComparison(const SearchRequest& request, TextEncoding encoding);

// A word of the token list and the matcher state its bytes end in.
struct WordSlot {
    size_t token;
    WordMatcher::State end;
};

// Resets the matcher and loads the tokens' words into it in the compared form: every word, then
// every word's failure links. The matcher must be made for the comparison's encoding. Throws
// MatcherLimitError.
std::vector<WordSlot> LoadMatcher(WordMatcher& matcher, const TokenList& tokens,
                                  const TextComparison& comparison);

class MessageJudge {
  public:
    // The request and the tokens (parsed, keywords replaced) must outlive the judge, and so must
    // the store, which the judge reads. Throws MatcherLimitError and EngineError.
    MessageJudge(const SearchRequest& request, const TokenList& tokens, store::MessageStore& store);

    // Reads the message and judges it; a message that is not there is judged on empty fields.
    // Allocates nothing once the fields of the first messages fit. Throws EngineError.
    bool Accepts(int32_t id);

  private:
    struct Condition {
        std::string comparedText;
        ConditionMode mode;
    };
    bool Passes(const Condition& condition, std::string_view field);

    const SearchRequest& request_;
    const TextComparison words_;
    const TextComparison conditionForm_;
    WordMatcher matcher_;
    const std::vector<WordSlot> slots_;
    store::MessageFieldReader texts_;
    // The token list once more, its words overwritten with "1" or "0" for every message.
    TokenList working_;
    std::vector<uint8_t> values_;
    std::vector<Condition> conditions_;
    // The texts in their compared form, when it must be written out (UTF-8, the conditions'
    // fields), kept from message to message.
    FoldBuffers comparedText_;
    std::string comparedField_;
};

}  // namespace tolvaro::search
