// Base64 of RFC 4648, the alphabet with "+" and "/": one encoder for every writer of mail and
// one decoder for every reader. Readers differ only in how they take a padding "=" that stands
// where a lenient mail writer left it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvaro::base64 {

// The character's 6-bit value, or -1 for anything outside the alphabet ("=" included).
int Value(char c);

// Appends the bytes' encoding, padded with "=" to whole groups of four characters.
void Append(std::string& out, std::string_view bytes);
std::string Encode(std::string_view bytes);

// The encoding cut into lines of lineLength characters (a multiple of four), each line, the
// last one too, closed by lineEnd; nothing for no bytes.
std::string Lines(std::string_view bytes, size_t lineLength, std::string_view lineEnd);

// What a "=" means to a reader. Characters outside the alphabet are skipped by all of them.
enum class Padding {
    // "=" counts in its group of four and closes it: the group yields its bytes before the "=";
    // a group cut short at the end yields nothing.
    EndsGroup,
    // "=" counts in its group of four; the bytes end where the first "=" stands, groups after it
    // are read and dropped; a group cut short at the end yields nothing.
    EndsText,
    // "=" is skipped like any other character outside the alphabet; a group cut short at the end
    // yields its whole bytes.
    Skipped,
};

std::string Decode(std::string_view text, Padding padding);

}  // namespace tolvaro::base64
