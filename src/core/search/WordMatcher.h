// The multi-word matcher: an Aho-Corasick automaton over raw bytes, held in tables of fixed size
// that are allocated once. It decides, reading a text once, which of a search's words occur in
// it anywhere, also inside longer words. It folds no case: the caller upper-cases words and
// texts when the search ignores case.
//
// One search: Reset; AddWord for every word; AddFailureLinks for every word, with the same
// bytes; then for each message ClearFound, one ScanText per text, and IsFound for the end state
// each AddWord returned.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace tolvaro::search {

// A word the automaton cannot take. The search runs nothing then; the matcher is unusable until
// the next Reset.
class MatcherLimitError : public std::runtime_error {
  public:
    enum class Reason { WordTooLong, TooManyStates };
    MatcherLimitError(Reason reason, const char* what) : std::runtime_error(what), reason(reason) {}
    Reason reason;
};

class TWordMatcher {
  public:
    // State 0 is the root; states 1 to kMaxState are made for the words' bytes.
    static constexpr int kMaxState = 200;
    static constexpr int kStates = kMaxState + 1;
    static constexpr size_t kMaxWordLength = 255;

    using State = int16_t;

    TWordMatcher();
    TWordMatcher(const TWordMatcher&) = delete;
    TWordMatcher& operator=(const TWordMatcher&) = delete;

    void Reset();
    // Enters a word of 1 to 255 bytes and returns its end state. A word added before, or a prefix
    // of an earlier word, makes no state. Throws MatcherLimitError.
    State AddWord(std::string_view word);
    // Sets the failure link of every state on the word's path to the state of the longest proper
    // suffix of its bytes that is a path of the trie, so that every word is found wherever its
    // bytes occur. Needs every word added first. Throws MatcherLimitError for a word over 255
    // bytes.
    void AddFailureLinks(std::string_view word);

    State Step(State state, unsigned char byte) const;
    // Marks as seen the words ending at the state or anywhere on its failure chain.
    void MarkFound(State state);
    // Runs a text through from the root; marks accumulate over several texts.
    void ScanText(std::string_view text);
    // The same for a text read through a byte translation (upper-casing), so the text need not
    // be copied first.
    void ScanText(std::string_view text, const std::array<unsigned char, 256>& translate);
    void ClearFound();
    bool IsFound(State state) const { return marks_[state] == kSeen; }

    State LastState() const { return last_; }

  private:
    enum Mark : uint8_t { kNoWord = 0, kWordEnd = 1, kSeen = 2 };
    static constexpr State kNone = -1;

    // The longest proper suffix of word[0, length) that the trie holds as a path.
    State LongestSuffixState(std::string_view word, size_t length) const;
    // Builds nearestEnd_ once the failure links are complete (at the first scan after a change).
    void IndexWordEnds();

    // 201 x 256 x 2 bytes: too large for the stack of the window that owns the matcher.
    std::unique_ptr<std::array<std::array<State, 256>, kStates>> transitions_;
    std::array<State, kStates> failure_{};
    std::array<uint8_t, kStates> marks_{};
    State last_ = 0;
    // For every state, the nearest state on its failure chain (itself included) where a word
    // ends, or 0: MarkFound then visits only word ends instead of the whole chain, which is what
    // keeps scanning a text full of near-misses fast.
    std::array<State, kStates> nearestEnd_{};
    bool endsIndexed_ = false;
};

}  // namespace tolvaro::search
