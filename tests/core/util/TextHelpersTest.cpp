/*
 * Checks the small text and file helpers on tables of inputs and results, mostly at their edges:
 * empty texts, texts of nothing but blanks, lone quotes and missing files. Only the last test
 * touches the disk, in a temporary directory that it makes and removes itself.
 */
#include "core/util/TextHelpers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace tolvaro {
namespace {

TEST(TextHelpersTest, StripLeadingSpacesKeepsTheLastCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},       {" ", " "},     {"   ", " "},       {"  a", "a"},
        {"a  ", "a  "}, {"\ta", "\ta"}, {"  x y ", "x y "},
    };
    // Stripping stops while one character remains, so "   " becomes " " and not an empty text.
    // Tabs are not stripped.
    for (const auto& [in, out] : cases) EXPECT_EQ(StripLeadingSpaces(in), out) << '[' << in << ']';
}

TEST(TextHelpersTest, StartsWithInBothCaseModes) {
    struct Case {
        const char* text;
        const char* prefix;
        bool caseSensitive;
        bool expected;
    };
    const std::vector<Case> cases = {
        {"Subject: x", "Subject:", true, true},
        {"subject: x", "Subject:", true, false},
        {"subject: x", "Subject:", false, true},
        {"Re", "Re:", false, false},
        {"Registry", "Re", false, true},
        {"anything", "", false, false},
        {"", "", true, false},
    };
    // An empty prefix matches nothing, not even an empty text, unlike the usual rule for prefixes.
    for (const auto& c : cases)
        EXPECT_EQ(StartsWith(c.text, c.prefix, c.caseSensitive), c.expected)
            << c.text << " / " << c.prefix;
}

TEST(TextHelpersTest, PosNoCaseIsOneBased) {
    // The text sought comes first. "Content-Type: multipart; " takes 25 characters, so the match
    // is at 26; 0 means not found and is also the answer for an empty text sought.
    EXPECT_EQ(PosNoCase("boundary=", "Content-Type: multipart; BOUNDARY=x"), 26u);
    EXPECT_EQ(PosNoCase("x", "abc"), 0u);
    EXPECT_EQ(PosNoCase("", "abc"), 0u);
    EXPECT_EQ(PosNoCase("A", "a"), 1u);
}

TEST(TextHelpersTest, UnquoteRemovesOneQuoteAtEachEnd) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"\"FWD\"", "FWD"}, {"\"", ""},   {"\"\"", ""}, {"\"\"x\"\"", "\"x\""},
        {"\"a", "a"},       {"a\"", "a"}, {"", ""},     {"'a'", "'a'"},
    };
    // The ends are handled separately, so a quote at one end goes without a partner, while a lone
    // quote counts once and leaves an empty text.
    for (const auto& [in, out] : cases) EXPECT_EQ(Unquote(in), out) << in;
}

TEST(TextHelpersTest, TrimControlsRemovesCodesUpTo32) {
    // The length of 9 keeps the leading zero byte in the input; the blank between "a" and "b"
    // stays, as only the ends are trimmed.
    EXPECT_EQ(TrimControls(std::string("\0\t a b\r\n ", 9)), "a b");
    EXPECT_EQ(TrimControls(" \x01 "), "");
}

TEST(TextHelpersTest, CollapsedBlanksAreAppended) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  Jan \t Novak  <j@x.cz>\t", "Jan Novak <j@x.cz>"},
        {"Eva", "Eva"},
        {" \t ", ""},
        {"", ""},
        {"a\nb", "a\nb"},  // only blanks and tabs
    };
    for (const auto& c : cases) {
        // Starting with ">" shows that the existing text stays and that leading blanks vanish
        // instead of becoming one space after it.
        std::string out = ">";
        AppendCollapsedBlanks(out, c.text);
        EXPECT_EQ(out, std::string(">") + c.expected) << c.text;
    }
}

// The three kinds of blank the readers tell apart: within a line, between the words of a header,
// and any control byte.
TEST(TextHelpersTest, KindsOfBlank) {
    struct Case {
        char c;
        bool spaceOrTab, spaceOrBreak, controlOrSpace;
    };
    // '\xA0' is negative where char is signed, so a plain signed comparison with the space would
    // wrongly take it for a control byte.
    const Case cases[] = {
        {' ', true, true, true},       {'\t', true, true, true},   {'\r', false, true, true},
        {'\n', false, true, true},     {'\0', false, false, true}, {'\x1F', false, false, true},
        {'\xA0', false, false, false}, {'a', false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(IsSpaceOrTab(c.c), c.spaceOrTab);
        EXPECT_EQ(IsSpaceOrBreak(c.c), c.spaceOrBreak);
        EXPECT_EQ(IsControlOrSpace(c.c), c.controlOrSpace);
    }
}

TEST(TextHelpersTest, FileSizeAndDirectoryChecks) {
    // The process ID keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tolvaro-texthelpers-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so all five bytes are written
    // before the size is asked.
    std::ofstream(dir / "f.txt") << "12345";

    EXPECT_EQ(FileSizeOf((dir / "f.txt").string()), 5);
    EXPECT_EQ(FileSizeOf((dir / "missing").string()), -1);
    // A directory answers -1 just as a missing file does.
    EXPECT_EQ(FileSizeOf(dir.string()), -1);
    EXPECT_TRUE(DirectoryUsable(dir.string()));
    EXPECT_TRUE(DirectoryUsable(dir.string() + "/"));
    EXPECT_FALSE(DirectoryUsable((dir / "missing").string()));
    EXPECT_FALSE(DirectoryUsable((dir / "f.txt").string()));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvaro
