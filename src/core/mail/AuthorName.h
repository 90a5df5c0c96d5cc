// The name and the address of a stored author field, for showing people by their names and
// writing to their addresses. The forms lists hold:
//
//   Andrea Arcangeli <andrea@suse.de>             name and address
//   "Last, First" <a@b.cz>                        a quoted name (backslash escapes undone)
//   andrea@suse.de (Andrea Arcangeli)             an address with the name as a comment
//   ripley at stats.ox.ac.uk (Prof Brian Ripley)  the same with the web archives' " at "
//   <a@b.cz>, a@b.cz                              an address alone: it is the name too
//   Jan Novák                                     a name alone (the text kinds)
//
// Stored fields have their encoded words decoded already, in code page 1250 or UTF-8; only
// ASCII marks (quotes, brackets, parentheses, "@") decide, so both encodings work alike. GMime's
// address parser is not used: it would decode encoded words a second time and takes the text
// for UTF-8. Blanks are trimmed and collapsed in both parts.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::mail {

struct AuthorName {
    std::string name;     // never empty unless the field is
    std::string address;  // "" when the field names none
    bool operator==(const AuthorName&) const = default;
};

AuthorName AuthorNameOf(std::string_view field);

}  // namespace tolvaro::mail
