#include "search/SearchRun.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "search/SelectionFile.h"
#include "util/Cp1250.h"

namespace tolvaro::search {

namespace {

constexpr int32_t kProgressEvery = 50;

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

struct Condition {
    std::string comparedText;
    ConditionMode mode;
};

// The form in which words and texts meet: upper-cased unless the case counts, then folded to
// base letters when diacritics do not count. One table does both, so the scan still reads
// every byte through a single lookup.
TWordMatcher::ByteMap ComparisonTable(bool caseSensitive, bool ignoreDiacritics) {
    TWordMatcher::ByteMap table{};
    for (int b = 0; b < 256; ++b) {
        auto byte = static_cast<unsigned char>(b);
        if (!caseSensitive) byte = cp1250::UpperByte(byte);
        if (ignoreDiacritics) byte = cp1250::FoldDiacriticsByte(byte);
        table[b] = byte;
    }
    return table;
}

std::string Mapped(std::string_view text, const TWordMatcher::ByteMap& table) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

// A word of the token list and the matcher state its bytes end in.
struct WordSlot {
    size_t token;
    TWordMatcher::State end;
};

// Preparation steps 4 to 6: the find-in-text words, then the matcher. Throws MatcherLimitError.
std::vector<WordSlot> LoadWords(SearchState& state, const TWordMatcher::ByteMap& table) {
    state.matcher.Reset();
    state.findWords.clear();
    for (const std::string& token : state.tokens) {
        if (!IsOperatorToken(token)) state.findWords.push_back(token);
    }
    auto form = [&table](const std::string& word) { return Mapped(word, table); };
    std::vector<WordSlot> slots;
    for (size_t i = 0; i < state.tokens.size(); ++i) {
        if (!IsOperatorToken(state.tokens[i])) {
            slots.push_back({i, state.matcher.AddWord(form(state.tokens[i]))});
        }
    }
    for (const WordSlot& slot : slots)
        state.matcher.AddFailureLinks(form(state.tokens[slot.token]));
    return slots;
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

// One run over the records from the cursor's place to the end of its view.
class Run {
  public:
    Run(SearchState& state, const TSearchRequest& request, std::vector<WordSlot> slots,
        store::MessageStore& store)
        : state_(state),
          request_(request),
          slots_(std::move(slots)),
          texts_(store),
          caseTable_(ComparisonTable(request.CaseSensitive, request.IgnoreDiacritics)),
          conditionTable_(ComparisonTable(false, request.IgnoreDiacritics)),
          working_(state.tokens) {
        if (request.Extended) {
            conditions_ = {{Mapped(request.SubjectText, conditionTable_), request.SubjectMode},
                           {Mapped(request.AuthorText, conditionTable_), request.AuthorMode},
                           {Mapped(request.DateText, conditionTable_), request.DateMode}};
        }
    }

    int32_t Over(store::TableCursor& cursor, int32_t total, const SearchHooks& hooks) {
        ClearIDs(state_.added);
        int32_t processed = 0;
        int32_t found = 0;
        for (; !cursor.Eof(); cursor.Next()) {
            if (processed % kProgressEvery == 0 && hooks.progress &&
                hooks.progress({processed, found, total})) {
                break;
            }
            ++processed;
            const int32_t id = cursor.CurrentId();
            texts_.Read(id);
            if (!Accepts()) continue;
            AddNewID(state_.added, id);
            ++found;
            if (request_.Extended && request_.Limit > 0 && found >= request_.Limit) break;
        }
        return found;
    }

  private:
    bool Accepts() {
        state_.matcher.ClearFound();
        if (!slots_.empty()) {
            if (request_.SubjectToo) state_.matcher.ScanText(texts_.Subject(), caseTable_);
            state_.matcher.ScanText(texts_.Mail(), caseTable_);
        }
        for (const WordSlot& slot : slots_) {
            working_[slot.token].assign(1, state_.matcher.IsFound(slot.end) ? '1' : '0');
        }
        if (!EvaluateTokens(working_, values_)) {
            // With no expression, the extended mode's conditions alone decide.
            if (!(request_.Extended && request_.Expression.empty())) return false;
        }
        if (!request_.Extended) return true;
        return Passes(conditions_[0], texts_.Subject()) && Passes(conditions_[1], texts_.Autor()) &&
               Passes(conditions_[2], texts_.Datum());
    }

    // Conditions compare upper-cased whatever the request's case setting.
    bool Passes(const Condition& condition, std::string_view field) {
        if (condition.comparedText.empty()) return true;
        comparedField_.assign(field);
        for (char& c : comparedField_)
            c = static_cast<char>(conditionTable_[static_cast<unsigned char>(c)]);
        const bool present = comparedField_.find(condition.comparedText) != std::string::npos;
        return condition.mode == ConditionMode::And ? present : !present;
    }

    SearchState& state_;
    const TSearchRequest& request_;
    const std::vector<WordSlot> slots_;
    store::MessageFieldReader texts_;
    // Upper-cases (and folds) the texts as the matcher reads them, so that no text is copied.
    const TWordMatcher::ByteMap caseTable_;
    const TWordMatcher::ByteMap conditionTable_;
    // The token list once more, its words overwritten with "1" or "0" for every message.
    TokenList working_;
    std::vector<uint8_t> values_;
    std::vector<Condition> conditions_;
    std::string comparedField_;
};

}  // namespace

int32_t SearchProgress::Percent() const {
    if (total <= 0) return 0;
    const int64_t percent = int64_t{processed} * 100 / total;
    return static_cast<int32_t>(std::clamp<int64_t>(percent, 0, 100));
}

SearchOutcome SearchMessages(SearchState& state, const TSearchRequest& request,
                             store::MessageStore& store, store::TableCursor& cursor,
                             const SearchHooks& hooks) {
    std::string expression = request.Expression;
    state.tokens.clear();
    ReplaceKeywords(expression);
    bool syntaxError = false;
    ParseExpression(expression, state.tokens, syntaxError);
    if (syntaxError) return {SearchStatus::BadExpression, 0, Czech("Špatně zapsaný výraz!")};

    std::vector<WordSlot> slots;
    try {
        slots = LoadWords(state, ComparisonTable(request.CaseSensitive, request.IgnoreDiacritics));
    } catch (const MatcherLimitError& error) {
        return {SearchStatus::WordsDoNotFit, 0, LimitMessage(error)};
    }

    const int32_t total = PositionForMethod(state, request.Method, store, cursor, hooks);
    const int32_t found = Run(state, request, std::move(slots), store).Over(cursor, total, hooks);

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
