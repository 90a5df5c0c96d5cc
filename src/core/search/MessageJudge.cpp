/*
 * Judges messages one at a time against a request that is prepared once. The constructor builds
 * the byte tables, loads the words into the matcher and maps the condition texts. For each
 * message, Accepts scans the fields, turns the matcher's findings into operands of the expression,
 * evaluates it and then applies the extended conditions. The matcher's findings, the working
 * tokens and the comparison buffer are reused between messages, so one judge cannot serve two
 * threads at once.
 */
#include "core/search/MessageJudge.h"

#include "core/util/Cp1250.h"

namespace tolvaro::search {

namespace {

std::string Mapped(std::string_view text, const WordMatcher::ByteMap& table) {
    std::string out(text);
    // The cast to unsigned keeps bytes from 128 up from becoming negative indexes where char is
    // signed.
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace

WordMatcher::ByteMap ComparisonTable(bool caseSensitive, bool ignoreDiacritics) {
    WordMatcher::ByteMap table{};
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        if (!caseSensitive) byte = cp1250::UpperByte(byte);
        if (ignoreDiacritics) byte = cp1250::FoldDiacriticsByte(byte);
        table[b] = byte;
    }
    return table;
}

std::vector<WordSlot> LoadMatcher(WordMatcher& matcher, const TokenList& tokens,
                                  const WordMatcher::ByteMap& table) {
    matcher.Reset();
    std::vector<WordSlot> slots;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!IsOperatorToken(tokens[i]))
            slots.push_back({i, matcher.AddWord(Mapped(tokens[i], table))});
    }
    for (const WordSlot& slot : slots) matcher.AddFailureLinks(Mapped(tokens[slot.token], table));
    return slots;
}

// slots_ is filled through matcher_ and caseTable_, so both must stay declared before it.
MessageJudge::MessageJudge(const SearchRequest& request, const TokenList& tokens,
                           store::MessageStore& store)
    : request_(request),
      caseTable_(ComparisonTable(request.CaseSensitive, request.IgnoreDiacritics)),
      conditionTable_(ComparisonTable(false, request.IgnoreDiacritics)),
      slots_(LoadMatcher(matcher_, tokens, caseTable_)),
      texts_(store),
      working_(tokens) {
    if (request.Extended) {
        // Accepts picks these by position: subject 0, author 1, date 2.
        conditions_ = {{Mapped(request.SubjectText, conditionTable_), request.SubjectMode},
                       {Mapped(request.AuthorText, conditionTable_), request.AuthorMode},
                       {Mapped(request.DateText, conditionTable_), request.DateMode}};
    }
}

bool MessageJudge::Accepts(int32_t id) {
    texts_.Read(id);
    matcher_.ClearFound();
    if (!slots_.empty()) {
        if (request_.SubjectToo) matcher_.ScanText(texts_.Subject(), caseTable_);
        matcher_.ScanText(texts_.Mail(), caseTable_);
    }
    for (const WordSlot& slot : slots_) {
        // Only word positions are overwritten here, so the operators stay in place for the next
        // message.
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
    // An empty text must pass here: find would report it present in every field, and Not would
    // then reject every message.
    if (condition.comparedText.empty()) return true;
    comparedField_.assign(field);
    for (char& c : comparedField_)
        c = static_cast<char>(conditionTable_[static_cast<unsigned char>(c)]);
    const bool present = comparedField_.find(condition.comparedText) != std::string::npos;
    return condition.mode == ConditionMode::And ? present : !present;
}

}  // namespace tolvaro::search
