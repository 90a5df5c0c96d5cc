// What the search dialog hands to a search run: the expression, its options, the extra
// conditions of the extended mode and the method. Texts are in the encoding of the searched
// database's texts (MessageStore::Texts): code page 1250 or UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolvaro::search {

// AND keeps the messages whose field contains the text; NOT keeps those whose field lacks it.
enum class ConditionMode { And, Not };

enum class SearchMethod {
    All = 0,      // every message
    WithinFound,  // only the messages of the found set
    Continue,     // the messages after the last found one; the new finds are added to the set
};

struct SearchRequest {
    std::string Expression;
    // Off: words and texts are compared upper-cased (the locale's case, diacritics kept; in UTF-8
    // unicode::FoldInto's kFoldCase).
    bool CaseSensitive = false;
    // On: words, texts and the extended conditions are compared with every letter folded to its
    // base letter (after upper-casing where that applies), so "zivot" finds "Život".
    bool IgnoreDiacritics = false;
    // The subject is scanned besides the message text.
    bool SubjectToo = true;
    // The author is scanned as well (the filter box, which looks for its words everywhere).
    bool AuthorToo = false;
    // The conditions and the limit apply only in the extended mode.
    bool Extended = false;
    std::string SubjectText;
    ConditionMode SubjectMode = ConditionMode::And;
    std::string AuthorText;
    ConditionMode AuthorMode = ConditionMode::And;
    std::string DateText;
    ConditionMode DateMode = ConditionMode::And;
    // Stop after this many matches; 0 means no limit.
    int32_t Limit = 0;
    SearchMethod Method = SearchMethod::All;
};

// The limit from the count field's text: its decimal value in the extended mode, 0 otherwise. A
// text that is not a decimal number (empty, holding hexadecimal letters, too large) gives 0.
int32_t LimitFromCountText(std::string_view text, bool extended);

}  // namespace tolvaro::search
