// Case-insensitive tests of the import on bytes, folding only the ASCII letters a to z, without
// building upper-cased copies: they run on every line of every message.
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace tolvaro::mail {

inline char AsciiUpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// The 0-based position of the first occurrence of the part, which the caller has already
// upper-cased, or npos; an empty part is never found. A part that starts with anything but a
// letter (the end-of-message lines, "=?") is looked for with memchr, which skips most of a line
// at once.
inline size_t FindUpper(std::string_view text, std::string_view upperPart) {
    if (upperPart.empty() || upperPart.size() > text.size()) return std::string_view::npos;
    const char first = upperPart.front();
    const bool letter = first >= 'A' && first <= 'Z';
    const auto restMatches = [&](size_t at) {
        return std::equal(upperPart.begin() + 1, upperPart.end(), text.begin() + at + 1,
                          [](char upper, char c) { return AsciiUpperChar(c) == upper; });
    };
    const size_t last = text.size() - upperPart.size();
    for (size_t at = 0; at <= last; ++at) {
        if (letter) {
            if (AsciiUpperChar(text[at]) != first) continue;
        } else {
            const void* hit = std::memchr(text.data() + at, first, last - at + 1);
            if (!hit) return std::string_view::npos;
            at = static_cast<size_t>(static_cast<const char*>(hit) - text.data());
        }
        if (restMatches(at)) return at;
    }
    return std::string_view::npos;
}

inline bool ContainsUpper(std::string_view text, std::string_view upperPart) {
    return FindUpper(text, upperPart) != std::string_view::npos;
}

// The text after the first occurrence of the upper-cased part; nothing when there is none.
inline std::optional<std::string_view> RestAfterUpper(std::string_view text,
                                                      std::string_view upperPart) {
    const size_t at = FindUpper(text, upperPart);
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + upperPart.size());
}

// Whether the text starts with the upper-cased prefix; an empty prefix never matches.
inline bool StartsWithUpper(std::string_view text, std::string_view upperPrefix) {
    return !upperPrefix.empty() && text.size() >= upperPrefix.size() &&
           ContainsUpper(text.substr(0, upperPrefix.size()), upperPrefix);
}

// Leading bytes with codes 0 to 32 removed, as the header rules take "white space".
inline std::string_view TrimLeftControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32) text.remove_prefix(1);
    return text;
}

}  // namespace tolvaro::mail
