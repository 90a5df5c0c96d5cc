#include "core/search/TextComparison.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/util/UnicodeFold.h"

namespace tolvaro::search {
namespace {

// The property: a UTF-8 text read through the matcher's own table finds exactly the words its
// fold, written out and scanned, holds, under every option set: texts of many scripts, marks
// that compose, typographic punctuation, invalid bytes, long texts read in parts.
TEST(TextComparisonTest, TheUtf8TableFindsWhatTheWrittenFoldFinds) {
    // What the table reads itself, then what it leaves to the written fold.
    static constexpr const char* kPieces[] = {
        "kočka", "KŮŇ",  "Straße",   "ø",           "Ωmega",    "Москва", "„uvozovky“", "–",
        "…",     "€",    "™",        "\u00A0",      "\u202F",   "\u2009", "ǅ",          "İ",
        "ς",     "µ",    "e",        "E",           "a",        "d",      " ",          "\r\n",
        "\xC4",  "\x80", "\xFF",     "\xC0\xAF",    "\xE2\x80", "\u0301", "\u0323",     "ǰ",
        "ﬁ",     "東京", "👍🏽", "\xE2\x83\x90"};
    constexpr size_t kReadByTheTable = 29;
    std::mt19937 random(20270104);
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
    size_t pieces = std::size(kPieces);
    auto text = [&](size_t count) {
        std::string t;
        for (size_t i = 0; i < count; ++i) t += kPieces[pick(pieces)];
        return t;
    };
    int found = 0;
    for (int round = 0; round < 400; ++round) {
        pieces = round % 2 == 0 ? kReadByTheTable : std::size(kPieces);
        std::vector<std::string> words;
        for (size_t i = 0, count = 1 + pick(3); i < count; ++i) words.push_back(text(1 + pick(3)));
        const std::vector<std::string> texts = {text(pick(8)), text(pick(300))};
        for (const bool caseSensitive : {false, true}) {
            for (const bool ignoreDiacritics : {false, true}) {
                const TextComparison comparison(TextEncoding::Utf8, caseSensitive,
                                                ignoreDiacritics);
                WordMatcher table(TextEncoding::Utf8);
                WordMatcher written(TextEncoding::Utf8);
                std::vector<WordMatcher::State> tableEnds, writtenEnds;
                for (const std::string& w : words) {
                    tableEnds.push_back(table.AddWord(comparison.Of(w)));
                    writtenEnds.push_back(written.AddWord(comparison.Of(w)));
                }
                for (const std::string& w : words) {
                    table.AddFailureLinks(comparison.Of(w));
                    written.AddFailureLinks(comparison.Of(w));
                }
                comparison.Prepare(table);
                table.ClearFound();
                written.ClearFound();
                FoldBuffers buffers;
                for (const std::string& t : texts) {
                    comparison.Scan(table, t, buffers);
                    written.ScanText(comparison.Of(t));
                }
                for (size_t i = 0; i < words.size(); ++i) {
                    ASSERT_EQ(table.IsFound(tableEnds[i]), written.IsFound(writtenEnds[i]))
                        << "round " << round << ", word " << i << " of "
                        << ::testing::PrintToString(words) << " in "
                        << ::testing::PrintToString(texts) << caseSensitive << ignoreDiacritics;
                    found += written.IsFound(writtenEnds[i]) ? 1 : 0;
                }
            }
        }
    }
    EXPECT_GT(found, 200);
}

// Long texts are read in parts; a word whose raw bytes are more than its fold's (two bytes of
// "Č" for "c", three of the Kelvin sign for "k") must be seen across every boundary, as the
// written fold sees it, and a near-miss nowhere.
TEST(TextComparisonTest, TheUtf8TableSeesWordsAcrossTheParts) {
    const TextComparison comparison(TextEncoding::Utf8, false, true);
    const std::string word = comparison.Of("kocka");
    struct Placed {
        const char* raw;
        bool seen;
    };
    const Placed kPlaced[] = {
        {"kočka", true}, {"KOČKA", true}, {"\u212AOČKA", true}, {"\u212A\u212Ačka", false}};
    for (const char* filler : {".", "ž", "\u2026"}) {
        for (const size_t fillers : {200u, 431u}) {
            std::string fill;
            for (size_t i = 0; i < fillers; ++i) fill += filler;
            for (const Placed& placed : kPlaced) {
                for (size_t at = 0; at <= fill.size(); ++at) {
                    // Only at the starts of the filler's characters.
                    if ((static_cast<unsigned char>(fill[at < fill.size() ? at : 0]) & 0xC0) ==
                        0x80)
                        continue;
                    const std::string text = fill.substr(0, at) + placed.raw + fill.substr(at);
                    WordMatcher matcher(TextEncoding::Utf8);
                    const WordMatcher::State end = matcher.AddWord(word);
                    matcher.AddFailureLinks(word);
                    comparison.Prepare(matcher);
                    matcher.ClearFound();
                    FoldBuffers buffers;
                    comparison.Scan(matcher, text, buffers);
                    ASSERT_EQ(matcher.IsFound(end), placed.seen)
                        << placed.raw << " at " << at << " of " << fillers << " " << filler;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolvaro::search
