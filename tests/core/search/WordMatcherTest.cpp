#include "core/search/WordMatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvaro::search {
namespace {

using Words = std::vector<std::string>;

// Loads the words as a search does and returns their end states.
std::vector<WordMatcher::State> Load(WordMatcher& matcher, const Words& words) {
    matcher.Reset();
    std::vector<WordMatcher::State> ends;
    for (const std::string& w : words) ends.push_back(matcher.AddWord(w));
    // A failure link may lead into the path of another word, so this loop can't be merged with the
    // one above. With XAQ and QZ, the state after XAQ falls back to Q, which exists only once QZ
    // is in.
    for (const std::string& w : words) matcher.AddFailureLinks(w);
    return ends;
}

// The result follows the order of the words given, not the order of their places in the texts, so
// the expected lists are written in word order.
Words Seen(WordMatcher& matcher, const Words& words, const std::vector<std::string>& texts) {
    const auto ends = Load(matcher, words);
    matcher.ClearFound();
    for (const std::string& t : texts) matcher.ScanText(t);
    Words seen;
    for (size_t i = 0; i < words.size(); ++i) {
        if (matcher.IsFound(ends[i])) seen.push_back(words[i]);
    }
    return seen;
}

struct ScanCase {
    const char* name;
    Words words;
    std::vector<std::string> texts;
    Words seen;
};

TEST(WordMatcherTest, FindsWordsWhereverTheirBytesOccur) {
    // Two rows need the fallback in the middle of a word. In XAQZ the Z doesn't continue XAQ, so
    // matching falls back to Q and goes on to QZ. In ABCE the E doesn't continue ABC towards ABCD,
    // so it must fall back to BC and not to the start, or BCE would be missed.
    const std::vector<ScanCase> cases = {
        {"inside longer words", {"PES"}, {"XPESY"}, {"PES"}},
        {"suffix on the failure chain", {"ABC", "BC"}, {"XABC"}, {"ABC", "BC"}},
        {"complete failure links", {"XAQ", "AB", "QZ"}, {"XAQZ"}, {"XAQ", "QZ"}},
        {"failure to a deeper suffix", {"ABCD", "BCE"}, {"ABCE"}, {"BCE"}},
        {"prefix of an earlier word", {"ABC", "AB"}, {"XAB"}, {"AB"}},
        {"marks accumulate over texts", {"AB", "CD"}, {"xAB", "CDx"}, {"AB", "CD"}},
        {"never across two texts", {"AB"}, {"xxA", "Bxx"}, {}},
        {"not in an empty text", {"A"}, {""}, {}},
        {"spaces are bytes", {"DOBRY DEN"}, {"DOBRY  DEN", "ahoj DOBRY DEN"}, {"DOBRY DEN"}},
        {"bytes 0 and 255",
         {std::string("\0\xFF", 2)},
         {std::string("a\0\xFFz", 4)},
         {std::string("\0\xFF", 2)}},
        {"no folding", {"Pes"}, {"PES pes"}, {}},
        {"overlapping repeats", {"AA", "AAA"}, {"AAA"}, {"AA", "AAA"}},
    };
    // One matcher serves every case, so the table also checks that Reset leaves nothing of the
    // previous words behind.
    WordMatcher matcher;
    for (const ScanCase& c : cases) {
        EXPECT_EQ(Seen(matcher, c.words, c.texts), c.seen) << c.name;
    }
}

TEST(WordMatcherTest, SharedPathsMakeNoNewStates) {
    WordMatcher matcher;
    const auto abc = matcher.AddWord("ABC");
    // Three bytes take three states beside the start state 0. Adding ABC again, or its beginning
    // AB, walks the same path, so the last state stays 3 and AB ends in the middle of it.
    EXPECT_EQ(matcher.LastState(), 3);
    EXPECT_EQ(matcher.AddWord("ABC"), abc);
    const auto ab = matcher.AddWord("AB");
    EXPECT_EQ(matcher.LastState(), 3);
    EXPECT_NE(ab, abc);
    matcher.AddFailureLinks("ABC");
    matcher.AddFailureLinks("AB");
    matcher.ClearFound();
    // The scan passes the end of AB and leaves the path at X, before the end of ABC, so just one
    // of the two is marked.
    matcher.ScanText("ABX");
    EXPECT_TRUE(matcher.IsFound(ab));
    EXPECT_FALSE(matcher.IsFound(abc));

    matcher.ClearFound();
    EXPECT_FALSE(matcher.IsFound(ab));
    matcher.Reset();
    EXPECT_EQ(matcher.LastState(), 0);
}

TEST(WordMatcherTest, RefusesWhatDoesNotFit) {
    struct LimitCase {
        const char* name;
        Words words;
        bool fits;
        // Compared only when the load throws, so the rows that fit can leave it at its default.
        MatcherLimitError::Reason reason = MatcherLimitError::Reason::TooManyStates;
    };
    // There is room for 200 states beside the start. Paths of 100 and 101 bytes with nothing in
    // common need 201 and are refused, while 150 times a and 100 times a plus b share their first
    // 100 bytes and need 151. A word of 256 bytes is refused for its length, which is a limit of
    // its own.
    const std::vector<LimitCase> cases = {
        {"200 bytes fill it exactly", {std::string(200, 'a')}, true},
        {"201 bytes", {std::string(201, 'a')}, false},
        {"two paths of 100 and 101", {std::string(100, 'a'), std::string(101, 'b')}, false},
        {"a shared start counts once", {std::string(150, 'a'), std::string(100, 'a') + "b"}, true},
        {"256 bytes", {std::string(256, 'a')}, false, MatcherLimitError::Reason::WordTooLong},
    };
    // Shared on purpose: a load that threw halfway leaves a part of its words in, and the next
    // Load has to start clean from Reset.
    WordMatcher matcher;
    for (const LimitCase& c : cases) {
        try {
            Load(matcher, c.words);
            EXPECT_TRUE(c.fits) << c.name;
        } catch (const MatcherLimitError& error) {
            EXPECT_FALSE(c.fits) << c.name;
            EXPECT_EQ(error.reason, c.reason) << c.name;
        }
    }
    // Called directly, the link step has to refuse the long word by itself and not count on
    // AddWord having done so.
    EXPECT_THROW(matcher.AddFailureLinks(std::string(256, 'a')), MatcherLimitError);
}

// In UTF-8 the limits count characters, one to four bytes each, as the user is told them.
TEST(WordMatcherTest, Utf8LimitsCountCharacters) {
    auto repeated = [](std::string_view character, size_t times) {
        std::string word;
        for (size_t i = 0; i < times; ++i) word += character;
        return word;
    };
    const struct {
        const char* name;
        Words words;
        bool fits;
        MatcherLimitError::Reason reason = MatcherLimitError::Reason::TooManyStates;
    } cases[] = {
        {"200 two-byte letters", {repeated("ř", 200)}, true},
        {"200 emoji fill it exactly", {repeated("🎉", 200)}, true},
        {"201 letters", {repeated("ř", 201)}, false},
        {"a shared start counts once", {repeated("ž", 150), repeated("ž", 100) + "b"}, true},
        {"256 letters", {repeated("ř", 256)}, false, MatcherLimitError::Reason::WordTooLong},
    };
    WordMatcher matcher(TextEncoding::Utf8);
    for (const auto& c : cases) {
        try {
            Load(matcher, c.words);
            EXPECT_TRUE(c.fits) << c.name;
        } catch (const MatcherLimitError& error) {
            EXPECT_FALSE(c.fits) << c.name;
            EXPECT_EQ(error.reason, c.reason) << c.name;
        }
    }
    const std::string word = repeated("🎉", 200);
    EXPECT_EQ(Seen(matcher, {word}, {"x" + word}), Words{word});
}

TEST(WordMatcherTest, AWordOfTheFullSizeIsFound) {
    WordMatcher matcher;
    const std::string word(200, 'q');
    EXPECT_EQ(Seen(matcher, {word}, {"x" + word}), Words{word});
    // The word takes up all 200 states. With 199 of its bytes the scan stops one state short of
    // the end, so nothing may be reported.
    EXPECT_EQ(Seen(matcher, {word}, {word.substr(1)}), Words{});
}

// Long texts are read in several parts at once; a word must be found wherever it stands,
// across every boundary between the parts, and a near-miss nowhere.
TEST(WordMatcherTest, LongTextsAreReadWhole) {
    struct LongCase {
        const char* name;
        Words words;
        std::string placed;
        Words seen;
    };
    const std::vector<LongCase> cases = {
        {"the word", {"KOCKA"}, "KOCKA", {"KOCKA"}},
        {"a near-miss", {"KOCKA"}, "KOCKX", {}},
        {"one of several words", {"PES", "KOCKA", "MYS"}, "KOCKA", {"KOCKA"}},
        {"the longest word decides the overlap", {"AB", std::string(40, 'L')}, "AB", {"AB"}},
        {"a word ending a longer one", {"KOCKA", "OCKA"}, "XOCKA", {"OCKA"}},
    };
    WordMatcher matcher;
    for (const LongCase& c : cases) {
        for (const size_t length : {80u, 301u, 1000u, 1500u}) {
            // The word is tried at each start, so it comes to lie across the part boundaries
            // wherever they are, and the test needn't know them. KOCKA in 80 bytes takes the
            // starts 0 to 75. The texts are filled with dots, which occur in none of the words.
            for (size_t at = 0; at + c.placed.size() <= length; ++at) {
                std::string text(length, '.');
                text.replace(at, c.placed.size(), c.placed);
                EXPECT_EQ(Seen(matcher, c.words, {text}), c.seen)
                    << c.name << ", length " << length << ", at " << at;
            }
        }
    }
}

TEST(WordMatcherTest, ScanningThroughAByteMapIsScanningTheMappedText) {
    // Folds only the ASCII letters, a (97) to A (65); every other byte maps to itself, so the map
    // has no gaps.
    WordMatcher::ByteMap upper{};
    for (int b = 0; b < 256; ++b)
        upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
    const Words words = {"PES", "KOCKA", "ABC"};
    // In the last text the final k of the run and the ocka after it make KOCKA once mapped, so the
    // map is also checked deep inside a long text.
    const std::vector<std::string> texts = {"", "pes", "Kocka a pes", "abxabc",
                                            std::string(500, 'k') + "ocka" + std::string(500, 'x')};
    WordMatcher matcher;
    for (const std::string& text : texts) {
        std::string mapped = text;
        for (char& c : mapped) c = static_cast<char>(upper[static_cast<unsigned char>(c)]);
        const auto ends = Load(matcher, words);
        matcher.ClearFound();
        matcher.ScanText(text, upper);
        Words seen;
        for (size_t i = 0; i < words.size(); ++i) {
            if (matcher.IsFound(ends[i])) seen.push_back(words[i]);
        }
        // Seen reloads this same matcher and clears the marks, so the finds of the mapped scan
        // have to be collected before this call.
        EXPECT_EQ(seen, Seen(matcher, words, {mapped})) << text;
    }
}

// Every transition, state by state and byte by byte.
std::vector<WordMatcher::State> Steps(const WordMatcher& matcher) {
    std::vector<WordMatcher::State> steps;
    // Both counters are int: a counter of one byte would wrap from 255 to 0 and the inner loop
    // would never end.
    for (int s = 0; s <= matcher.LastState(); ++s) {
        for (int b = 0; b < 256; ++b) {
            steps.push_back(
                matcher.Step(static_cast<WordMatcher::State>(s), static_cast<unsigned char>(b)));
        }
    }
    return steps;
}

// The first scan fills the transition table for single lookups; every step must still lead
// where following the failure links leads, also for words added after a scan.
TEST(WordMatcherTest, StepsAreTheSameBeforeAndAfterAScan) {
    const Words first = {"XAQ", "AB", "QZ", "ABCD", "BCE", "ZZZ", "XY"};
    const Words later = {"ABC", "BC", "QZA", "YZ"};
    WordMatcher matcher;
    Load(matcher, first);
    const auto before = Steps(matcher);
    matcher.ScanText("XAQZ ABCE");
    EXPECT_EQ(Steps(matcher), before);

    std::vector<WordMatcher::State> ends;
    for (const std::string& w : later) ends.push_back(matcher.AddWord(w));
    Words all = first;
    all.insert(all.end(), later.begin(), later.end());
    // The links of the first words are made again too, because the later words can give them a
    // better fallback. The state after XY could only fall back to the start until YZ brought in a
    // state for Y.
    for (const std::string& w : all) matcher.AddFailureLinks(w);
    WordMatcher fresh;
    Load(fresh, all);
    // The step lists can be compared number by number because both matchers got their words in the
    // same order, which gives equal paths equal state numbers.
    EXPECT_EQ(Steps(matcher), Steps(fresh));

    matcher.ClearFound();
    // Each later word stands behind an X, inside a longer run. YZ in XYZ is reached only over the
    // renewed link from XY to Y.
    matcher.ScanText("XABC XAQZA XYZ");
    for (const auto end : ends) EXPECT_TRUE(matcher.IsFound(end));
}

}  // namespace
}  // namespace tolvaro::search
