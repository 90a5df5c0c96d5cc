#include "core/util/Cp1250Substitutes.h"

#include <string_view>

#include "core/util/Cp1250.h"

namespace tolvaro::cp1250 {
namespace {

// The letter each character of Latin-1 Supplement and Latin Extended-A and -B (U+00C0 to
// U+024F) stands on, "." where it has none: the first character of its Unicode canonical
// decomposition, and for the few letters with a stroke or bar that Unicode does not decompose
// (ø, ħ, ł, ŧ...) the letter they are drawn on. Code page 1250's own letters come before this
// table, so it matters only for the letters the code page lacks.
constexpr std::string_view kLatin =
    "AAAAAA.CEEEEIIII.NOOOOO.OUUUUY.."  // U+00C0
    "aaaaaa.ceeeeiiii.nooooo.ouuuuy.y"  // U+00E0
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"  // U+0100
    "GgGgHhHhIiIiIiIiIi..JjKk.LlLlLlL"  // U+0120
    "lLlNnNnNn...OoOoOo..RrRrRrSsSsSs"  // U+0140
    "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZz."  // U+0160
    "b.........................l....."  // U+0180
    "Oo.............Uu....Zz........."  // U+01A0
    ".............AaIiOoUuUuUuUuUu.Aa"  // U+01C0
    "Aa....GgKkOoOo..j...Gg..NnAa...."  // U+01E0
    "AaAaEeEeIiIiOoOoRrRrUuUuSsTt..Hh"  // U+0200
    "....ZzAaEeOoOoOoOoYy............"  // U+0220
    "......Ee........";                 // U+0240
constexpr char32_t kLatinFirst = 0x00C0;

// The same for Latin Extended Additional (U+1E00 to U+1EFF): Vietnamese and Welsh letters.
constexpr std::string_view kLatinExtendedAdditional =
    "AaBbBbBbCcDdDdDdDdDdEeEeEeEeEeFf"   // U+1E00
    "GgHhHhHhHhHhIiIiKkKkKkLlLlLlLlMm"   // U+1E20
    "MmMmNnNnNnNnOoOoOoOoPpPpRrRrRrRr"   // U+1E40
    "SsSsSsSsSsTtTtTtTtUuUuUuUuUuVvVv"   // U+1E60
    "WwWwWwWwWwXxXxYyZzZzZzhtwy......"   // U+1E80
    "AaAaAaAaAaAaAaAaAaAaAaAaEeEeEeEe"   // U+1EA0
    "EeEeEeEeIiIiOoOoOoOoOoOoOoOoOoOo"   // U+1EC0
    "OoOoUuUuUuUuUuUuUuYyYyYyYy......";  // U+1EE0
constexpr char32_t kLatinExtendedAdditionalFirst = 0x1E00;

char BaseLetterIn(std::string_view table, char32_t first, char32_t ch) {
    if (ch < first || ch - first >= table.size()) return '.';
    return table[ch - first];
}

}  // namespace

bool IsInvisibleFormatCharacter(char32_t ch) {
    return (ch >= 0x200B && ch <= 0x200F) || (ch >= 0x202A && ch <= 0x202E) ||
           (ch >= 0x2060 && ch <= 0x2064) || ch == 0xFEFF;
}

char ByteOrSubstitute(char32_t ch) {
    if (const auto byte = FromUnicode(ch)) return static_cast<char>(*byte);
    char base = BaseLetterIn(kLatin, kLatinFirst, ch);
    if (base == '.')
        base = BaseLetterIn(kLatinExtendedAdditional, kLatinExtendedAdditionalFirst, ch);
    return base == '.' ? '?' : base;
}

void AppendSubstituted(std::string& out, char32_t ch) {
    if (!IsInvisibleFormatCharacter(ch)) out += ByteOrSubstitute(ch);
}

}  // namespace tolvaro::cp1250
