/*
 * Checks the search for the next or previous hit of several words in a text, in code page 1250 and
 * in UTF-8. The forward helpers feed the end of each hit into the next search until none is left
 * and record the hits as "position:text", which the tables compare. The backward test feeds in the
 * start of each hit instead. Positions and lengths are bytes of the text as given, so expected
 * numbers depend on its encoding.
 */
#include "core/search/FindInText.h"

#include <gtest/gtest.h>

#include "core/util/Cp1250.h"

namespace tolvaro::search {
namespace {

using cp1250::FromUtf8;

// The hits F3 selects one after another, each search starting at the end of the last hit.
std::vector<std::string> Walk(const std::string& utf8Text,
                              const std::vector<std::string>& utf8Words,
                              bool ignoreDiacritics = false) {
    // Positions count bytes of this converted text, one for each character: in "x kočka y pes" the
    // word "pes" is at 10, where UTF-8 would put it at 11.
    const std::string text = FromUtf8(utf8Text);
    std::vector<std::string> words;
    for (const auto& w : utf8Words) words.push_back(FromUtf8(w));
    std::vector<std::string> hits;
    size_t selectionEnd = 0;
    // Ends when no hit is returned. It relies on hits never being empty, as an empty one would
    // leave selectionEnd where it was and repeat without end; the case with an empty word covers
    // this.
    while (const auto hit = FindNextInText(text, selectionEnd, words, ignoreDiacritics)) {
        hits.push_back(std::to_string(hit->position) + ":" +
                       cp1250::ToUtf8(text.substr(hit->position, hit->length)));
        selectionEnd = hit->position + hit->length;
    }
    return hits;
}

// A text walked with F3 from its start: the hits in the order found, as "position:text".
struct WalkCase {
    const char* name;
    std::string text;
    // The order matters only when two words match at the same place.
    std::vector<std::string> words;
    std::vector<std::string> hits;
};

TEST(FindInTextTest, SelectsTheEarliestHitOfAnyWord) {
    // The lowest position wins whatever the order of the words. At one position the earlier entry
    // wins, not the longer: with "pes" listed before "pes a kočka" the hit is just "pes", and the
    // walk goes on from byte 3.
    const std::vector<WalkCase> cases = {
        {"in text order",
         "x kočka y pes z kočka",
         {"pes", "kočka"},
         {"2:kočka", "10:pes", "16:kočka"}},
        {"earlier entry wins at one place", "pes a kočka", {"pes", "pes a kočka"}, {"0:pes"}},
        {"later entry loses at one place",
         "pes a kočka",
         {"pes a kočka", "pes"},
         {"0:pes a kočka"}},
        {"case ignored, locale folding",
         "Pes PES pes Čaj",
         {"PES", "čAJ"},
         {"0:Pes", "4:PES", "8:pes", "12:Čaj"}},
        {"inside longer words", "psi pesani", {"pes"}, {"4:pes"}},
        {"diacritics kept", "cesky", {"česky"}, {}},
        {"empty lines skipped", "ab", {"", "b"}, {"1:b"}},
        {"spaces are part of a word", "a pes b", {" pes "}, {"1: pes "}},
        {"no words", "abc", {}, {}},
    };
    for (const WalkCase& c : cases) EXPECT_EQ(Walk(c.text, c.words), c.hits) << c.name;
}

TEST(FindInTextTest, IgnoringDiacriticsFindsBothFormsAtTheirOwnPlaces) {
    const std::vector<WalkCase> cases = {
        {"word without, text with",
         "Život, ŽIVOT a život, zivot",
         {"zivot"},
         {"0:Život", "7:ŽIVOT", "15:život", "22:zivot"}},
        {"word with, text without", "cesky i česky", {"ČESKY"}, {"0:cesky", "8:česky"}},
        {"Polish and Hungarian letters", "Łódź, őr", {"lodz", "OR"}, {"0:Łódź", "6:őr"}},
        {"other letters still differ", "kun", {"kůň", "kan"}, {"0:kun"}},
    };
    for (const WalkCase& c : cases) {
        EXPECT_EQ(Walk(c.text, c.words, true), c.hits) << c.name;
        // Runs the same case with diacritics kept and expects fewer hits, which proves that the
        // option makes the difference. For "zivot" only the last of the four forms remains.
        EXPECT_LT(Walk(c.text, c.words).size(), c.hits.size()) << c.name << ", diacritics kept";
    }
}

// The same walk over a UTF-8 text: the positions and lengths are bytes of the text as it is,
// though the fold may make a character longer or shorter.
std::vector<std::string> WalkUtf8(const std::string& text, const std::vector<std::string>& words,
                                  bool ignoreDiacritics) {
    std::vector<std::string> hits;
    // Counts UTF-8 bytes here: ø takes two, so in "Jøran og joran" the second hit starts at 10,
    // not 9.
    size_t selectionEnd = 0;
    while (const auto hit =
               FindNextInText(text, selectionEnd, words, ignoreDiacritics, TextEncoding::Utf8)) {
        hits.push_back(std::to_string(hit->position) + ":" +
                       text.substr(hit->position, hit->length));
        // The length covers whole characters, even when the word matched only part of one, so the
        // next search starts on a character boundary.
        selectionEnd = hit->position + hit->length;
    }
    return hits;
}

TEST(FindInTextTest, Utf8HitsAreTheBytesOfTheCharactersFound) {
    // "ﬁ" folds to two letters, so "ix" matches from its middle and the hit widens to the whole
    // ligature. A combining accent belongs to the hit with its letter, but a skin tone after an
    // emoji does not stop the plain emoji from matching. ß matches its capital ẞ but not SS, so
    // "STRASSE" is found only at 8.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> words;
        bool ignoreDiacritics;
        std::vector<std::string> hits;
    } cases[] = {
        {"two-byte letters", "Jøran og joran", {"joran"}, true, {"0:Jøran", "10:joran"}},
        {"diacritics kept", "Jøran og joran", {"joran"}, false, {"10:joran"}},
        {"Greek case", "ΩMEGA ωmega", {"ωmega"}, false, {"0:ΩMEGA", "7:ωmega"}},
        {"a ligature folds longer", "ﬁx a fi", {"fi"}, false, {"0:ﬁ", "7:fi"}},
        {"a hit inside a character takes it whole", "ﬁx", {"ix"}, false, {"0:ﬁx"}},
        {"a combining accent folds with its letter",
         "cafe\u0301 café",
         {"CAFÉ"},
         false,
         {"0:cafe\u0301", "7:café"}},
        {"the accent dropped", "cafe\u0301 café", {"cafe"}, true, {"0:cafe\u0301", "7:café"}},
        {"ß is no SS", "straße STRASSE", {"STRASSE"}, false, {"8:STRASSE"}},
        {"ß and its capital", "straße STRAẞE", {"straße"}, false, {"0:straße", "8:STRAẞE"}},
        {"emoji", "a 👍🏽 b 👍", {"👍"}, false, {"2:👍", "13:👍"}},
        {"CJK", "東京と京都", {"京"}, false, {"3:京", "9:京"}},
        {"a narrow no-break space", "10:30\u202FPM", {"30\u202Fpm"}, false, {"3:30\u202FPM"}},
        {"earlier entry wins at one place",
         "Čaj a čaj",
         {"čaj", "ČAJ A"},
         false,
         {"0:Čaj", "7:čaj"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WalkUtf8(c.text, c.words, c.ignoreDiacritics), c.hits) << c.name;
    }
}

// Shift+F3 walks back from the end: each search ends before the start of the last hit, and
// meets the forward walk's hits in reverse.
TEST(FindInTextTest, GoingBackMeetsTheHitsInReverse) {
    // Texts and words are written in the encoding the case names, so the code page 1250 cases
    // convert both beforehand. In the UTF-8 case ø takes two bytes and the ligature three, which
    // puts the last "fi" at 24.
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> words;
        bool ignoreDiacritics;
        TextEncoding encoding;
        // In the order found, so from the highest position down.
        std::vector<size_t> positions;
    } cases[] = {
        {"code page 1250",
         FromUtf8("Kočka, kocka a KOČKA"),
         {FromUtf8("kočka")},
         false,
         TextEncoding::Cp1250,
         {15, 0}},
        {"diacritics ignored",
         FromUtf8("Kočka, kocka a KOČKA"),
         {FromUtf8("kočka")},
         true,
         TextEncoding::Cp1250,
         {15, 7, 0}},
        {"UTF-8",
         "Jøran og joran, ﬁx a fi",
         {"joran", "fi"},
         true,
         TextEncoding::Utf8,
         {24, 17, 10, 0}},
        {"nothing", "pes", {"kočka"}, false, TextEncoding::Utf8, {}},
    };
    for (const auto& c : cases) {
        std::vector<size_t> positions;
        // Starts at the end of the text, so that a hit reaching the last byte, such as "KOČKA" at
        // 15, is met first.
        size_t selectionStart = c.text.size();
        while (const auto hit = FindPreviousInText(c.text, selectionStart, c.words,
                                                   c.ignoreDiacritics, c.encoding)) {
            positions.push_back(hit->position);
            // Passes the start of the hit, not its end; the end would find the same hit again and
            // the loop would not finish.
            selectionStart = hit->position;
        }
        EXPECT_EQ(positions, c.positions) << c.name;
    }
    // From the middle of a hit, that hit is the one before.
    EXPECT_EQ(FindPreviousInText("ab kocka", 5, {"kocka"}, false)->position, 3u);
    // A hit counts when it starts strictly before the given position, even if it reaches past it:
    // from 5 the hit at 3 is found, from 3 it is not. The backward walk depends on this to move
    // on.
    EXPECT_FALSE(FindPreviousInText("ab kocka", 3, {"kocka"}, false));
}

}  // namespace
}  // namespace tolvaro::search
