/*
 * Checks the base64 encoder, its appending and line-cutting forms, and the decoder under three
 * padding rules, against fixed tables. Well-formed texts have to decode alike under every rule,
 * while texts with missing or misplaced padding carry one expected result per rule. The tests
 * share only constant data, so they can run in any order.
 */
#include "core/util/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tolvaro::base64 {
namespace {

struct Vector {
    // A view with its own length, because one vector ends in a zero byte that a C string would
    // lose.
    std::string_view bytes;
    std::string_view encoded;
};

// RFC 4648, section 10, and a byte of every high bit.
constexpr Vector kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
    {"\xFF\xFE\xFD", "//79"},
    {std::string_view("\xC5\xBE\x00", 3), "xb4A"},
};

TEST(Base64Test, EncodesAndEveryReaderDecodesTheStandardVectors) {
    for (const Vector& v : kVectors) {
        SCOPED_TRACE(std::string(v.encoded));
        EXPECT_EQ(Encode(v.bytes), v.encoded);
        for (Padding padding : {Padding::EndsGroup, Padding::EndsText, Padding::Skipped})
            EXPECT_EQ(Decode(v.encoded, padding), v.bytes);
    }
}

TEST(Base64Test, AppendsAfterWhatIsThere) {
    std::string out = "=?UTF-8?B?";
    Append(out, "foob");
    EXPECT_EQ(out, "=?UTF-8?B?Zm9vYg==");
}

struct LineCase {
    size_t byteCount;
    std::string_view lineEnd;
    std::string expected;
};

// 57 bytes fill a line of 76 characters exactly, as mail writers wrap bodies and attachments.
TEST(Base64Test, CutsTheEncodingIntoLinesEachClosed) {
    const std::string group = Encode("aaa");  // "YWFh"
    std::string full;
    // Each group turns 3 bytes into 4 characters, so 19 groups make 57 bytes and 76 characters.
    for (int i = 0; i < 19; ++i) full += group;
    const LineCase cases[] = {
        {0, "\n", ""},
        {1, "\n", "YQ==\n"},
        {57, "\r\n", full + "\r\n"},
        {58, "\n", full + "\nYQ==\n"},
        {114, "\n", full + "\n" + full + "\n"},
    };
    // No bytes give no line at all, and 114 bytes give two full lines without an empty one after
    // them; 58 bytes push a single "a" onto a second, padded line.
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.byteCount);
        EXPECT_EQ(Lines(std::string(c.byteCount, 'a'), 76, c.lineEnd), c.expected);
    }
}

struct LenientCase {
    std::string_view text;
    std::string_view endsGroup;
    std::string_view endsText;
    std::string_view skipped;
};

// Mail writers leave out padding, break lines and put "=" in the middle; each reader keeps the
// rule its part of a message has always been read by.
TEST(Base64Test, ReadersDifferOnlyInPaddingAndShortGroups) {
    const LenientCase cases[] = {
        {"Zm9v\r\nYmFy", "foobar", "foobar", "foobar"},
        {"Zm9vYg", "foo", "foo", "foob"},
        {"Zg==Zg==", "ff", "f", "f\x06`"},
        {"Zm9v*!Ym Fy", "foobar", "foobar", "foobar"},
        {"Zm=v", "f", "f", "fk"},
    };
    // "Zg==Zg==" shows the three rules: decoding resumes after the padded group ("ff"), stops at
    // the first padding ("f"), or drops each "=" and reads "ZgZg" as one group of the bytes 66 06
    // 60. An unpadded short group at the end, as in "Zm9vYg", gives its byte only under Skipped.
    for (const LenientCase& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Decode(c.text, Padding::EndsGroup), c.endsGroup);
        EXPECT_EQ(Decode(c.text, Padding::EndsText), c.endsText);
        EXPECT_EQ(Decode(c.text, Padding::Skipped), c.skipped);
    }
}

TEST(Base64Test, ValuesOfTheAlphabetAndNoneElsewhere) {
    EXPECT_EQ(Value('A'), 0);
    EXPECT_EQ(Value('a'), 26);
    EXPECT_EQ(Value('0'), 52);
    EXPECT_EQ(Value('+'), 62);
    EXPECT_EQ(Value('/'), 63);
    EXPECT_EQ(Value('='), -1);
    EXPECT_EQ(Value('-'), -1);
    // Where char is signed this byte is negative, and it must still answer -1.
    EXPECT_EQ(Value('\xC3'), -1);
}

}  // namespace
}  // namespace tolvaro::base64
