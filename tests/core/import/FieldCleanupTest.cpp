#include "import/FieldCleanup.h"

#include <gtest/gtest.h>

#include "settings/AppSettings.h"

namespace tolvaro::import {
namespace {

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
