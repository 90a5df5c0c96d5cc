#include "core/util/UnicodeSortKey.h"

#include <cstdint>

#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"
#include "core/util/UnicodeFold.h"
#include "core/util/Utf8.h"

namespace tolvaro::unicode {
namespace {

constexpr uint32_t kOneByteWeights = 0xFE;
constexpr uint32_t kDigit = 255;

uint32_t WeightOf(char32_t ch) {
    if (const auto byte = cp1250::FromUnicode(ch)) return *byte;
    return 0x100 + static_cast<uint32_t>(ch);
}

void AppendWeight(std::string& key, uint32_t weight) {
    if (weight < kOneByteWeights) {
        key += static_cast<char>(weight + 1);
        return;
    }
    weight -= kOneByteWeights;
    key += '\xFF';
    key += static_cast<char>(weight / (kDigit * kDigit) + 1);
    key += static_cast<char>(weight / kDigit % kDigit + 1);
    key += static_cast<char>(weight % kDigit + 1);
}

// A folded level is valid UTF-8, so every character decodes.
void AppendLevel(std::string& key, std::string_view level) {
    for (size_t pos = 0; pos < level.size();) {
        AppendWeight(key, WeightOf(utf8::Decode(level, pos).value_or(0xFFFD)));
    }
}

// ASCII folds to itself but for the case, and each of its weights is its byte: most subjects and
// authors of lists take this way, without a fold.
std::string AsciiSortKey(std::string_view ascii) {
    std::string key(3 * ascii.size() + 3, '\0');
    char* upper = key.data();
    char* again = upper + ascii.size() + 1;
    char* exact = again + ascii.size() + 1;
    for (size_t i = 0; i < ascii.size(); ++i) {
        const char c = ascii[i];
        const char folded = static_cast<char>((c >= 'a' && c <= 'z' ? c - 32 : c) + 1);
        upper[i] = again[i] = folded;
        exact[i] = static_cast<char>(c + 1);
    }
    return key;
}

}  // namespace

std::string SortKey(std::string_view utf8) {
    if (text::IsAscii(utf8)) return AsciiSortKey(utf8);
    std::string key;
    key.reserve(3 * utf8.size() + 3);
    thread_local std::string level;
    for (const Folds folds : {kFoldCase | kFoldDiacritics, Folds{kFoldCase}, Folds{kFoldNothing}}) {
        FoldInto(level, utf8, folds);
        AppendLevel(key, level);
        key += '\0';
    }
    return key;
}

}  // namespace tolvaro::unicode
