/*
 * Checks how subjects lose reply prefixes and how author, subject and date are tidied. Two
 * strippers work from the same kind of prefix list: the first matches an entry wherever it fits at
 * the front, the second also demands a word end after a letter or digit and removes bracketed
 * tags. The cleaning functions work in place and put "None" where nothing is left.
 */
#include "core/import/FieldCleanup.h"

#include <gtest/gtest.h>

#include "core/settings/ImportRules.h"

namespace tolvaro::import {
namespace {

// Entries are removed repeatedly from the front, along with the blanks between them: "Re: Re[2]:
// (Fwd) Dotaz" loses "Re", ":", "Re", "[2]", ":" and "(Fwd)" in turn. An entry later in the
// subject stays.
TEST(FieldCleanupTest, StripReplyPrefixes) {
    const std::vector<std::string> small = {":", "Re", "[2]", "(Fwd)"};
    const std::vector<std::string> builtIn = settings::BuiltInReplyPrefixes();
    struct Case {
        const std::vector<std::string>* prefixes;
        const char* subject;
        const char* stripped;
    } const cases[] = {
        {&small, "Re: Re[2]: (Fwd) Dotaz", "Dotaz"},
        {&small, "Registry", "gistry"},  // no word boundary needed
        {&small, "  RE: dotaz", "dotaz"},
        {&small, "Re:", ""},
        {&small, "   ", " "},  // leading spaces go, but never the last character
        {&small, "Dotaz: Re", "Dotaz: Re"},
        {&builtIn, "Re: FWD: [dt] Tiskarna", "Tiskarna"},
        {&builtIn, "\"FWD\" x", "x"},
        {&builtIn, "Re(2x): 5 let", "let"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripReplyPrefixes(c.subject, *c.prefixes), c.stripped) << c.subject;
}

// The mail-file kinds: entries ending in a letter or digit only at a word end, list tags whole.
TEST(FieldCleanupTest, StripMailReplyPrefixes) {
    const std::vector<std::string> small = {":", "Re", "[2]", "(Fwd)"};
    const std::vector<std::string> builtIn = settings::BuiltInReplyPrefixes();
    // "Registry" keeps its front because a letter follows "Re", while "RE:dotaz" loses it because
    // a colon follows.
    struct Case {
        const std::vector<std::string>* prefixes;
        const char* subject;
        const char* stripped;
    } const cases[] = {
        {&small, "Re: [R] Re[2]: (Fwd) Dotaz", "Dotaz"},
        {&small, "Registry", "Registry"},
        {&small, "Re", ""},
        {&small, "RE:dotaz", "dotaz"},
        {&builtIn, "40% OFF", "40% OFF"},
        {&builtIn, "4 kola", "kola"},
        {&builtIn, "[R] lm() a NA", "lm() a NA"},
        {&builtIn, "Re: [OpenWrt-Devel] [PATCH] x", "x"},
        {&builtIn, "[R] Re: [R] Dotaz", "Dotaz"},
        {&builtIn, "FWD: FWDx", "FWDx"},
        {&builtIn, "[] prazdny", "] prazdny"},  // no tag: the entry "[" as before
        {&builtIn, "[neuzavreny tag", "neuzavreny tag"},
        {&builtIn,
         "Re: \xC8"
         "esk\xFD",
         "\xC8"
         "esk\xFD"},
        {&small,
         "Re\xE8"
         "i",
         "Re\xE8"
         "i"},  // "Re" before a Czech letter is no prefix
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripMailReplyPrefixes(c.subject, *c.prefixes), c.stripped) << c.subject;

    // The subject holds just a prefix and a tag, so it empties and becomes "None", as does the
    // empty date.
    MessageFields fields{" Jan ", "Re: [R]  ", ""};
    CleanMailFileFields(fields, small);
    EXPECT_EQ(fields, (MessageFields{"Jan", "None", "None"}));
}

// Literal quotes in the author go before decoding, so quotes that come out of an encoded word
// survive, as in =22Eva=22. Prefixes go after decoding, since "Re=3A_Dotaz" shows its prefix only
// then. Emptiness is judged last, once blanks and control characters at the ends are gone.
TEST(FieldCleanupTest, CleanFieldsInTheirOrder) {
    const std::vector<std::string> prefixes = {":", "Re"};
    struct Case {
        MessageFields raw;
        MessageFields clean;
    } const cases[] = {
        {{"Jan", "=?ISO-8859-2?Q?Re=3A_Dotaz?=", "1 Jan"}, {"Jan", "Dotaz", "1 Jan"}},
        {{"\"Jan Novak\" <jan@x.cz>", "s", "d"}, {"Jan Novak <jan@x.cz>", "s", "d"}},
        {{"=?ISO-8859-2?Q?=22Eva=22?=", "s", "d"}, {"\"Eva\"", "s", "d"}},
        {{"\"\"", "Re:", " \t"}, {"None", "None", "None"}},
        {{" a\t", "s \x01",
          "\x1F"
          "d "},
         {"a", "s", "d"}},
    };
    for (const Case& c : cases) {
        MessageFields fields = c.raw;
        CleanFields(fields, prefixes);
        EXPECT_EQ(fields, c.clean) << c.raw.author << " / " << c.raw.subject;
    }
}

}  // namespace
}  // namespace tolvaro::import
