#include "core/conversation/MessageIdList.h"

#include "core/util/TextHelpers.h"

namespace tolvaro::conversation {
namespace {

// Longer IDs are no IDs: the line length limit of mail is 998 bytes.
constexpr size_t kMaxIdLength = 998;

// Skips a comment or a quoted string that starts at text[i]; returns the position after it
// (the end of the text when it is not closed). Comments nest; a backslash quotes the next byte.
size_t SkipEnclosed(std::string_view text, size_t i) {
    const char open = text[i];
    const char close = open == '(' ? ')' : '"';
    int depth = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
        } else if (c == close && depth > 0 && (--depth == 0)) {
            return i + 1;
        } else if (c == open && (open == '(' || depth == 0)) {
            ++depth;
        }
    }
    return text.size();
}

template <typename Visit>
void ForEachBracketedId(std::string_view text, Visit&& visit) {
    std::string id;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(' || c == '"') {
            i = SkipEnclosed(text, i);
            continue;
        }
        if (c != '<') {
            ++i;
            continue;
        }
        // An ID runs to the next '>'; a '<' before it starts the ID afresh.
        id.clear();
        size_t j = i + 1;
        bool closed = false;
        for (; j < text.size(); ++j) {
            const char d = text[j];
            if (d == '>') {
                closed = true;
                break;
            }
            if (d == '<') break;
            if (!IsSpaceOrBreak(d)) id += d;
        }
        if (closed && !id.empty() && id.size() <= kMaxIdLength) visit(id);
        i = closed ? j + 1 : j;
    }
}

// Words with an "@" in a field that has no brackets: "a1@example.cz, b2@example.cz".
template <typename Visit>
void ForEachBareId(std::string_view text, Visit&& visit) {
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '(' || c == '"') {
            i = SkipEnclosed(text, i);
            continue;
        }
        if (IsSpaceOrBreak(c) || c == ',' || c == ';') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsSpaceOrBreak(text[end]) && text[end] != ',' &&
               text[end] != ';' && text[end] != '(' && text[end] != '"') {
            ++end;
        }
        const std::string_view word = text.substr(i, end - i);
        const size_t at = word.find('@');
        if (at != std::string_view::npos && at > 0 && at + 1 < word.size() &&
            word.size() <= kMaxIdLength) {
            visit(std::string(word));
        }
        i = end;
    }
}

template <typename Visit>
void ForEachId(std::string_view text, Visit&& visit) {
    bool any = false;
    ForEachBracketedId(text, [&](const std::string& id) {
        any = true;
        visit(id);
    });
    if (!any && text.find('<') == std::string_view::npos) ForEachBareId(text, visit);
}

}  // namespace

std::vector<std::string> MessageIdsOf(std::string_view field) {
    std::vector<std::string> ids;
    ForEachId(field, [&](const std::string& id) { ids.push_back(id); });
    return ids;
}

std::string OwnMessageIdOf(std::string_view field) {
    std::string first;
    ForEachId(field, [&](const std::string& id) {
        if (first.empty()) first = id;
    });
    return first;
}

std::string ParentIdOf(std::string_view inReplyTo) {
    std::string last;
    ForEachId(inReplyTo, [&](const std::string& id) { last = id; });
    return last;
}

}  // namespace tolvaro::conversation
