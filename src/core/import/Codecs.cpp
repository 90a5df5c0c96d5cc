#include "core/import/Codecs.h"

#include <array>
#include <cstdint>

namespace tolvaro::import {
namespace {

// The quoted decoder accepts upper-case digits only, as mail writers produce them.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr int kPadding = 64;
constexpr int kNotBase64 = -1;

constexpr std::array<int8_t, 256> MakeBase64Table() {
    std::array<int8_t, 256> table{};
    for (auto& value : table) value = kNotBase64;
    constexpr std::string_view kAlphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    table[static_cast<unsigned char>('=')] = kPadding;
    return table;
}

constexpr std::array<int8_t, 256> kBase64 = MakeBase64Table();

int Base64Value(char c) {
    return kBase64[static_cast<unsigned char>(c)];
}

// Walks the groups of four base64 characters (padding included, anything else skipped) and
// hands each group's 6-bit values to the visitor; a padding character counts as 0 bits.
template <typename Visitor>
void ForEachGroup(std::string_view text, Visitor&& visit) {
    int values[4];
    int filled = 0;
    int firstPadding = 4;
    for (char c : text) {
        const int value = Base64Value(c);
        if (value == kNotBase64) continue;
        if (value == kPadding && firstPadding == 4) firstPadding = filled;
        values[filled++] = value == kPadding ? 0 : value;
        if (filled < 4) continue;
        const uint32_t bits = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) |
                              (uint32_t(values[2]) << 6) | uint32_t(values[3]);
        const char bytes[3] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                               static_cast<char>(bits)};
        visit(bytes, firstPadding);
        filled = 0;
        firstPadding = 4;
    }
}

}  // namespace

QuotedLine DecodeQuotedLine(std::string_view line, QuotedRules rules) {
    QuotedLine decoded;
    decoded.text.reserve(line.size());
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const char c = line[i];
        if (c == '=' && i + 2 < n && HexValue(line[i + 1]) >= 0 && HexValue(line[i + 2]) >= 0) {
            decoded.text += static_cast<char>(HexValue(line[i + 1]) * 16 + HexValue(line[i + 2]));
            i += 3;
        } else if (c == '=' && i + 1 == n) {
            decoded.softBreak = true;
            i += 1;
        } else if (rules == QuotedRules::HeaderWord && c == '?' && i + 1 < n &&
                   line[i + 1] == '=') {
            i += 2;
        } else {
            decoded.text += rules == QuotedRules::HeaderWord && c == '_' ? ' ' : c;
            i += 1;
        }
    }
    return decoded;
}

std::string DecodeBase64Text(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    // A "=" in the first or second place of a group yields nothing, in the third one byte, in
    // the fourth two bytes.
    ForEachGroup(text, [&](const char(&group)[3], int firstPadding) {
        const int count = firstPadding >= 4 ? 3 : (firstPadding < 2 ? 0 : firstPadding - 1);
        bytes.append(group, static_cast<size_t>(count));
    });
    return bytes;
}

std::string DecodeBase64Bytes(std::string_view line) {
    std::string bytes;
    bytes.reserve(line.size() / 4 * 3);
    int64_t count = -1;
    ForEachGroup(line, [&](const char(&group)[3], int firstPadding) {
        // The line's bytes end where its first padding character stands: n characters into a
        // group, that leaves (6n) div 8 whole bytes of it.
        if (count < 0 && firstPadding < 4)
            count = static_cast<int64_t>(bytes.size()) + firstPadding * 6 / 8;
        bytes.append(group, 3);
    });
    if (count >= 0) bytes.resize(static_cast<size_t>(count));
    return bytes;
}

}  // namespace tolvaro::import
