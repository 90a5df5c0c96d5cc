/*
 * Checks how a subject is reduced to the text that is compared between messages, and whether a
 * reply prefix was removed on the way. PartsOfSubject gives both results and ComparedSubject the
 * text alone, so the second test also holds the two functions to the same text. Both tests run
 * tables of subjects, and a failure names the subject concerned.
 */
#include "core/conversation/ComparedSubject.h"

#include <gtest/gtest.h>

namespace tolvaro::conversation {
namespace {

// Tags and prefixes come off in turn from the front: "  [R] Re: [R] Re: Dotaz" loses the spaces, a
// tag, a prefix, a tag and a prefix. Removal stops before it would leave nothing, so "Re:" and
// "[announce]" stay whole. The case of the remaining letters is kept.
TEST(ComparedSubjectTest, TakesOffListTagsAndReplyPrefixesOnly) {
    struct Case {
        const char* subject;
        const char* compared;
    } const cases[] = {
        {"Dotaz", "Dotaz"},
        {"Re: Dotaz", "Dotaz"},
        {"RE: re: Dotaz", "Dotaz"},
        {"Re[2]: Dotaz", "Dotaz"},
        {"Re(3): Dotaz", "Dotaz"},
        {"Re^4: Dotaz", "Dotaz"},
        {"Re : Dotaz", "Dotaz"},
        {"Fwd: Re: Odp: Dotaz", "Dotaz"},
        {"AW: WG: Anfrage", "Anfrage"},
        {"  [R] Re: [R] Re: Dotaz", "Dotaz"},
        {"[PATCH v2 3/7] iio: adc: add driver", "iio: adc: add driver"},
        {"Re: [PATCH 2/8] iio: adc", "iio: adc"},
        {"[Twisted-Python] Re: error", "error"},
        // Words that begin as a prefix does, and numbers, stay.
        {"Registry: keys", "Registry: keys"},
        {"Re-add filter_type", "Re-add filter_type"},
        {"2 simple questions", "2 simple questions"},
        {"3.01 release notes", "3.01 release notes"},
        {"Rezervace", "Rezervace"},
        // A tag that is all there is, or brackets inside brackets, stay.
        {"[Twisted-Python] [andrea@example.org: Re: error]", "[andrea@example.org: Re: error]"},
        {"[R] [Fwd: Re: [Fwd: failure delivery]]", "[Fwd: Re: [Fwd: failure delivery]]"},
        {"[announce]", "[announce]"},
        {"[] Dotaz", "[] Dotaz"},
        {"Re:", "Re:"},
        {"", ""},
        {"None", "None"},
    };
    for (const Case& c : cases) EXPECT_EQ(ComparedSubject(c.subject), c.compared) << c.subject;
}

// Only a reply prefix says a message answers another; list tags, alone, say nothing.
TEST(ComparedSubjectTest, TellsWhetherAReplyPrefixWentBefore) {
    // A forward prefix counts like a reply prefix. A bare "Re:" gives false, because there it is
    // the subject itself and nothing is taken off.
    struct Case {
        const char* subject;
        bool replyPrefix;
    } const cases[] = {
        {"Dotaz", false},
        {"Re: Dotaz", true},
        {"RE: Dotaz", true},
        {"Aw: Anfrage", true},
        {"Odp: Dotaz", true},
        {"Re[2]: Dotaz", true},
        {"Fwd: Dotaz", true},
        {"[R] Re: Dotaz", true},
        {"Re: [PATCH 2/8] iio: adc", true},
        {"[PATCH v2 3/7] iio: adc: add driver", false},
        {"[Twisted-Python] error", false},
        {"Registry: keys", false},
        {"Re:", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PartsOfSubject(c.subject).replyPrefix, c.replyPrefix) << c.subject;
        EXPECT_EQ(PartsOfSubject(c.subject).compared, ComparedSubject(c.subject)) << c.subject;
    }
}

}  // namespace
}  // namespace tolvaro::conversation
