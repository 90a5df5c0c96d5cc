#include "core/search/WordMatcher.h"

#include <algorithm>

namespace tolvaro::search {

WordMatcher::WordMatcher(TextEncoding encoding)
    : encoding_(encoding),
      maxState_(static_cast<State>(encoding == TextEncoding::Utf8 ? kMaxState : kMaxCharacters)),
      transitions_(std::make_unique<Table>(static_cast<size_t>(maxState_) + 1)) {
    Reset();
}

bool WordMatcher::BeginsCharacter(unsigned char byte) const {
    return encoding_ == TextEncoding::Cp1250 || (byte & 0xC0) != 0x80;
}

void WordMatcher::RefuseLongWord(std::string_view word) const {
    size_t characters = 0;
    for (const char c : word) characters += BeginsCharacter(static_cast<unsigned char>(c)) ? 1 : 0;
    if (characters > kMaxWordCharacters) {
        throw MatcherLimitError(MatcherLimitError::Reason::WordTooLong,
                                "a search word is longer than 255 characters");
    }
}

void WordMatcher::Reset() {
    for (auto& row : *transitions_) row.fill(kNone);
    failure_.fill(kNone);
    marks_.fill(kNoWord);
    last_ = 0;
    failure_[0] = 0;
    (*transitions_)[0].fill(0);
    parent_.fill(0);
    edgeByte_.fill(0);
    complete_ = false;
    nearestEnd_.fill(0);
    nextEnd_.fill(0);
    watch_.fill(0);
    hasEnd_.fill(0);
    unseen_ = 0;
    longest_ = 0;
    characters_ = 0;
}

WordMatcher::State WordMatcher::Child(State state, unsigned char byte) const {
    const State next = (*transitions_)[state][byte];
    // The root's self-loops (entries 0) are no edges either.
    return next > 0 && parent_[next] == state && edgeByte_[next] == byte ? next : kNone;
}

void WordMatcher::SetMark(State state, Mark mark) {
    if (marks_[state] == kWordEnd) --unseen_;
    if (mark == kWordEnd) ++unseen_;
    marks_[state] = mark;
}

WordMatcher::State WordMatcher::AddWord(std::string_view word) {
    RefuseLongWord(word);
    if (complete_) Uncomplete();
    auto& table = *transitions_;
    State state = 0;
    size_t i = 0;
    for (; i < word.size(); ++i) {
        const State next = Child(state, static_cast<unsigned char>(word[i]));
        if (next == kNone) break;
        state = next;
    }
    for (; i < word.size(); ++i) {
        const auto byte = static_cast<unsigned char>(word[i]);
        if (BeginsCharacter(byte)) ++characters_;
        // Bytes that begin no character (not UTF-8) still take states: the table is the bound.
        if (characters_ > kMaxCharacters || last_ >= maxState_) {
            throw MatcherLimitError(MatcherLimitError::Reason::TooManyStates,
                                    "the search words have more than 200 characters");
        }
        ++last_;
        table[state][byte] = last_;
        parent_[last_] = state;
        edgeByte_[last_] = byte;
        state = last_;
    }
    SetMark(state, kWordEnd);
    longest_ = std::max(longest_, word.size());
    return state;
}

WordMatcher::State WordMatcher::LongestSuffixState(std::string_view word, size_t length) const {
    for (size_t start = 1; start < length; ++start) {
        State state = 0;
        size_t i = start;
        for (; i < length; ++i) {
            const State next = Child(state, static_cast<unsigned char>(word[i]));
            if (next == kNone) break;
            state = next;
        }
        if (i == length) return state;
    }
    return 0;
}

void WordMatcher::AddFailureLinks(std::string_view word) {
    RefuseLongWord(word);
    if (complete_) Uncomplete();
    State state = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        state = Child(state, static_cast<unsigned char>(word[i]));
        // A word that was never added has no path to link; its first missing byte ends the walk.
        if (state == kNone) return;
        failure_[state] = LongestSuffixState(word, i + 1);
    }
}

void WordMatcher::Complete() {
    // Breadth first from the root: a failure state is shallower than its state, so its row is
    // complete and its word ends are indexed by the time the state is reached.
    auto& table = *transitions_;
    std::array<State, kStates> queue;
    size_t queued = 0;
    for (int b = 0; b < 256; ++b) {
        if (Child(0, static_cast<unsigned char>(b)) != kNone) queue[queued++] = table[0][b];
    }
    for (size_t next = 0; next < queued; ++next) {
        const State s = queue[next];
        const State f = FailureOf(s);
        nearestEnd_[s] = marks_[s] != kNoWord ? s : nearestEnd_[f];
        nextEnd_[s] = nearestEnd_[f];
        hasEnd_[s] = nearestEnd_[s] != 0;
        watch_[s] = marks_[s] == kWordEnd || watch_[f];
        for (int b = 0; b < 256; ++b) {
            if (Child(s, static_cast<unsigned char>(b)) != kNone) {
                queue[queued++] = table[s][b];
            } else {
                table[s][b] = table[f][b];
            }
        }
    }
    complete_ = true;
    mappedCurrent_ = false;
}

void WordMatcher::Uncomplete() {
    auto& table = *transitions_;
    for (State s = 0; s <= last_; ++s) {
        for (int b = 0; b < 256; ++b) {
            if (Child(s, static_cast<unsigned char>(b)) == kNone) table[s][b] = s == 0 ? 0 : kNone;
        }
    }
    complete_ = false;
}

WordMatcher::State WordMatcher::Step(State state, unsigned char byte) const {
    const auto& table = *transitions_;
    while (table[state][byte] == kNone) state = FailureOf(state);
    return table[state][byte];
}

void WordMatcher::MarkEndsFrom(State state) {
    for (State end = nearestEnd_[state]; end != 0; end = nextEnd_[end]) {
        if (marks_[end] == kWordEnd) {
            marks_[end] = kSeen;
            --unseen_;
        }
    }
    watch_[state] = 0;
}

void WordMatcher::MarkFound(State state) {
    if (!complete_) Complete();
    MarkEndsFrom(state);
}

void WordMatcher::Scan(std::string_view text, const Table& rows) {
    if (unseen_ == 0) return;
    const Row* const table = rows.data();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    // Walks the bytes [from, to) from the state; false once every word has been seen.
    auto walk = [&](State state, const unsigned char* from, const unsigned char* to) {
        while (from != to) {
            state = table[state][*from++];
            if (watch_[state] != 0) {
                MarkEndsFrom(state);
                if (unseen_ == 0) return false;
            }
        }
        return true;
    };
    // A step waits for the one before it, so one walk through the text leaves the processor
    // idle most of the time. Six walks over six parts, stepped in turn, keep it busy: 1.4 times
    // the bytes a second of four walks; eight no longer fit the processor's registers and are
    // slower than six. Each part after the first is entered from the root longest-1 bytes early,
    // so a word that straddles a boundary is still seen whole; seeing a word twice changes
    // nothing.
    const size_t overlap = longest_ > 0 ? longest_ - 1 : 0;
    const size_t part = size / 6;
    if (part < 4 * overlap + 16) {
        walk(0, bytes, bytes + size);
        return;
    }
    const unsigned char* a = bytes;
    const unsigned char* b = bytes + part - overlap;
    const unsigned char* c = bytes + 2 * part - overlap;
    const unsigned char* d = bytes + 3 * part - overlap;
    const unsigned char* e = bytes + 4 * part - overlap;
    const unsigned char* f = bytes + 5 * part - overlap;
    State sa = 0, sb = 0, sc = 0, sd = 0, se = 0, sf = 0;
    for (const unsigned char* const stop = bytes + part; a != stop;) {
        sa = table[sa][*a++];
        sb = table[sb][*b++];
        sc = table[sc][*c++];
        sd = table[sd][*d++];
        se = table[se][*e++];
        sf = table[sf][*f++];
        if ((watch_[sa] | watch_[sb] | watch_[sc] | watch_[sd] | watch_[se] | watch_[sf]) != 0) {
            MarkEndsFrom(sa);
            MarkEndsFrom(sb);
            MarkEndsFrom(sc);
            MarkEndsFrom(sd);
            MarkEndsFrom(se);
            MarkEndsFrom(sf);
            if (unseen_ == 0) return;
        }
    }
    walk(sb, b, bytes + 2 * part) && walk(sc, c, bytes + 3 * part) &&
        walk(sd, d, bytes + 4 * part) && walk(se, e, bytes + 5 * part) && walk(sf, f, bytes + size);
}

void WordMatcher::ScanText(std::string_view text) {
    if (!complete_) Complete();
    Scan(text, *transitions_);
}

void WordMatcher::ScanText(std::string_view text, const ByteMap& map) {
    if (!complete_) Complete();
    Scan(text, TableThrough(map));
}

const WordMatcher::Table& WordMatcher::TableThrough(const ByteMap& map) {
    if (mappedCurrent_ && mappedBy_ == map) return *mapped_;
    if (!mapped_) mapped_ = std::make_unique<Table>(transitions_->size());
    const Table& table = *transitions_;
    for (State s = 0; s <= last_; ++s) {
        for (int b = 0; b < 256; ++b) (*mapped_)[s][b] = table[s][map[b]];
    }
    mappedBy_ = map;
    mappedCurrent_ = true;
    return *mapped_;
}

void WordMatcher::ClearFound() {
    unseen_ = 0;
    for (State s = 1; s <= last_; ++s) {
        if (marks_[s] == kSeen) marks_[s] = kWordEnd;
        if (marks_[s] == kWordEnd) ++unseen_;
    }
    // Without the completed tables the next scan completes them, watching afresh.
    if (complete_) watch_ = hasEnd_;
}

}  // namespace tolvaro::search
