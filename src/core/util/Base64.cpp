#include "core/util/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace tolvaro::base64 {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kOutside = -1;
constexpr int8_t kPadding = 64;

// The 6-bit value of every byte of the alphabet, kPadding for "=", kOutside for the rest.
constexpr std::array<int8_t, 256> MakeSymbols() {
    std::array<int8_t, 256> symbols{};
    for (auto& symbol : symbols) symbol = kOutside;
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        symbols[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    symbols[static_cast<unsigned char>('=')] = kPadding;
    return symbols;
}

constexpr std::array<int8_t, 256> kSymbols = MakeSymbols();

int Symbol(char c) {
    return kSymbols[static_cast<unsigned char>(c)];
}

uint32_t Byte(std::string_view bytes, size_t at) {
    return at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : 0u;
}

// The three bytes of a group's 24 bits.
void AppendGroup(std::string& bytes, uint32_t bits, size_t count) {
    const char group[3] = {static_cast<char>(bits >> 16), static_cast<char>(bits >> 8),
                           static_cast<char>(bits)};
    bytes.append(group, count);
}

// The reader of one padding rule: the rule is fixed at compile time, so that the loop over
// an attachment of many megabytes tests it nowhere.
template <Padding padding>
std::string DecodeWith(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    size_t end = std::string::npos;  // where the first "=" ends the bytes (Padding::EndsText)
    uint32_t bits = 0;
    int filled = 0;
    int firstPadding = 4;  // the place of the group's first "=", 4 for none
    for (char c : text) {
        int value = Symbol(c);
        if (value == kOutside) continue;
        if (value == kPadding) {
            if constexpr (padding == Padding::Skipped) continue;
            if (firstPadding == 4) firstPadding = filled;
            value = 0;
        }
        bits = bits << 6 | static_cast<uint32_t>(value);
        if (++filled < 4) continue;
        if constexpr (padding == Padding::EndsGroup) {
            // A "=" in the first or second place yields nothing, in the third one byte, in the
            // fourth two bytes.
            const int count = firstPadding >= 4 ? 3 : (firstPadding < 2 ? 0 : firstPadding - 1);
            AppendGroup(bytes, bits, static_cast<size_t>(count));
        } else {
            // n characters into a group, the first "=" leaves (6n) div 8 whole bytes of it.
            if (padding == Padding::EndsText && end == std::string::npos && firstPadding < 4)
                end = bytes.size() + static_cast<size_t>(firstPadding) * 6 / 8;
            AppendGroup(bytes, bits, 3);
        }
        bits = 0;
        filled = 0;
        firstPadding = 4;
    }
    if (padding == Padding::Skipped && filled > 0)
        AppendGroup(bytes, bits << (6 * (4 - filled)), static_cast<size_t>(filled) * 6 / 8);
    if (end != std::string::npos) bytes.resize(end);
    return bytes;
}

}  // namespace

int Value(char c) {
    const int symbol = Symbol(c);
    return symbol == kPadding ? kOutside : symbol;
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
    switch (padding) {
        case Padding::EndsGroup:
            return DecodeWith<Padding::EndsGroup>(text);
        case Padding::EndsText:
            return DecodeWith<Padding::EndsText>(text);
        case Padding::Skipped:
            break;
    }
    return DecodeWith<Padding::Skipped>(text);
}

}  // namespace tolvaro::base64
