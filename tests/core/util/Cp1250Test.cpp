/*
 * Checks the conversion between Windows-1250 bytes and Unicode, and the case, comparison, folding
 * and sorting functions built on those bytes. Inputs with accents are written as UTF-8 and pass
 * through C first, because the functions under test work on one byte per character. Where the code
 * page is small enough, the tests walk all 256 byte values instead of picking samples, and the
 * sort key is checked against the comparison function it has to agree with.
 */
#include "core/util/Cp1250.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "core/util/Cp1250Substitutes.h"

namespace tolvaro::cp1250 {
namespace {

// Czech literals are written in UTF-8 here and turned into the program's bytes.
std::string C(const char* utf8) {
    return FromUtf8(utf8);
}

// An exact round trip for each of the 256 values means that no two bytes may share a Unicode
// character. If two did, FromUnicode could give back only one of them and the other would fail
// here.
TEST(Cp1250Test, EveryByteSurvivesTheRoundTripThroughUnicode) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        ASSERT_EQ(FromUnicode(ToUnicode(byte)), byte) << "byte " << b;
    }
    // The same check on a whole string, which starts with the byte 0, so the conversions must go
    // by the string's length and not stop at a terminator. Bytes from 0x80 up take more than one
    // byte in UTF-8 and must shrink back to one.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(FromUtf8(ToUtf8(all)), all);
}

TEST(Cp1250Test, KnownCharactersMapBothWays) {
    struct Case {
        unsigned char byte;
        char32_t unicode;
    };
    // The last row is a byte to which Windows-1250 gives no character: 0x81 becomes the control
    // code of the same number, U+0081, so that it too can be turned back.
    const std::vector<Case> cases = {
        {0x80, 0x20AC}, {0x8A, 0x0160}, {0x9E, 0x017E}, {0xA3, 0x0141}, {0xC8, 0x010C},
        {0xD9, 0x016E}, {0xE8, 0x010D}, {0xF8, 0x0159}, {0xFF, 0x02D9}, {0x81, 0x0081},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(FromUnicode(c.unicode), c.byte) << int(c.byte);
    }
}

// Letters the code page lacks come as the letter they are drawn on, invisible format characters
// not at all, anything else as "?".
TEST(Cp1250Test, CharactersTheCodePageLacksAreSubstituted) {
    // The arrow is three bytes of UTF-8 but gives a single "?", so substitution counts characters
    // and not bytes.
    EXPECT_EQ(FromUtf8("a\xE2\x86\x92z"), "a?z");  // U+2192 arrow
    // In order these are u with circumflex, o with stroke, h with stroke, and o with both
    // circumflex and dot below. The last one shows that a letter carrying two marks still comes
    // down to its plain letter.
    EXPECT_EQ(FromUtf8("ao\xC3\xBBt \xC3\xB8 \xC4\xA7 \xE1\xBB\x99"), "aout o h o");
    // The literal is cut into pieces because a hex escape takes in every hex digit that follows:
    // "\xBF" directly before "a" would be read as one longer escape.
    EXPECT_EQ(FromUtf8("\xEF\xBB\xBF"
                       "a\xE2\x80\x8B"
                       "b\xE2\x80\x8F"),
              "ab");  // byte-order mark, zero-width space, right-to-left mark
    // A letter the code page does have keeps its own byte and is not reduced to "l". The ligature
    // on the next line is drawn on two letters, so it has no single substitute and becomes "?".
    EXPECT_EQ(ByteOrSubstitute(U'ł'), C("ł")[0]);
    EXPECT_EQ(ByteOrSubstitute(U'Æ'), '?');
    EXPECT_TRUE(IsInvisibleFormatCharacter(0x200D));
    EXPECT_FALSE(IsInvisibleFormatCharacter(0x00A0));  // a no-break space shows as a blank
    EXPECT_EQ(FromUtf8("x\xFFy"), "x?y");              // invalid UTF-8
    EXPECT_EQ(FromUtf8("\xC4"), "?");                  // truncated sequence
    EXPECT_EQ(FromUtf8("a\xF0\x9F\x98\x80z"), "a?z");  // one character of four bytes
    EXPECT_EQ(ToUtf8(C("Příliš žluťoučký kůň")), "Příliš žluťoučký kůň");
}

TEST(Cp1250Test, LocaleCaseFoldsAccentedLettersAndAsciiFoldingDoesNot) {
    struct Case {
        const char* lower;
        const char* upper;
    };
    const std::vector<Case> cases = {
        {"příliš žluťoučký kůň", "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ"},
        {"ďáblův ňadra ěščř", "ĎÁBLŮV ŇADRA ĚŠČŘ"},
        {"łódź ąę śćńż źľĺŕ", "ŁÓDŹ ĄĘ ŚĆŃŻ ŹĽĹŔ"},
        {"őű öü ăâî şţ", "ŐŰ ÖÜ ĂÂÎ ŞŢ"},
    };
    for (const auto& c : cases) {
        // Both directions are checked, so each pair must be exact partners; a letter that only
        // upper-cases correctly would fail on the Lower line.
        EXPECT_EQ(Upper(C(c.lower)), C(c.upper)) << c.lower;
        EXPECT_EQ(Lower(C(c.upper)), C(c.lower)) << c.upper;
    }
    EXPECT_EQ(Upper(C("ß µ 1ž")), C("ß µ 1Ž"));  // no single-byte partner
    // Only a to z change here: the accented letters at the start and end of the words stay
    // lower-case while the plain letters around them are raised.
    EXPECT_EQ(AsciiUpper(C("čaj a kůň")), C("čAJ A Kůň"));
}

TEST(Cp1250Test, ComparisonsInBothFlavours) {
    // The pair differs in case in an accented letter as well, so the locale version calls the
    // words equal and the ASCII version on the next line does not.
    EXPECT_TRUE(EqualsNoCase(C("Články"), C("ČLÁNKY")));
    EXPECT_FALSE(EqualsNoCaseAscii(C("Články"), C("ČLÁNKY")));
    EXPECT_TRUE(EqualsNoCaseAscii("Subject:", "SUBJECT:"));
    EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
    // Case has to be folded before the order is decided: by raw bytes "a" (0x61) comes after "A"
    // (0x41) and the sign would be the opposite. Only the sign of the result is checked, not its
    // size.
    EXPECT_LT(CompareNoCase("abc", "ABD"), 0);
    EXPECT_GT(CompareNoCaseAscii("b", "A"), 0);
    EXPECT_EQ(CompareNoCase("", ""), 0);
}

TEST(Cp1250Test, FoldingRemovesDiacriticsAndKeepsLength) {
    const std::string text = C("Příliš žluťoučký kůň úpěl ďábelské ódy, Łódź, őű, ß");
    const std::string folded = FoldDiacritics(text);
    // The sharp s has no base letter and stays as its Windows-1250 byte, so it is converted
    // separately and joined to the plain ASCII part.
    EXPECT_EQ(folded, "Prilis zlutoucky kun upel dabelske ody, Lodz, ou, " + C("ß"));
    // Equal length means that an offset found in the folded text points at the same character in
    // the original.
    EXPECT_EQ(folded.size(), text.size());
}

TEST(Cp1250Test, FoldingTakesEveryLetterOfTheRegionToItsBaseLetterInBothCases) {
    struct Case {
        const char* language;
        const char* accented;
        const char* base;
    };
    const std::vector<Case> cases = {
        {"Czech", "áčďéěíňóřšťúůýž", "acdeeinorstuuyz"},
        {"Czech capitals", "ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ", "ACDEEINORSTUUYZ"},
        {"Slovak", "äĺľôŕ", "allor"},
        {"Slovak capitals", "ÄĹĽÔŔ", "ALLOR"},
        {"Polish", "ąćęłńóśźż", "acelnoszz"},
        {"Polish capitals", "ĄĆĘŁŃÓŚŹŻ", "ACELNOSZZ"},
        {"Hungarian", "áéíóöőúüű", "aeiooouuu"},
        {"Hungarian capitals", "ÁÉÍÓÖŐÚÜŰ", "AEIOOOUUU"},
        {"the rest of the code page", "ăâîşţđçë ĂÂÎŞŢĐÇË", "aaistdce AAISTDCE"},
        {"no base letter", "ß µ ˇ˘˛´¨¸˝˙ §€–„°×÷¤", "ß µ ˇ˘˛´¨¸˝˙ §€–„°×÷¤"},
    };
    // SCOPED_TRACE adds the row's language to any failure below. The result goes back to UTF-8 so
    // that it can be compared with the literal and printed legibly; the last row must come out
    // unchanged.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        EXPECT_EQ(ToUtf8(FoldDiacritics(C(c.accented))), c.base);
    }
}

TEST(Cp1250Test, FoldingGivesAsciiLettersOrTheByteItselfAndAgreesWithCase) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const unsigned char folded = FoldDiacriticsByte(byte);
        // The test for below 0x80 comes first, so isalpha is asked only about ASCII values and the
        // locale cannot change the answer.
        EXPECT_TRUE(folded == byte || (folded < 0x80 && std::isalpha(folded))) << "byte " << b;
        // The search folds after upper-casing; the order must not matter.
        EXPECT_EQ(UpperByte(folded), FoldDiacriticsByte(UpperByte(byte))) << "byte " << b;
    }
    // The loop above would accept one ASCII letter turned into another, since the result is still
    // an ASCII letter. This line rules that out: the whole lower half must map to itself.
    for (int b = 0; b < 0x80; ++b) EXPECT_EQ(FoldDiacriticsByte(static_cast<unsigned char>(b)), b);
}

TEST(Cp1250Test, SortingPutsAccentedLettersBesideTheirBaseLetters) {
    // Each row sorts strictly before the next.
    const std::vector<std::string> ordered = {
        "", "abc", "caj", C("Čaj"), C("čaj"), "cak", "D", C("Ďábel"), "Dotaz", "z", C("Žába"),
    };
    // Neighbours are compared in both directions, so the order must be strict and must reverse its
    // sign when the arguments are swapped. The rows show that base letters decide first: both
    // accented forms of "caj" come before "cak" because j precedes k, and accent and case count
    // only when the base letters are equal.
    for (size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_LT(CompareForSorting(ordered[i], ordered[i + 1]), 0)
            << ToUtf8(ordered[i]) << " < " << ToUtf8(ordered[i + 1]);
        EXPECT_GT(CompareForSorting(ordered[i + 1], ordered[i]), 0);
    }
    EXPECT_EQ(CompareForSorting(C("čaj"), C("čaj")), 0);
}

// The sort key compared as bytes orders every pair of texts as CompareForSorting does: every
// single byte, texts that differ only in case or diacritics, prefixes, and the bytes 0 and 1
// that the key writes as two bytes.
TEST(Cp1250Test, SortKeysCompareAsTheSubjectOrder) {
    // Twenty chosen texts and four for each byte value make 1044 texts. Some occur twice, such as
    // "aa", which is built both by appending to "a" and by prepending to it; equal texts must get
    // equal keys.
    std::vector<std::string> texts = {"",         C("čaj"), "Caj",     "caj",     C("Čaj"),
                                      "CAJ",      C("ČAJ"), "cajovna", "caj ",    " caj",
                                      C("Ďábel"), "D",      "d",       C("Žába"), "zebra",
                                      "Zebra",    C("ß"),   C("Łódź"), "L",       "l"};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        texts.push_back(std::string(1, byte));
        texts.push_back(std::string("a") + byte);
        texts.push_back(std::string(1, byte) + "a");
        // Set against the same byte alone, this shows that a trailing byte 0 counts as a character
        // and that the shorter text sorts first.
        texts.push_back(std::string(1, byte) + '\0');
    }
    std::vector<std::string> keys;
    for (const std::string& text : texts) keys.push_back(SortKey(text));
    // Both comparisons promise only a sign, so their results are reduced to -1, 0 or 1 before they
    // are compared.
    const auto sign = [](int value) { return (value > 0) - (value < 0); };
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = 0; j < texts.size(); ++j) {
            // std::string::compare orders chars as unsigned bytes, so bytes from 0x80 up sort
            // after ASCII even where char is signed. Running j from 0 covers each pair both ways
            // round and each text against itself.
            ASSERT_EQ(sign(keys[i].compare(keys[j])), sign(CompareForSorting(texts[i], texts[j])))
                << ::testing::PrintToString(texts[i]) << " against "
                << ::testing::PrintToString(texts[j]);
        }
    }
}

}  // namespace
}  // namespace tolvaro::cp1250
