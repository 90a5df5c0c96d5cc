#include "core/util/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tolvaro::base64 {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeValues() {
    std::array<int8_t, 256> values{};
    for (auto& value : values) value = -1;
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> kValues = MakeValues();

uint32_t Byte(std::string_view bytes, size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
}

// The three bytes of a group of four 6-bit values.
std::array<char, 3> GroupBytes(const int (&values)[4]) {
    const uint32_t bits = (uint32_t(values[0]) << 18) | (uint32_t(values[1]) << 12) |
                          (uint32_t(values[2]) << 6) | uint32_t(values[3]);
    return {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8), static_cast<char>(bits)};
}

}  // namespace

int Value(char c) {
    return kValues[static_cast<unsigned char>(c)];
}

void Append(std::string& out, std::string_view bytes) {
    for (size_t at = 0; at < bytes.size(); at += 3) {
        const size_t count = std::min<size_t>(3, bytes.size() - at);
        const uint32_t group =
            Byte(bytes, at) << 16 | Byte(bytes, at + 1) << 8 | Byte(bytes, at + 2);
        for (size_t i = 0; i < 4; ++i)
            out += i <= count ? kAlphabet[(group >> (18 - 6 * i)) & 63] : '=';
    }
}

std::string Encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    Append(out, bytes);
    return out;
}

std::string Lines(std::string_view bytes, size_t lineLength, std::string_view lineEnd) {
    const size_t bytesPerLine = lineLength / 4 * 3;
    std::string out;
    for (size_t at = 0; at < bytes.size(); at += bytesPerLine) {
        Append(out, bytes.substr(at, bytesPerLine));
        out += lineEnd;
    }
    return out;
}

std::string Decode(std::string_view text, Padding padding) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    const bool paddingCounts = padding != Padding::Skipped;
    size_t end = std::string::npos;  // where the first "=" ends the bytes (Padding::EndsText)
    int values[4] = {};
    int filled = 0;
    int firstPadding = 4;  // the place of the group's first "=", 4 for none
    for (char c : text) {
        const int value = Value(c);
        const bool isPadding = c == '=' && paddingCounts;
        if (value < 0 && !isPadding) continue;
        if (isPadding && firstPadding == 4) firstPadding = filled;
        values[filled++] = isPadding ? 0 : value;
        if (filled < 4) continue;
        const std::array<char, 3> group = GroupBytes(values);
        if (padding == Padding::EndsGroup) {
            // A "=" in the first or second place yields nothing, in the third one byte, in the
            // fourth two bytes.
            const int count = firstPadding >= 4 ? 3 : (firstPadding < 2 ? 0 : firstPadding - 1);
            bytes.append(group.data(), static_cast<size_t>(count));
        } else {
            // n characters into a group, the first "=" leaves (6n) div 8 whole bytes of it.
            if (end == std::string::npos && firstPadding < 4)
                end = bytes.size() + static_cast<size_t>(firstPadding) * 6 / 8;
            bytes.append(group.data(), 3);
        }
        filled = 0;
        firstPadding = 4;
    }
    if (padding == Padding::Skipped && filled > 0) {
        for (int i = filled; i < 4; ++i) values[i] = 0;
        bytes.append(GroupBytes(values).data(), static_cast<size_t>(filled) * 6 / 8);
    }
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

}  // namespace tolvaro::base64
