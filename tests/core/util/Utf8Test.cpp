/*
 * Checks UTF-8 encoding and decoding one character at a time, at the bounds of each sequence
 * length and on malformed input. Encoded wraps Append for a single character; Decoded calls Decode
 * over a whole text, so that the tests also see where decoding resumes after an error.
 */
#include "core/util/Utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tolvaro::utf8 {
namespace {

std::string Encoded(char32_t ch) {
    std::string out;
    Append(out, ch);
    return out;
}

// The characters of a text, a malformed sequence giving nothing and one byte.
std::vector<std::optional<char32_t>> Decoded(std::string_view text) {
    std::vector<std::optional<char32_t>> characters;
    // The loop has no step of its own: Decode moves pos, and it must do so for malformed input too
    // or the loop would not end.
    for (size_t pos = 0; pos < text.size();) characters.push_back(Decode(text, pos));
    return characters;
}

TEST(Utf8Test, EachLengthEncodesAndDecodesAtItsBounds) {
    struct Case {
        char32_t ch;
        std::string bytes;
    };
    // The rows sit on both sides of each change of length: 0x7F is the last one-byte character,
    // 0x7FF the last of two bytes and 0xFFFF the last of three. The zero character is built with
    // an explicit count because the literal would give an empty string.
    const std::vector<Case> cases = {
        {0x00, std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x10D, "\xC4\x8D"},  // č
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},  // €
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},  // an emoji
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Encoded(c.ch), c.bytes) << std::hex << uint32_t(c.ch);
        size_t pos = 0;
        EXPECT_EQ(Decode(c.bytes, pos), c.ch) << std::hex << uint32_t(c.ch);
        EXPECT_EQ(pos, c.bytes.size());
    }
}

TEST(Utf8Test, WhatUtf8CannotCarryIsEncodedAsTheReplacementCharacter) {
    // U+D800 is a surrogate and 0x110000 is one past the last Unicode character; neither has a
    // valid UTF-8 form.
    EXPECT_EQ(Encoded(0xD800), "\xEF\xBF\xBD");
    EXPECT_EQ(Encoded(0x110000), "\xEF\xBF\xBD");
}

TEST(Utf8Test, AFourByteSequenceAmongOthersIsOneCharacter) {
    const std::vector<std::optional<char32_t>> expected = {U'a', 0x1F600, 0x10D, U'z'};
    EXPECT_EQ(Decoded("a\xF0\x9F\x98\x80\xC4\x8Dz"), expected);
}

TEST(Utf8Test, AMalformedSequenceGivesNothingAndMovesOneByte) {
    using Characters = std::vector<std::optional<char32_t>>;
    struct Case {
        const char* name;
        std::string bytes;
        Characters expected;
    };
    // An error consumes one byte, so three bytes of a cut sequence give three empty results, and
    // the "a" after a broken one is still read. The overlong "\xC1\x81" would carry 0x41, the
    // letter A, which has to be written as one byte.
    const std::vector<Case> cases = {
        {"lone continuation",
         "\x80"
         "a",
         {std::nullopt, U'a'}},
        {"invalid lead",
         "\xFF"
         "a",
         {std::nullopt, U'a'}},
        {"cut short", "\xF0\x9F\x98", {std::nullopt, std::nullopt, std::nullopt}},
        {"broken continuation",
         "\xE2\x82"
         "a",
         {std::nullopt, std::nullopt, U'a'}},
        {"overlong two bytes", "\xC1\x81", {std::nullopt, std::nullopt}},
        {"overlong four bytes", "\xF0\x80\x80\x80", Characters(4, std::nullopt)},
        {"surrogate", "\xED\xA0\x80", Characters(3, std::nullopt)},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", Characters(4, std::nullopt)},
    };
    for (const Case& c : cases) EXPECT_EQ(Decoded(c.bytes), c.expected) << c.name;
}

}  // namespace
}  // namespace tolvaro::utf8
