// The multi-word matcher: an Aho-Corasick automaton over raw bytes, held in tables of fixed size
// that are allocated once. It decides, reading a text once, which of a search's words occur in
// it anywhere, also inside longer words. It folds no case: the caller upper-cases words and
// texts when the search ignores case, or hands ScanText a byte map that does it on the way.
// Its limits count characters, as the user is told them: in code page 1250 every byte is one,
// in UTF-8 a character takes one to four bytes, each a state of its own.
//
// One search: Reset; AddWord for every word; AddFailureLinks for every word, with the same
// bytes; then for each message ClearFound, one ScanText per text, and IsFound for the end state
// each AddWord returned.
//
// The first scan after the words are linked completes the transition table in place: every
// missing entry of a state takes the entry of its failure state, so that a step is one lookup.
// A step then gives what following the failure links gives, and the trie's own edges stay
// recognisable (each state knows its parent and byte), so words may still be added afterwards.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/TextEncoding.h"

namespace tolvaro::search {

// A word the automaton cannot take. The search runs nothing then; the matcher is unusable until
// the next Reset.
class MatcherLimitError : public std::runtime_error {
  public:
    enum class Reason { WordTooLong, TooManyStates };
    MatcherLimitError(Reason reason, const char* what) : std::runtime_error(what), reason(reason) {}
    Reason reason;
};

class WordMatcher {
  public:
    // The characters of all words together, a start the words share counted once, and of one
    // word.
    static constexpr int kMaxCharacters = 200;
    static constexpr size_t kMaxWordCharacters = 255;
    // State 0 is the root; states 1 to kMaxState are made for the words' bytes: room for the
    // longest UTF-8 characters.
    static constexpr int kMaxState = 4 * kMaxCharacters;
    static constexpr int kStates = kMaxState + 1;

    using State = int16_t;
    using ByteMap = std::array<unsigned char, 256>;

    // The words and texts are in the encoding, which tells where a character begins.
    explicit WordMatcher(TextEncoding encoding = TextEncoding::Cp1250);
    WordMatcher(const WordMatcher&) = delete;
    WordMatcher& operator=(const WordMatcher&) = delete;

    void Reset();
    // Enters a word of 1 to 255 characters and returns its end state. A word added before, or a
    // prefix of an earlier word, makes no state. Throws MatcherLimitError.
    State AddWord(std::string_view word);
    // Sets the failure link of every state on the word's path to the state of the longest proper
    // suffix of its bytes that is a path of the trie, so that every word is found wherever its
    // bytes occur. Needs every word added first. Throws MatcherLimitError for a word over 255
    // characters.
    void AddFailureLinks(std::string_view word);

    State Step(State state, unsigned char byte) const;
    // Marks as seen the words ending at the state or anywhere on its failure chain.
    void MarkFound(State state);
    // Runs a text through from the root; marks accumulate over several texts.
    void ScanText(std::string_view text);
    // The same for the text with every byte replaced through the map (upper-casing), so the
    // text need not be copied first.
    void ScanText(std::string_view text, const ByteMap& map);
    void ClearFound();

    // A UTF-8 text read as its fold without the fold written out: a table made for the words
    // takes each raw byte to the state the folded bytes of its character lead to, one lookup a
    // byte as in code page 1250. It holds ASCII, the characters of two bytes and the
    // punctuation, currency and letterlike signs of U+2000 to U+20BF and U+2100 to U+213F (code
    // page 1250's typographic characters among them). A text holding any other character, one
    // whose fold depends on its neighbours, one inside whose fold a word would end ("ǅ" folds to
    // two letters) or one ending inside a character is left to the caller to fold.
    //
    // The fold of one character as UTF-8, or nothing for a character that the table must not
    // take: one that composition may join to its neighbours, or that folds to nothing.
    using CharacterFold = std::function<std::optional<std::string>(char32_t)>;
    // Makes the table for the words added, which must not change afterwards (until Reset);
    // false when they need more states than such a table is made for.
    bool PrepareUtf8(const CharacterFold& fold);
    // Runs the text through the table as ScanText would run its fold. False, with the marks as
    // they were before, when there is no table or the text holds a character it does not take.
    bool ScanUtf8(std::string_view text);
    bool IsFound(State state) const { return marks_[state] == kSeen; }
    // Whether every word has been seen since ClearFound: nothing more can be learnt then.
    bool AllSeen() const { return unseen_ == 0; }
    // The bytes of the longest word added.
    size_t LongestWord() const { return longest_; }

    State LastState() const { return last_; }

  private:
    enum Mark : uint8_t { kNoWord = 0, kWordEnd = 1, kSeen = 2 };
    static constexpr State kNone = -1;
    using Row = std::array<State, 256>;
    // As many rows as the encoding's characters may need: code page 1250 keeps today's table.
    using Table = std::vector<Row>;

    bool BeginsCharacter(unsigned char byte) const;
    void RefuseLongWord(std::string_view word) const;

    // The trie's own edge from the state for the byte, or kNone; a completed entry is no edge.
    State Child(State state, unsigned char byte) const;
    // The longest proper suffix of word[0, length) that the trie holds as a path.
    State LongestSuffixState(std::string_view word, size_t length) const;
    // A link not set yet (the caller skipped AddFailureLinks) counts as the root.
    State FailureOf(State state) const { return failure_[state] < 0 ? 0 : failure_[state]; }
    void SetMark(State state, Mark mark);

    // Fills the missing entries and indexes the word ends; Uncomplete takes the fill out again
    // before the trie or its links change, so the table never mixes old and new links.
    void Complete();
    void Uncomplete();
    void MarkEndsFrom(State state);
    // MarkEndsFrom for a state of either table; a state of the UTF-8 table inside a character
    // marks nothing, and its sink stops the scan.
    void Visit(State state);
    // Six walks through a text, each at its own place and in its own state.
    struct SixWalks {
        std::array<const unsigned char*, 6> at{};
        std::array<State, 6> state{};
    };
    // Steps each walk the number of bytes on; false once every word has been seen.
    bool StepSix(const Row* table, const uint8_t* watch, size_t steps, SixWalks& walks);
    // spans: for each state of the table, the most bytes of text the part of a word it stands
    // for may take; alignToCharacters moves each part's start to the start of a UTF-8
    // character.
    void Scan(std::string_view text, const Table& table, const uint16_t* spans,
              bool alignToCharacters);
    State FoldedStep(State state, std::string_view bytes) const;
    const Table& TableThrough(const ByteMap& map);

    const TextEncoding encoding_;
    const State maxState_;
    // 201 (or 801) x 256 x 2 bytes: too large for the stack of the window that owns the matcher.
    std::unique_ptr<Table> transitions_;
    // The completed table with every column taken through a text map: mapped_[s][b] is
    // transitions_[s][map[b]], so that a scan through the map is one lookup a byte too. Made by
    // the first such scan after the table is completed, and again when the map changes.
    std::unique_ptr<Table> mapped_;
    ByteMap mappedBy_{};
    bool mappedCurrent_ = false;
    std::array<State, kStates> failure_{};
    std::array<uint8_t, kStates> marks_{};
    State last_ = 0;
    int characters_ = 0;
    // The trie edge that made each state: its parent and byte.
    std::array<State, kStates> parent_{};
    std::array<unsigned char, kStates> edgeByte_{};
    // The bytes of each state's path from the root.
    std::array<uint16_t, kStates> depth_{};
    bool complete_ = false;
    // For every state, the nearest state on its failure chain (itself included) where a word
    // ends, or 0; for a word end, the next word end further up its chain, or 0. Marking walks
    // only word ends, so a text full of near-misses costs nothing beyond its steps.
    std::array<State, kStates> nearestEnd_{};
    std::array<State, kStates> nextEnd_{};
    // 1 for a state whose failure chain (itself included) may hold a word end not seen yet: a
    // scan stops there to mark. A visit marks the whole chain, so the state is let go then;
    // ClearFound watches every state with a word end again (hasEnd_).
    // (watch_ also has an entry for each state of the UTF-8 table.)
    std::vector<uint8_t> watch_ = std::vector<uint8_t>(kStates);
    std::array<uint8_t, kStates> hasEnd_{};
    // The UTF-8 table (PrepareUtf8): the matcher's states first, then for each the states
    // inside a character, and the sink, where a character it does not take leads.
    std::unique_ptr<Table> utf8_;
    bool utf8Current_ = false;
    State firstInner_ = kStates;
    State sink_ = -1;
    // The spans of the UTF-8 table's states for Scan.
    std::vector<uint16_t> utf8Spans_;
    bool sinkReached_ = false;
    std::array<uint8_t, kStates> savedMarks_{};
    std::array<uint8_t, kStates> savedWatch_{};
    // Word ends still marked 1: at 0 nothing more can be learnt, and the rest of a text is
    // skipped.
    int unseen_ = 0;
    size_t longest_ = 0;
};

}  // namespace tolvaro::search
