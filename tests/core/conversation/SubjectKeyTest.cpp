/*
 * Checks the key by which subjects are compared, and the test for keys too common to join messages
 * by. SubjectKeyOf reads code page 1250 unless told that the text is UTF-8, and
 * IsGenericSubjectKey judges the key it returns, not the subject itself. Much of the checking runs
 * one subject through both encodings, whose results must match.
 */
#include "core/conversation/SubjectKey.h"

#include <gtest/gtest.h>

#include <string>

#include "core/util/Cp1250.h"

namespace tolvaro::conversation {
namespace {

// None in exactly this spelling gives an empty key, but NONE is an ordinary subject, so the two
// must be told apart before the case is folded.
TEST(SubjectKeyTest, FoldsCaseDiacriticsAndBlanks) {
    // The first literal is split after \xc8 because a hex escape takes in every hex digit that
    // follows: with the a directly behind it, it would read as \xc8a.
    struct Case {
        const char* subject;  // code page 1250: \xc8 Č, \xe1 á
        const char* key;
    } const cases[] = {
        {"\xc8"
         "aj  a k\xe1va",
         "CAJ A KAVA"},
        {"caj a kava", "CAJ A KAVA"},
        {"  caj\t a\r\nkava  ", "CAJ A KAVA"},
        {"None", ""},
        {"NONE", "NONE"},
        {"", ""},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(SubjectKeyOf(c.subject), c.key) << c.subject;
}

// A generic word counts only when it is the whole subject: help is generic, help with lm() is not.
// An empty key is generic too.
TEST(SubjectKeyTest, GenericSubjectsJoinNothing) {
    struct Case {
        const char* subject;  // code page 1250: \xf8 ř, \xec ě
        bool generic;
    } const cases[] = {
        {"(no subject)", true},
        {"(bez p\xf8"
         "edm\xect"
         "u)",
         true},
        {"No Subject", true},
        {"help", true},
        {"Hello", true},
        {"?", true},
        {"ok", true},
        {"", true},
        {"Dotaz", false},
        {"gcc 14", false},
        {"help with lm()", false},
        {"(fwd) meeting notes", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsGenericSubjectKey(SubjectKeyOf(c.subject)), c.generic) << c.subject;
        EXPECT_EQ(IsGenericSubjectKey(SubjectKeyOf(cp1250::ToUtf8(c.subject), TextEncoding::Utf8)),
                  c.generic)
            << c.subject;
    }
}

// Every character of the code page, alone, between letters and beside blanks: the key of the
// UTF-8 form is the UTF-8 form of the key, so both encodings join the same subjects.
TEST(SubjectKeyTest, Utf8KeysAreThoseOfCodePage1250) {
    std::vector<std::string> subjects = {"None", "NONE", "", "  ", "\xA0x\xA0\xA0y\xA0"};
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        subjects.push_back(std::string(1, c));
        subjects.push_back(std::string("a") + c + "b " + c + c);
        subjects.push_back(std::string(" \t") + c + "\xA0 z");
    }
    for (const std::string& subject : subjects) {
        EXPECT_EQ(SubjectKeyOf(cp1250::ToUtf8(subject), TextEncoding::Utf8),
                  cp1250::ToUtf8(SubjectKeyOf(subject)))
            << subject;
    }
}

// The last row holds a byte that is not valid UTF-8: it becomes U+FFFD in the key, and the text
// after it is still folded.
TEST(SubjectKeyTest, Utf8BeyondCodePage1250) {
    struct Case {
        const char* subject;
        const char* key;
    } const cases[] = {
        {"Привет  мир", "ПРИВЕТ МИР"},        {"ПРИВЕТ мир", "ПРИВЕТ МИР"},
        {"Jørgen Ωmega", "JORGEN ΩMEGA"},     {"日本語の\u3000テスト", "日本語の テスト"},
        {"e\u0301te\u2009\u2009x", "ETE X"},  {"\u00A0a\u202Fb\u00A0", "A B"},
        {"bad \xFF byte", "BAD \uFFFD BYTE"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubjectKeyOf(c.subject, TextEncoding::Utf8), c.key) << c.subject;
}

}  // namespace
}  // namespace tolvaro::conversation
