// UTF-8, the encoding of file names, terminals, widgets' text and exported mail: one coder for
// every place that turns characters into bytes or back. Sequences of one to four bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolvaro::utf8 {

// Appends the character's UTF-8 bytes: one to four of them. A value beyond U+10FFFF or a
// surrogate, which UTF-8 cannot carry, appends U+FFFD instead.
void Append(std::string& out, char32_t ch);

// The character of the sequence at text[pos], advancing pos past it. Nothing for a sequence that
// is malformed, cut short, overlong, a surrogate or beyond U+10FFFF; pos then moves by one byte,
// so a caller may keep that byte and go on.
std::optional<char32_t> Decode(std::string_view text, size_t& pos);

}  // namespace tolvaro::utf8
