/*
 * Cuts list tags and reply prefixes off the front of a subject, one a turn, until neither stands
 * first or nothing would follow. The helpers only measure: each gives the length of what it
 * recognises, or 0, and PartsOfSubject does the cutting. The results are views into the caller's
 * bytes, so those must outlive them.
 */
#include "core/conversation/ComparedSubject.h"

#include <array>
#include <cstddef>

#include "core/util/TextHelpers.h"

namespace tolvaro::conversation {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view WithoutLeadingBlanks(std::string_view text) {
    while (!text.empty() && IsControlOrSpace(text.front())) text.remove_prefix(1);
    return text;
}

// The length of the list tag that begins the text, or 0.
size_t ListTagLength(std::string_view text) {
    if (text.size() < 3 || text.front() != '[') return 0;
    for (size_t i = 1; i < text.size(); ++i) {
        // A second "[" before the closing one means no tag: "[a[b] x" gives 0.
        if (text[i] == '[') return 0;
        // "[R]" closes at index 2 and gives 3; "[]" closes at 1 and gives 0.
        if (text[i] == ']') return i > 1 ? i + 1 : 0;
    }
    return 0;
}

// "[2]", "(2)" or "^2" after a prefix word; its length, or 0.
size_t CountLength(std::string_view text) {
    if (text.empty()) return 0;
    const char open = text.front();
    // '\0' means no closing mark, which is right for "^" and rules out every other character on
    // the next line.
    const char close = open == '[' ? ']' : open == '(' ? ')' : '\0';
    if (open != '^' && close == '\0') return 0;
    size_t i = 1;
    while (i < text.size() && IsDigit(text[i])) ++i;
    // A count needs at least one digit, so "[]" or a lone "^" is none.
    if (i == 1) return 0;
    if (close == '\0') return i;
    return i < text.size() && text[i] == close ? i + 1 : 0;
}

// The length of the reply prefix that begins the text, its colon included, or 0.
size_t ReplyPrefixLength(std::string_view text) {
    // "réf" in code page 1250 and in UTF-8.
    static constexpr std::array<std::string_view, 16> kWords = {"re",
                                                                "fw",
                                                                "fwd",
                                                                "aw",
                                                                "wg",
                                                                "sv",
                                                                "vs",
                                                                "odp",
                                                                "antw",
                                                                "rif",
                                                                "tr",
                                                                "ynt",
                                                                "enc",
                                                                "ref",
                                                                "r\xe9"
                                                                "f",
                                                                "r\xc3\xa9"
                                                                "f"};
    for (std::string_view word : kWords) {
        // The word must leave room for a colon; this also keeps text[i] below within the text.
        if (text.size() <= word.size()) continue;
        bool same = true;
        for (size_t i = 0; i < word.size() && same; ++i) same = AsciiLower(text[i]) == word[i];
        if (!same) continue;
        size_t length = word.size();
        // For "Re[2]: x" this is 2 + 3 = 5; the colon at index 5 then makes the prefix 6 long.
        length += CountLength(text.substr(length));
        while (length < text.size() && text[length] == ' ') ++length;
        // Without a colon the search goes on to the other words: "Fwd:" first matches "fw", stops
        // at the "d", and is found later as "fwd".
        if (length < text.size() && text[length] == ':') return length + 1;
    }
    return 0;
}

}  // namespace

SubjectParts PartsOfSubject(std::string_view subject) {
    SubjectParts parts{WithoutLeadingBlanks(subject), false};
    for (;;) {
        const size_t tag = ListTagLength(parts.compared);
        const size_t length = tag > 0 ? tag : ReplyPrefixLength(parts.compared);
        // A tag or a prefix that is all there is, is the subject.
        if (length == 0 || WithoutLeadingBlanks(parts.compared.substr(length)).empty()) {
            // "[R] Re:" ends here with "Re:" as the compared text and replyPrefix still false.
            return parts;
        }
        // Once set, the flag stays: "Re: [R] x" gives "x" and true, though a tag was cut last.
        if (tag == 0) parts.replyPrefix = true;
        // The length is above 0 here, so the text shrinks each turn and the loop ends. The blanks
        // must go too, as the helpers look only at the very front.
        parts.compared = WithoutLeadingBlanks(parts.compared.substr(length));
    }
}

std::string_view ComparedSubject(std::string_view subject) {
    return PartsOfSubject(subject).compared;
}

}  // namespace tolvaro::conversation
