#include "search/WordMatcher.h"

#include <vector>

namespace tolvaro::search {

namespace {

void RefuseLongWord(std::string_view word) {
    if (word.size() > TWordMatcher::kMaxWordLength) {
        throw MatcherLimitError(MatcherLimitError::Reason::WordTooLong,
                                "a search word is longer than 255 bytes");
    }
}

}  // namespace

TWordMatcher::TWordMatcher()
    : transitions_(std::make_unique<decltype(transitions_)::element_type>()) {
    Reset();
}

void TWordMatcher::Reset() {
    for (auto& row : *transitions_) row.fill(kNone);
    failure_.fill(kNone);
    marks_.fill(kNoWord);
    last_ = 0;
    endsIndexed_ = false;
    failure_[0] = 0;
    (*transitions_)[0].fill(0);
}

TWordMatcher::State TWordMatcher::AddWord(std::string_view word) {
    RefuseLongWord(word);
    auto& table = *transitions_;
    State state = 0;
    size_t i = 0;
    // The root's self-loops (entries 0) are no transitions here.
    while (i < word.size() && table[state][static_cast<unsigned char>(word[i])] > 0) {
        state = table[state][static_cast<unsigned char>(word[i])];
        ++i;
    }
    for (; i < word.size(); ++i) {
        if (last_ >= kMaxState) {
            throw MatcherLimitError(MatcherLimitError::Reason::TooManyStates,
                                    "the search words need more than 200 matcher states");
        }
        ++last_;
        table[state][static_cast<unsigned char>(word[i])] = last_;
        state = last_;
    }
    marks_[state] = kWordEnd;
    endsIndexed_ = false;
    return state;
}

TWordMatcher::State TWordMatcher::LongestSuffixState(std::string_view word, size_t length) const {
    const auto& table = *transitions_;
    for (size_t start = 1; start < length; ++start) {
        State state = 0;
        size_t i = start;
        while (i < length && table[state][static_cast<unsigned char>(word[i])] > 0) {
            state = table[state][static_cast<unsigned char>(word[i])];
            ++i;
        }
        if (i == length) return state;
    }
    return 0;
}

void TWordMatcher::AddFailureLinks(std::string_view word) {
    RefuseLongWord(word);
    const auto& table = *transitions_;
    State state = 0;
    for (size_t i = 0; i < word.size(); ++i) {
        state = table[state][static_cast<unsigned char>(word[i])];
        // A word that was never added has no path to link; its first missing byte ends the walk.
        if (state <= 0) return;
        failure_[state] = LongestSuffixState(word, i + 1);
    }
    endsIndexed_ = false;
}

void TWordMatcher::IndexWordEnds() {
    // Breadth first from the root: a failure link always leads to a shallower state, whose entry
    // is then already known.
    const auto& table = *transitions_;
    nearestEnd_[0] = 0;
    std::vector<State> queue;
    queue.reserve(kStates);
    for (int b = 0; b < 256; ++b) {
        if (table[0][b] > 0) queue.push_back(table[0][b]);
    }
    for (size_t next = 0; next < queue.size(); ++next) {
        const State s = queue[next];
        nearestEnd_[s] = marks_[s] != kNoWord ? s : nearestEnd_[failure_[s] < 0 ? 0 : failure_[s]];
        for (int b = 0; b < 256; ++b) {
            if (table[s][b] > 0) queue.push_back(table[s][b]);
        }
    }
    endsIndexed_ = true;
}

TWordMatcher::State TWordMatcher::Step(State state, unsigned char byte) const {
    const auto& table = *transitions_;
    while (table[state][byte] == kNone) state = failure_[state];
    return table[state][byte];
}

void TWordMatcher::MarkFound(State state) {
    if (!endsIndexed_) IndexWordEnds();
    // A seen word end has every word end of its chain seen already: they are marked together.
    for (State end = nearestEnd_[state]; end != 0 && marks_[end] != kSeen;
         end = nearestEnd_[failure_[end]]) {
        marks_[end] = kSeen;
    }
}

void TWordMatcher::ScanText(std::string_view text) {
    if (!endsIndexed_) IndexWordEnds();
    State state = 0;
    for (const char c : text) {
        state = Step(state, static_cast<unsigned char>(c));
        MarkFound(state);
    }
}

void TWordMatcher::ScanText(std::string_view text,
                            const std::array<unsigned char, 256>& translate) {
    if (!endsIndexed_) IndexWordEnds();
    State state = 0;
    for (const char c : text) {
        state = Step(state, translate[static_cast<unsigned char>(c)]);
        for (State end = nearestEnd_[state]; end != 0 && marks_[end] != kSeen;
             end = nearestEnd_[failure_[end]]) {
            marks_[end] = kSeen;
        }
    }
}

void TWordMatcher::ClearFound() {
    for (State s = 1; s <= last_; ++s) {
        if (marks_[s] == kSeen) marks_[s] = kWordEnd;
    }
}

}  // namespace tolvaro::search
