// Code page 1250: the one table that ties the program's single-byte text to Unicode, and the
// case mappings built on it. All message text, search words, labels and journal lines are
// std::string holding these bytes; conversion happens only at the edges (widgets, terminal).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvaro::cp1250 {

// The Unicode character of a byte. The five bytes the code page leaves undefined map to the
// C1 control of the same number, so every byte survives a round trip.
char32_t ToUnicode(unsigned char byte);

// The byte of a Unicode character, or nothing when the code page lacks it.
std::optional<unsigned char> FromUnicode(char32_t ch);

// Whole texts. Invalid UTF-8 sequences become '?', characters the code page lacks what
// Cp1250Substitutes.h makes of them.
std::string ToUtf8(std::string_view text);
std::string FromUtf8(std::string_view utf8);

// The locale's case of a byte: the byte whose character is the single-character Unicode case
// mapping of this byte's character, where the code page has it (č <-> Č, ł <-> Ł; ß stays).
unsigned char UpperByte(unsigned char byte);
unsigned char LowerByte(unsigned char byte);
std::string Upper(std::string_view text);
std::string Lower(std::string_view text);

// ASCII-only folding: a to z and nothing else.
unsigned char AsciiUpperByte(unsigned char byte);
std::string AsciiUpper(std::string_view text);

// The letter without its diacritics (č -> c, Ř -> R, ł -> l); other bytes map to themselves.
// Folding keeps the length of a text.
unsigned char FoldDiacriticsByte(unsigned char byte);
std::string FoldDiacritics(std::string_view text);

// Case-insensitive comparison, <0, 0 or >0, comparing the upper-cased bytes.
int CompareNoCase(std::string_view a, std::string_view b);       // locale folding
int CompareNoCaseAscii(std::string_view a, std::string_view b);  // ASCII folding
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EqualsNoCaseAscii(std::string_view a, std::string_view b);

// The order of subjects for people: letters compared without case and with accented letters
// beside their base letters; texts equal on that are ordered by their upper-case bytes and then
// by their bytes, so the order is total.
int CompareForSorting(std::string_view a, std::string_view b);

// The same order as bytes: for any texts a and b, comparing SortKey(a) with SortKey(b) byte by
// byte (a key that is the start of another first) gives the sign of CompareForSorting(a, b).
// The three levels of the comparison follow one another, each ended by a 0 byte; the bytes 0
// and 1 inside a level are written as two bytes, 1 1 and 1 2, so that no level holds a 0.
std::string SortKey(std::string_view text);

}  // namespace tolvaro::cp1250
