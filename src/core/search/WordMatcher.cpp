#include "core/search/WordMatcher.h"

#include <algorithm>
#include <iterator>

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
    depth_.fill(0);
    complete_ = false;
    nearestEnd_.fill(0);
    nextEnd_.fill(0);
    std::fill(watch_.begin(), watch_.end(), 0);
    hasEnd_.fill(0);
    utf8Current_ = false;
    firstInner_ = kStates;
    sink_ = -1;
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
        depth_[last_] = static_cast<uint16_t>(depth_[state] + 1);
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
    utf8Current_ = false;
    firstInner_ = kStates;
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

void WordMatcher::Visit(State state) {
    if (state < firstInner_) {
        MarkEndsFrom(state);
    } else if (state == sink_) {
        sinkReached_ = true;
        unseen_ = 0;
    }
}

void WordMatcher::MarkFound(State state) {
    if (!complete_) Complete();
    MarkEndsFrom(state);
}

// On a function of its own the compiler keeps the six walks in registers; inlined into Scan, beside
// what Scan needs after them, it kept three of them in memory, which made the scan 6 to 8 %
// slower.
[[gnu::noinline]] bool WordMatcher::StepSix(const Row* table, const uint8_t* watch, size_t steps,
                                            SixWalks& walks) {
    const unsigned char *a = walks.at[0], *b = walks.at[1], *c = walks.at[2], *d = walks.at[3],
                        *e = walks.at[4], *f = walks.at[5];
    State sa = walks.state[0], sb = walks.state[1], sc = walks.state[2], sd = walks.state[3],
          se = walks.state[4], sf = walks.state[5];
    bool more = true;
    for (const unsigned char* const stop = a + steps; a != stop;) {
        sa = table[sa][*a++];
        sb = table[sb][*b++];
        sc = table[sc][*c++];
        sd = table[sd][*d++];
        se = table[se][*e++];
        sf = table[sf][*f++];
        if ((watch[sa] | watch[sb] | watch[sc] | watch[sd] | watch[se] | watch[sf]) != 0) {
            Visit(sa);
            Visit(sb);
            Visit(sc);
            Visit(sd);
            Visit(se);
            Visit(sf);
            if (unseen_ == 0) {
                more = false;
                break;
            }
        }
    }
    walks.at = {a, b, c, d, e, f};
    walks.state = {sa, sb, sc, sd, se, sf};
    return more;
}

void WordMatcher::Scan(std::string_view text, const Table& rows, const uint16_t* spans,
                       bool alignToCharacters) {
    if (unseen_ == 0) return;
    const Row* const table = rows.data();
    // Read through a local pointer: a store of a mark may alias any byte, and the vector's own
    // pointer would be loaded again at every step.
    const uint8_t* const watch = watch_.data();
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* const end = bytes + text.size();
    // Walks from the state from the byte on until the byte at the end, then on while the state
    // may stand for bytes before that end; false once every word has been seen.
    auto walk = [&](State state, const unsigned char* from, const unsigned char* to) {
        while (from != to) {
            state = table[state][*from++];
            if (watch[state] != 0) {
                Visit(state);
                if (unseen_ == 0) return false;
            }
        }
        while (from != end && spans[state] > static_cast<size_t>(from - to)) {
            state = table[state][*from++];
            if (watch[state] != 0) {
                Visit(state);
                if (unseen_ == 0) return false;
            }
        }
        return true;
    };
    // A step waits for the one before it, so one walk through the text leaves the processor
    // idle most of the time. Six walks over six parts, stepped in turn, keep it busy: 1.4 times
    // the bytes a second of four walks; eight no longer fit the processor's registers and are
    // slower than six. Short parts are still worth it: a walk across a boundary takes as many
    // bytes as a word at most, and most often none.
    constexpr size_t kParts = 6;
    const size_t part = text.size() / kParts;
    if (part < longest_ + 16) {
        walk(0, bytes, end);
        return;
    }
    // Each part begins at the root where the one before ends, at the start of a character (a
    // character has at most three bytes after its first; a byte beyond is one of its own), so
    // each is at most three bytes shorter than a sixth.
    auto start = [&](size_t k) {
        const unsigned char* p = bytes + k * part;
        for (int i = 0; alignToCharacters && i < 3 && (*p & 0xC0) == 0x80; ++i) ++p;
        return p;
    };
    SixWalks walks;
    for (size_t k = 0; k < kParts; ++k) walks.at[k] = start(k);
    if (!StepSix(table, watch, part - 3, walks)) return;
    // Each part to its end; the walk then goes on across the boundary, for a word that began
    // before it. A match's start only moves forward as a walk goes on, so once the bytes walked
    // beyond the boundary hold all that the state may stand for, the next part's own walk is in
    // that state too: there it stops.
    for (size_t k = 0; k + 1 < kParts; ++k) {
        if (!walk(walks.state[k], walks.at[k], start(k + 1))) return;
    }
    walk(walks.state[kParts - 1], walks.at[kParts - 1], end);
}

void WordMatcher::ScanText(std::string_view text) {
    if (!complete_) Complete();
    Scan(text, *transitions_, depth_.data(), false);
}

void WordMatcher::ScanText(std::string_view text, const ByteMap& map) {
    if (!complete_) Complete();
    Scan(text, TableThrough(map), depth_.data(), false);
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
    if (complete_) std::copy_n(hasEnd_.begin(), last_ + 1, watch_.begin());
}

namespace {

// The UTF-8 table's rows for each of the matcher's states: one for each lead byte of two bytes
// (0xC2 to 0xDF), one after the lead byte 0xE2, and one after 0xE2 and each second byte of
// kSecondBytes (U+2000 to U+213F but for the arrows' U+20C0 to U+20FF).
constexpr int kTwoByteLeads = 0xDF - 0xC2 + 1;
constexpr unsigned char kSecondBytes[] = {0x80, 0x81, 0x82, 0x84};
constexpr int kInnerRows = kTwoByteLeads + 1 + static_cast<int>(std::size(kSecondBytes));
// The table grows with the states, about 36 rows for each: up to this many it is made.
constexpr int kMostStatesForUtf8 = 128;

// Whether the text may hold a character that composition joins to the one before it: in the
// range of the UTF-8 table (and below U+0800) those begin at the combining marks of U+0300,
// whose lead byte is 0xCC; the lead byte 0xE2 begins none. Every byte is read, which the
// compiler does many at a time.
bool MayHoldComposingCharacter(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    unsigned char any = 0;
    for (size_t i = 0; i < text.size(); ++i)
        any |= static_cast<unsigned char>(bytes[i] >= 0xCC && bytes[i] != 0xE2);
    return any != 0;
}

bool IsContinuation(int byte) {
    return (byte & 0xC0) == 0x80;
}

// Whether the text ends inside a character its last lead byte begins: the fold reads that lead
// byte as U+FFFD, which the table, waiting for the character's end, never sees.
bool EndsInsideCharacter(std::string_view text) {
    for (size_t back = 1; back <= std::min<size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if (IsContinuation(byte)) continue;
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back;
    }
    return false;
}

}  // namespace

WordMatcher::State WordMatcher::FoldedStep(State state, std::string_view bytes) const {
    const Table& table = *transitions_;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A word that ends between two characters of one fold ("ǅ" as "DŽ") would be passed
        // over by a step of the whole: such a step is left to the written fold.
        if (i > 0 && nearestEnd_[state] != 0) return kNone;
        state = table[state][static_cast<unsigned char>(bytes[i])];
    }
    return state;
}

bool WordMatcher::PrepareUtf8(const CharacterFold& fold) {
    if (!complete_) Complete();
    const int states = last_ + 1;
    if (states > kMostStatesForUtf8) return false;
    const int rows = states * (1 + kInnerRows) + 1;
    auto inner = [states](int state, int row) {
        return static_cast<State>(states + state * kInnerRows + row);
    };
    const auto sink = static_cast<State>(rows - 1);
    if (!utf8_) utf8_ = std::make_unique<Table>();
    Table& table = *utf8_;
    table.assign(static_cast<size_t>(rows), Row{});
    // A character the table does not take leads to the sink; a byte that begins no valid
    // character is read as U+FFFD, as the fold reads it.
    const std::optional<std::string> replacement = fold(0xFFFD);
    auto through = [&](State state, const std::optional<std::string>& folded) {
        const State next = folded ? FoldedStep(state, *folded) : kNone;
        return next == kNone ? sink : next;
    };
    // An invalid byte read as U+FFFD, then the byte after it read afresh from there.
    auto thenByte = [&](State afterBad, int byte) {
        return afterBad == sink || nearestEnd_[afterBad] != 0 ? sink : table[afterBad][byte];
    };
    // The folds of the characters the table takes, below U+0800 by their value and from U+2000
    // by their second and last byte.
    std::vector<std::optional<std::string>> upTo0800(0x800);
    for (char32_t ch = 0; ch < 0x800; ++ch) upTo0800[ch] = fold(ch);
    const auto& ascii = upTo0800;
    const auto& twoBytes = upTo0800;
    std::vector<std::vector<std::optional<std::string>>> threeBytes(std::size(kSecondBytes));
    for (size_t i = 0; i < std::size(kSecondBytes); ++i) {
        for (char32_t low = 0; low < 64; ++low)
            threeBytes[i].push_back(fold(0x2000 | (kSecondBytes[i] & 0x3F) << 6 | low));
    }
    for (State s = 0; s < states; ++s) {
        const State afterBad = through(s, replacement);
        for (int b = 0; b < 256; ++b) {
            State next = afterBad;
            if (b < 0x80) {
                next = through(s, ascii[b]);
            } else if (b >= 0xC2 && b <= 0xDF) {
                next = inner(s, b - 0xC2);
            } else if (b == 0xE2) {
                next = inner(s, kTwoByteLeads);
            } else if (b >= 0xE0 && b <= 0xF4) {
                next = sink;
            }
            table[s][b] = next;
        }
    }
    // Inside a character: its last byte completes it; any other byte shows the lead byte (and
    // the second byte) invalid, each read as U+FFFD, and is then read afresh.
    for (State s = 0; s < states; ++s) {
        const State afterBad = through(s, replacement);
        const State afterTwoBad =
            afterBad == sink || nearestEnd_[afterBad] != 0 ? sink : through(afterBad, replacement);
        for (int lead = 0; lead < kTwoByteLeads; ++lead) {
            Row& row = table[inner(s, lead)];
            for (int b = 0; b < 256; ++b) {
                const char32_t ch = static_cast<char32_t>((lead + 0xC2) & 0x1F) << 6 | (b & 0x3F);
                row[b] = IsContinuation(b) ? through(s, twoBytes[ch]) : thenByte(afterBad, b);
            }
        }
        Row& afterE2 = table[inner(s, kTwoByteLeads)];
        for (int b = 0; b < 256; ++b) {
            if (!IsContinuation(b)) {
                afterE2[b] = thenByte(afterBad, b);
                continue;
            }
            const auto* second = std::find(std::begin(kSecondBytes), std::end(kSecondBytes), b);
            afterE2[b] = second == std::end(kSecondBytes)
                             ? sink
                             : inner(s, kTwoByteLeads + 1 +
                                            static_cast<int>(second - std::begin(kSecondBytes)));
        }
        for (size_t i = 0; i < std::size(kSecondBytes); ++i) {
            Row& row = table[inner(s, kTwoByteLeads + 1 + static_cast<int>(i))];
            for (int b = 0; b < 256; ++b) {
                row[b] = IsContinuation(b) ? through(s, threeBytes[i][b & 0x3F])
                                           : thenByte(afterTwoBad, b);
            }
        }
    }
    table[sink].fill(sink);
    // A character of the table takes up to three bytes for one byte of its fold; inside one, the
    // bytes of it read so far.
    utf8Spans_.assign(static_cast<size_t>(rows), 0);
    for (State s = 0; s < states; ++s) {
        const auto span = static_cast<uint16_t>(3 * depth_[s]);
        utf8Spans_[s] = span;
        for (int row = 0; row < kInnerRows; ++row)
            utf8Spans_[inner(s, row)] =
                static_cast<uint16_t>(span + (row <= kTwoByteLeads ? 1 : 2));
    }
    if (watch_.size() < static_cast<size_t>(rows)) watch_.resize(static_cast<size_t>(rows));
    std::fill(watch_.begin() + states, watch_.end(), 0);
    watch_[sink] = 1;
    firstInner_ = static_cast<State>(states);
    sink_ = sink;
    utf8Current_ = true;
    return true;
}

bool WordMatcher::ScanUtf8(std::string_view text) {
    if (!utf8Current_) return false;
    if (unseen_ == 0) return true;
    if (EndsInsideCharacter(text)) return false;
    const size_t states = static_cast<size_t>(firstInner_);
    std::copy_n(marks_.begin(), states, savedMarks_.begin());
    std::copy_n(watch_.begin(), states, savedWatch_.begin());
    const int unseen = unseen_;
    sinkReached_ = false;
    Scan(text, *utf8_, utf8Spans_.data(), true);
    // A scan that saw every word stopped early and may not have reached a mark that changes the
    // letter a word ended with: the text must hold none.
    if (!sinkReached_ && (unseen_ != 0 || !MayHoldComposingCharacter(text))) return true;
    std::copy_n(savedMarks_.begin(), states, marks_.begin());
    std::copy_n(savedWatch_.begin(), states, watch_.begin());
    unseen_ = unseen;
    sinkReached_ = false;
    return false;
}

}  // namespace tolvaro::search
