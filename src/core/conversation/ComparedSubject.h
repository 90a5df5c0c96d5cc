// What of a subject as it was sent takes part where subjects are compared (the subject order,
// the subject joining of threads): the subject without the list tags and reply prefixes in
// front of it, so that "[R] Re: Fwd: Dotaz" stands beside "Dotaz". What is stored and shown
// keeps them.
//
// A list tag is "[" and "]" around at least one character, none of them a bracket ("[R]",
// "[PATCH v2 3/7]", "[Twisted-Python]"). A reply prefix is one of the
// words mail programs write (Re, Fw, Fwd, Aw, Wg, Sv, Vs, Odp, Antw, Rif, Tr, Ynt, Réf, Enc,
// in any letter case), perhaps with a count ("Re[2]", "Re(3)", "Re^4"), and then a colon, so
// that words which merely begin the same ("Registry", "Re-add", "Rezervace") or a leading
// number ("2 simple questions", "3.01 release notes") stay. Both are taken off, with the blanks
// after them, for as long as one stands first and something follows it.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::conversation {

// Bytes of code page 1250 or UTF-8 alike: only ASCII letters, digits and punctuation decide.
std::string_view ComparedSubject(std::string_view subject);

// The subject as compared, and whether a reply prefix was among what went before it: a
// message whose subject says it answers or forwards another ("Re: [R] x", "[PATCH] Re: x")
// may join that one's thread by subject; "[PATCH v2 3/7] x" says nothing of the kind.
struct SubjectParts {
    std::string_view compared;
    bool replyPrefix = false;
};
SubjectParts PartsOfSubject(std::string_view subject);

}  // namespace tolvaro::conversation
