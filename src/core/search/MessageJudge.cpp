/*
 * Splits the judging of a search into work done once per request and work done per message.
 * Construction folds the words and conditions and loads the words into the matcher; each call of
 * Accepts then scans the fields, writes the findings into the working token list, evaluates it and
 * checks the conditions. The matcher's findings, that list and the buffers are overwritten for
 * every message, so one judge serves one thread at a time.
 */
#include "core/search/MessageJudge.h"

namespace tolvaro::search {

TextComparison WordComparison(const SearchRequest& request, TextEncoding encoding) {
    return TextComparison(encoding, request.CaseSensitive, request.IgnoreDiacritics);
}

TextComparison ConditionComparison(const SearchRequest& request, TextEncoding encoding) {
    return TextComparison(encoding, false, request.IgnoreDiacritics);
}

std::vector<WordSlot> LoadMatcher(WordMatcher& matcher, const TokenList& tokens,
                                  const TextComparison& comparison) {
    matcher.Reset();
    std::vector<WordSlot> slots;
    std::vector<std::string> words;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (IsOperatorToken(tokens[i])) continue;
        words.push_back(comparison.Of(tokens[i]));
        // The index counts operators too: the tokens "&", "a", "b" give slots for tokens 1 and 2.
        slots.push_back({i, matcher.AddWord(words.back())});
    }
    // A failure link may lead into a word added later ("abc" into "bc"), so the links wait until
    // every word is in.
    for (const std::string& word : words) matcher.AddFailureLinks(word);
    return slots;
}

// Filling slots_ uses words_ and matcher_, so both must stay declared before it.
MessageJudge::MessageJudge(const SearchRequest& request, const TokenList& tokens,
                           store::MessageStore& store)
    : request_(request),
      words_(WordComparison(request, store.Texts())),
      conditionForm_(ConditionComparison(request, store.Texts())),
      matcher_(store.Texts()),
      slots_(LoadMatcher(matcher_, tokens, words_)),
      texts_(store),
      working_(tokens) {
    words_.Prepare(matcher_);
    if (request.Extended) {
        conditions_ = {{conditionForm_.Of(request.SubjectText), request.SubjectMode},
                       {conditionForm_.Of(request.AuthorText), request.AuthorMode},
                       {conditionForm_.Of(request.DateText), request.DateMode}};
    }
}

bool MessageJudge::Accepts(int32_t id) {
    texts_.Read(id);
    // Without this, words found in the previous message would count for this one.
    matcher_.ClearFound();
    if (!slots_.empty()) {
        if (request_.SubjectToo) words_.Scan(matcher_, texts_.Subject(), comparedText_);
        if (request_.AuthorToo) words_.Scan(matcher_, texts_.Author(), comparedText_);
        words_.Scan(matcher_, texts_.Mail(), comparedText_);
    }
    // Operators have no slot and keep their text from message to message.
    for (const WordSlot& slot : slots_) {
        working_[slot.token].assign(1, matcher_.IsFound(slot.end) ? '1' : '0');
    }
    if (!EvaluateTokens(working_, values_)) {
        // With no expression, the extended mode's conditions alone decide.
        if (!(request_.Extended && request_.Expression.empty())) return false;
    }
    if (!request_.Extended) return true;
    return Passes(conditions_[0], texts_.Subject()) && Passes(conditions_[1], texts_.Author()) &&
           Passes(conditions_[2], texts_.Date());
}

// Conditions compare upper-cased whatever the request's case setting.
bool MessageJudge::Passes(const Condition& condition, std::string_view field) {
    // An empty text is found in every field, so without this an unused Not condition would reject
    // every message.
    if (condition.comparedText.empty()) return true;
    const bool present = conditionForm_.Into(comparedField_, field).find(condition.comparedText) !=
                         std::string_view::npos;
    return condition.mode == ConditionMode::And ? present : !present;
}

}  // namespace tolvaro::search
