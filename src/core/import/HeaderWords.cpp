/*
 * Replaces the encoded words inside a header value by their decoded bytes. DecodeHeaderWord looks
 * for each "=?" and lets EncodedWordAt judge whether a complete word starts there; the text
 * between recognised words is copied over. The charset name decides only whether a word is
 * accepted, and plays no part in the decoding.
 */
#include "import/HeaderWords.h"

#include <array>
#include <optional>

#include "import/AsciiText.h"
#include "import/Codecs.h"

namespace tolvaro::import {
namespace {

constexpr std::array<std::string_view, 4> kCharsets = {"ISO-8859-1", "ISO-8859-2", "WINDOWS-1250",
                                                       "US-ASCII"};

bool IsKnownCharset(std::string_view name) {
    // Equal sizes turn the prefix comparison into a whole-name match, so "US-ASCII-X" is not taken
    // for "US-ASCII".
    for (std::string_view charset : kCharsets)
        if (name.size() == charset.size() && StartsWithUpper(name, charset)) return true;
    return false;
}

struct EncodedWord {
    size_t end = 0;  // just after its closing "?="
    std::string decoded;
};

// The encoded word that starts at the given "=?", if it is one of ours.
std::optional<EncodedWord> EncodedWordAt(std::string_view value, size_t start) {
    const size_t charsetStart = start + 2;
    const size_t charsetEnd = value.find('?', charsetStart);
    if (charsetEnd == std::string_view::npos ||
        !IsKnownCharset(value.substr(charsetStart, charsetEnd - charsetStart)))
        return std::nullopt;
    // Steps over "?Q?"; the size test below also covers the reads at charsetEnd + 1 and + 2. In
    // "=?ISO-8859-2?Q?Dotaz?=" charsetEnd is 12, textStart 15, textEnd 20 and the word's end 22.
    const size_t textStart = charsetEnd + 3;
    if (textStart > value.size() || value[charsetEnd + 2] != '?') return std::nullopt;
    const char encoding = AsciiUpperChar(value[charsetEnd + 1]);
    if (encoding != 'Q' && encoding != 'B') return std::nullopt;
    const size_t textEnd = value.find('?', textStart);
    if (textEnd == std::string_view::npos || textEnd + 1 >= value.size() ||
        value[textEnd + 1] != '=')
        return std::nullopt;
    const std::string_view text = value.substr(textStart, textEnd - textStart);
    return EncodedWord{textEnd + 2, encoding == 'Q'
                                        ? DecodeQuotedLine(text, QuotedRules::HeaderWord).text
                                        : DecodeBase64Text(text)};
}

bool OnlyBlanks(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

}  // namespace

std::string DecodeHeaderWord(std::string_view value) {
    std::string result;
    size_t copiedUpTo = 0;
    bool afterWord = false;
    for (size_t at = value.find("=?"); at != std::string_view::npos;
         at = value.find("=?", at + 1)) {
        std::optional<EncodedWord> word = EncodedWordAt(value, at);
        // copiedUpTo stays put, so the refused text is copied later as it stands, and the search
        // goes on one character further.
        if (!word) continue;
        const std::string_view between = value.substr(copiedUpTo, at - copiedUpTo);
        // Blanks before the first word are kept, as afterWord is still false there; so are those
        // beside a refused word, which makes the stretch more than blanks.
        if (!(afterWord && OnlyBlanks(between))) result += between;
        result += word->decoded;
        copiedUpTo = word->end;
        afterWord = true;
        // The loop adds 1, so the next search starts exactly at the word's end.
        at = word->end - 1;
    }
    if (!afterWord) return std::string(value);
    result += value.substr(copiedUpTo);
    return result;
}

}  // namespace tolvaro::import
