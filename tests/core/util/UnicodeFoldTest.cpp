#include "core/util/UnicodeFold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/util/Cp1250.h"
#include "core/util/UnicodeFoldRules.h"
#include "core/util/Utf8.h"

namespace tolvaro::unicode {
namespace {

// The four forms in which code page 1250's search compares words and texts, each beside the
// code page's own fold that the Unicode fold must reproduce.
struct CodePageFold {
    Folds folds;
    std::string (*cp1250Fold)(std::string_view);
};

std::string Unchanged(std::string_view text) {
    return std::string(text);
}
std::string UpperWithoutDiacritics(std::string_view text) {
    return cp1250::FoldDiacritics(cp1250::Upper(text));
}

const CodePageFold kCodePageFolds[] = {
    {kFoldNothing, Unchanged},
    {kFoldCase, cp1250::Upper},
    {kFoldDiacritics, cp1250::FoldDiacritics},
    {kFoldCase | kFoldDiacritics, UpperWithoutDiacritics},
};

TEST(UnicodeFoldTest, EveryCodePageCharacterFoldsAsTheCodePageFoldsIt) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (const CodePageFold& fold : kCodePageFolds) {
        EXPECT_EQ(Folded(cp1250::ToUtf8(all), fold.folds), cp1250::ToUtf8(fold.cp1250Fold(all)));
        for (int b = 0; b < 256; ++b) {
            const std::string byte(1, static_cast<char>(b));
            EXPECT_EQ(Folded(cp1250::ToUtf8(byte), fold.folds),
                      cp1250::ToUtf8(fold.cp1250Fold(byte)))
                << "byte " << b << ", folds " << fold.folds;
        }
    }
}

// Texts of any bytes, and texts mostly of ASCII, whose runs of it the fold reads eight bytes at
// a time.
TEST(UnicodeFoldTest, CodePageTextsFoldAsTheCodePageFoldsThem) {
    std::mt19937 random(1250);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> anyByte(0, 255);
    std::uniform_int_distribution<int> asciiByte(0, 127);
    for (int i = 0; i < 6000; ++i) {
        const bool mostlyAscii = i % 2 == 1;
        std::string text(length(random), '\0');
        for (char& c : text) {
            const bool ascii = mostlyAscii && anyByte(random) >= 16;
            c = static_cast<char>(ascii ? asciiByte(random) : anyByte(random));
        }
        for (const CodePageFold& fold : kCodePageFolds) {
            ASSERT_EQ(Folded(cp1250::ToUtf8(text), fold.folds),
                      cp1250::ToUtf8(fold.cp1250Fold(text)))
                << "text " << i << ", folds " << fold.folds;
        }
    }
}

constexpr Folds kBoth = kFoldCase | kFoldDiacritics;

struct FoldCase {
    const char* text;
    Folds folds;
    const char* folded;
};

TEST(UnicodeFoldTest, RealTextsFold) {
    const std::vector<FoldCase> cases = {
        {"Žluťoučký kůň", kFoldCase, "ŽLUŤOUČKÝ KŮŇ"},
        {"Žluťoučký kůň", kFoldDiacritics, "Zlutoucky kun"},
        {"Žluťoučký kůň", kBoth, "ZLUTOUCKY KUN"},
        {"jøran", kFoldCase, "JØRAN"},
        {"jøran", kFoldDiacritics, "joran"},
        {"Ærøskøbing", kFoldDiacritics, "AEroskobing"},
        {"Ærøskøbing", kBoth, "AEROSKOBING"},
        {"łŁøØđĐħĦıßæÆœŒþÞðÐŧŦŀĿ", kFoldDiacritics, "lLoOdDhHißaeAEoeOEthTHdDtTlL"},
        // "ß" is a letter of the code page, which folds it to nothing else; "ẞ" is its capital.
        {"Straße", kFoldCase, "STRAßE"},
        {"STRAẞE", kFoldCase, "STRAßE"},
        {"Straße", kBoth, "STRAßE"},
        {"STRASSE", kBoth, "STRASSE"},
        {"σίσυφος", kFoldCase, "ΣΊΣΥΦΟΣ"},
        {"ΣΊΣΥΦΟΣ", kFoldCase, "ΣΊΣΥΦΟΣ"},
        {"ΣΊΣΥΦΟΣ", kFoldDiacritics, "ΣΙΣΥΦΟΣ"},
        {"σίσυφος", kBoth, "ΣΙΣΥΦΟΣ"},
        {"Привет", kFoldCase, "ПРИВЕТ"},
        {"ПРИВЕТ", kFoldCase, "ПРИВЕТ"},
        {"Ёлка", kBoth, "ЕЛКА"},
        // The micro sign is the code page's; the Greek mu joins it.
        {"µm μm Μ", kFoldCase, "µM µM µ"},
        // A ligature is its letters.
        {"ﬁle ﬂoß", kFoldCase, "FILE FLOß"},
        {"ﬁle", kFoldDiacritics, "file"},
        // Emoji, with a skin tone, a joiner and a variation selector, pass every fold.
        {"👍🏽 👩‍💻 ❤️ 😀", kBoth | kFoldSpaces,
         "👍🏽 👩‍💻 ❤️ 😀"},
        // Combining sequences fold as the composed letters do.
        {"e\u0301", kFoldNothing, "é"},
        {"e\u0301", kFoldCase, "É"},
        {"e\u0301", kFoldDiacritics, "e"},
        {"C\u030Cesky\u0301", kBoth, "CESKY"},
        {"\u0301a", kFoldDiacritics, "a"},
        {"Ω \u2126", kFoldNothing, "Ω Ω"},
        {"İstanbul", kFoldCase, "İSTANBUL"},
        {"İstanbul", kBoth, "ISTANBUL"},
        // Spaces: the no-break space is the code page's and stays one, unless spaces fold too.
        {"a\u00A0b\u202Fc\u2007d\u2003e\u3000f", kFoldDiacritics, "a\u00A0b\u00A0c\u00A0d e f"},
        {"a\u00A0b\u202Fc\u2007d\u2003e\u3000f", kFoldSpaces, "a b c d e f"},
        {"a\u00A0b", kFoldCase, "A\u00A0B"},
        // Each invalid byte is U+FFFD: a stray continuation, a cut sequence, an overlong form,
        // a surrogate, a value beyond U+10FFFF.
        {"a\x80z", kBoth, "A\uFFFDZ"},
        {"\xC4", kFoldCase, "\uFFFD"},
        {"\xC4z", kFoldCase, "\uFFFDZ"},
        {"\xC0\xAF", kFoldNothing, "\uFFFD\uFFFD"},
        {"\xED\xA0\x80", kFoldDiacritics, "\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", kFoldCase, "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xE2\x82", kFoldCase, "\uFFFD\uFFFD"},
    };
    for (const FoldCase& c : cases) {
        EXPECT_EQ(Folded(c.text, c.folds), c.folded) << c.text << ", folds " << c.folds;
    }
}

// A fold done twice is the fold done once, over every character of the tables (the basic plane
// and the next, with Deseret letters that have case and musical symbols that decompose to marks)
// and some beyond them: what a folded search word meets in a folded text is folded alike.
TEST(UnicodeFoldTest, FoldingTwiceChangesNothing) {
    std::vector<char32_t> characters;
    for (char32_t ch = 1; ch < 0x20000; ++ch) {
        if (ch < 0xD800 || ch > 0xDFFF) characters.push_back(ch);
    }
    for (char32_t ch : {0x2F800, 0xE0041, 0xE0101, 0x10FFFF}) characters.push_back(ch);
    for (Folds folds = 0; folds <= (kBoth | kFoldSpaces); ++folds) {
        std::string once;
        std::string twice;
        for (const char32_t ch : characters) {
            std::string text = "a";
            utf8::Append(text, ch);
            FoldInto(once, text, folds);
            FoldInto(twice, once, folds);
            ASSERT_EQ(twice, once) << "U+" << std::hex << uint32_t(ch) << ", folds " << folds;
        }
    }
}

TEST(UnicodeFoldTest, FoldIntoReusesItsString) {
    std::string out = "something long that was there before";
    FoldInto(out, "ab", kFoldCase);
    EXPECT_EQ(out, "AB");
    FoldInto(out, "", kFoldCase);
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace tolvaro::unicode

namespace tolvaro::unicode {
namespace {

TEST(UnicodeFoldRulesTest, TheCharactersThatMayChangeWhenComposedAreEveryOneThatMay) {
    std::u32string expected;
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        if (MayChangeWhenComposed(ch)) expected += ch;
    }
    EXPECT_EQ(CharactersThatMayChangeWhenComposed(), expected);
    EXPECT_NE(expected.find(U'\u0301'), std::u32string::npos);
}

}  // namespace
}  // namespace tolvaro::unicode
