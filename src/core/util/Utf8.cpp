/*
 * Converts between single characters and UTF-8 bytes. Append picks the sequence length from the
 * character's range; Decode reads the length from the lead byte, gathers six bits from each
 * continuation byte and then checks the result.
 */
#include "core/util/Utf8.h"

namespace tolvaro::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kLastCharacter = 0x10FFFF;

bool IsSurrogate(char32_t ch) {
    return ch >= 0xD800 && ch <= 0xDFFF;
}

char ContinuationByte(char32_t ch, int shift) {
    return static_cast<char>(0x80 | ((ch >> shift) & 0x3F));
}

}  // namespace

// U+010D, for example, takes the two-byte branch: 0xC0 | 4 and 0x80 | 0x0D give C4 8D.
void Append(std::string& out, char32_t ch) {
    if (ch > kLastCharacter || IsSurrogate(ch)) ch = kReplacement;
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += ContinuationByte(ch, 0);
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += ContinuationByte(ch, 6);
        out += ContinuationByte(ch, 0);
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += ContinuationByte(ch, 12);
        out += ContinuationByte(ch, 6);
        out += ContinuationByte(ch, 0);
    }
}

// The caller must keep pos below text.size(), as the lead byte is read unchecked.
std::optional<char32_t> Decode(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    size_t length = 0;
    char32_t ch = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, ch = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, ch = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, ch = lead & 0x07, smallest = 0x10000;
    } else {
        ++pos;
        return std::nullopt;
    }
    if (text.size() - pos < length) {
        ++pos;
        return std::nullopt;
    }
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead is skipped, so in C4 41 the 41 is still read as "A" by the next call.
            ++pos;
            return std::nullopt;
        }
        ch = (ch << 6) | (next & 0x3F);
    }
    // The smallest value for the length exposes overlong forms: C0 AF yields 0x2F, below 0x80.
    if (ch < smallest || ch > kLastCharacter || IsSurrogate(ch)) {
        ++pos;
        return std::nullopt;
    }
    pos += length;
    return ch;
}

}  // namespace tolvaro::utf8
