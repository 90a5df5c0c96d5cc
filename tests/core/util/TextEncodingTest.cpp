/*
 * Checks conversion between UTF-8 and the encoding a text is kept in. Typed text loses nothing
 * valid when the target is UTF-8, but gets a base letter or "?" for what code page 1250 lacks;
 * text already in the code page has to survive the way to UTF-8 and back.
 */
#include "core/util/TextEncoding.h"

#include <gtest/gtest.h>

#include "core/util/Cp1250.h"

namespace tolvaro::text {
namespace {

struct Case {
    const char* name;
    std::string input;
    TextEncoding encoding;
    std::string fromUtf8;  // what a typed text becomes in the encoding
};

TEST(TextEncodingTest, TypedTextKeepsEveryCharacterInUnicodeAndIsSubstitutedInTheCodePage) {
    const Case cases[] = {
        {"a code-page letter", "Život", TextEncoding::Cp1250, cp1250::FromUtf8("Život")},
        {"a letter the code page lacks", "jøran", TextEncoding::Cp1250, "joran"},
        {"a narrow no-break space", "10:30\u202FPM", TextEncoding::Cp1250, "10:30?PM"},
        {"every character in UTF-8", "jøran 10:30\u202FPM 日本 😀", TextEncoding::Utf8,
         "jøran 10:30\u202FPM 日本 😀"},
        {"a zero-width space kept in UTF-8", "a\u200Bb", TextEncoding::Utf8, "a\u200Bb"},
        {"invalid bytes as U+FFFD",
         "a\xFF"
         "b\xC3",
         TextEncoding::Utf8,
         "a\uFFFD"
         "b\uFFFD"},
    };
    for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.input, c.encoding), c.fromUtf8) << c.name;
}

TEST(TextEncodingTest, EveryCodePageByteReachesUnicodeAndComesBack) {
    std::string all;
    // Zero is left out; the other 255 values include those to which code page 1250 assigns no
    // character.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    const std::string utf8 = Converted(all, TextEncoding::Cp1250, TextEncoding::Utf8);
    EXPECT_TRUE(IsValidUtf8(utf8));
    EXPECT_EQ(utf8, ToUtf8(all, TextEncoding::Cp1250));
    // The way back can only match if no two bytes became the same character, so unassigned bytes
    // may not share one substitute.
    EXPECT_EQ(Converted(utf8, TextEncoding::Utf8, TextEncoding::Cp1250), all);
    EXPECT_EQ(ToUtf8(utf8, TextEncoding::Utf8), utf8);
}

}  // namespace
}  // namespace tolvaro::text
