#include "core/util/UnicodeFoldRules.h"

#include <unicode/bytestream.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <string_view>

namespace tolvaro::unicode {
namespace {

struct Replacement {
    char32_t ch;
    std::u32string_view by;
};

// Where code page 1250's search and Unicode's case folding differ: the code page keeps "ß" and
// the micro sign as they are, having no capital for either. "ẞ" and the Greek mu, which the
// code page lacks, are folded to those so that each still meets its lower or upper case.
constexpr Replacement kCaseExceptions[] = {
    {U'ß', U"ß"}, {U'ẞ', U"ß"}, {U'µ', U"µ"}, {U'Μ', U"µ"}, {U'μ', U"µ"},
};

// Letters that Unicode does not decompose but that people type without their stroke, bar, hook
// or ligature, after the Latin-ASCII transliteration of the Unicode Consortium's CLDR. The
// capital and small letters are both here, since this fold keeps case. "ß" is not, though
// transliteration writes it "ss": code page 1250's search keeps it a letter of its own.
constexpr Replacement kBaseLetters[] = {
    {U'Æ', U"AE"},  {U'æ', U"ae"}, {U'Ð', U"D"},  {U'ð', U"d"},  {U'Ø', U"O"},  {U'ø', U"o"},
    {U'Þ', U"TH"},  {U'þ', U"th"}, {U'Đ', U"D"},  {U'đ', U"d"},  {U'Ħ', U"H"},  {U'ħ', U"h"},
    {U'ı', U"i"},   {U'Ĳ', U"IJ"}, {U'ĳ', U"ij"}, {U'ĸ', U"q"},  {U'Ŀ', U"L"},  {U'ŀ', U"l"},
    {U'Ł', U"L"},   {U'ł', U"l"},  {U'ŉ', U"'n"}, {U'Ŋ', U"N"},  {U'ŋ', U"n"},  {U'Œ', U"OE"},
    {U'œ', U"oe"},  {U'Ŧ', U"T"},  {U'ŧ', U"t"},  {U'ſ', U"s"},  {U'ƀ', U"b"},  {U'Ɓ', U"B"},
    {U'Ƃ', U"B"},   {U'ƃ', U"b"},  {U'Ƈ', U"C"},  {U'ƈ', U"c"},  {U'Ɖ', U"D"},  {U'Ɗ', U"D"},
    {U'Ƌ', U"D"},   {U'ƌ', U"d"},  {U'Ɛ', U"E"},  {U'Ƒ', U"F"},  {U'ƒ', U"f"},  {U'Ɠ', U"G"},
    {U'ƕ', U"hv"},  {U'Ɩ', U"I"},  {U'Ɨ', U"I"},  {U'Ƙ', U"K"},  {U'ƙ', U"k"},  {U'ƚ', U"l"},
    {U'Ɲ', U"N"},   {U'ƞ', U"n"},  {U'Ƣ', U"OI"}, {U'ƣ', U"oi"}, {U'Ƥ', U"P"},  {U'ƥ', U"p"},
    {U'ƫ', U"t"},   {U'Ƭ', U"T"},  {U'ƭ', U"t"},  {U'Ʈ', U"T"},  {U'Ʋ', U"V"},  {U'Ƴ', U"Y"},
    {U'ƴ', U"y"},   {U'Ƶ', U"Z"},  {U'ƶ', U"z"},  {U'Ǆ', U"DZ"}, {U'ǅ', U"Dz"}, {U'ǆ', U"dz"},
    {U'Ǉ', U"LJ"},  {U'ǈ', U"Lj"}, {U'ǉ', U"lj"}, {U'Ǌ', U"NJ"}, {U'ǋ', U"Nj"}, {U'ǌ', U"nj"},
    {U'Ǥ', U"G"},   {U'ǥ', U"g"},  {U'Ǳ', U"DZ"}, {U'ǲ', U"Dz"}, {U'ǳ', U"dz"}, {U'Ȣ', U"OU"},
    {U'ȣ', U"ou"},  {U'Ȥ', U"Z"},  {U'ȥ', U"z"},  {U'ȴ', U"l"},  {U'ȵ', U"n"},  {U'ȶ', U"t"},
    {U'ȷ', U"j"},   {U'ȸ', U"db"}, {U'ȹ', U"qp"}, {U'Ⱥ', U"A"},  {U'Ȼ', U"C"},  {U'ȼ', U"c"},
    {U'Ƚ', U"L"},   {U'Ⱦ', U"T"},  {U'ȿ', U"s"},  {U'ɀ', U"z"},  {U'Ƀ', U"B"},  {U'Ʉ', U"U"},
    {U'Ɇ', U"E"},   {U'ɇ', U"e"},  {U'Ɉ', U"J"},  {U'ɉ', U"j"},  {U'Ɍ', U"R"},  {U'ɍ', U"r"},
    {U'Ɏ', U"Y"},   {U'ɏ', U"y"},  {U'ɓ', U"b"},  {U'ɕ', U"c"},  {U'ɖ', U"d"},  {U'ɗ', U"d"},
    {U'ɛ', U"e"},   {U'ɟ', U"j"},  {U'ɠ', U"g"},  {U'ɡ', U"g"},  {U'ɢ', U"G"},  {U'ɦ', U"h"},
    {U'ɧ', U"h"},   {U'ɨ', U"i"},  {U'ɪ', U"I"},  {U'ɫ', U"l"},  {U'ɬ', U"l"},  {U'ɭ', U"l"},
    {U'ɱ', U"m"},   {U'ɲ', U"n"},  {U'ɳ', U"n"},  {U'ɴ', U"N"},  {U'ɶ', U"OE"}, {U'ɼ', U"r"},
    {U'ɽ', U"r"},   {U'ɾ', U"r"},  {U'ʀ', U"R"},  {U'ʂ', U"s"},  {U'ʈ', U"t"},  {U'ʉ', U"u"},
    {U'ʋ', U"v"},   {U'ʏ', U"Y"},  {U'ʐ', U"z"},  {U'ʑ', U"z"},  {U'ʙ', U"B"},  {U'ʛ', U"G"},
    {U'ʜ', U"H"},   {U'ʝ', U"j"},  {U'ʟ', U"L"},  {U'ʠ', U"q"},  {U'ʣ', U"dz"}, {U'ʥ', U"dz"},
    {U'ʦ', U"ts"},  {U'ʪ', U"ls"}, {U'ʫ', U"lz"}, {U'ᴀ', U"A"},  {U'ᴁ', U"AE"}, {U'ᴃ', U"B"},
    {U'ᴄ', U"C"},   {U'ᴅ', U"D"},  {U'ᴆ', U"D"},  {U'ᴇ', U"E"},  {U'ᴊ', U"J"},  {U'ᴋ', U"K"},
    {U'ᴌ', U"L"},   {U'ᴍ', U"M"},  {U'ᴏ', U"O"},  {U'ᴘ', U"P"},  {U'ᴛ', U"T"},  {U'ᴜ', U"U"},
    {U'ᴠ', U"V"},   {U'ᴡ', U"W"},  {U'ᴢ', U"Z"},  {U'ẜ', U"s"},  {U'ẝ', U"s"},  {U'Ỻ', U"LL"},
    {U'ỻ', U"ll"},  {U'Ɱ', U"M"},  {U'Ⱡ', U"L"},  {U'ⱡ', U"l"},  {U'Ɫ', U"L"},  {U'Ᵽ', U"P"},
    {U'Ɽ', U"R"},   {U'ⱥ', U"a"},  {U'ⱦ', U"t"},  {U'Ⱨ', U"H"},  {U'ⱨ', U"h"},  {U'Ⱪ', U"K"},
    {U'ⱪ', U"k"},   {U'Ⱬ', U"Z"},  {U'ⱬ', U"z"},  {U'Ɐ', U"A"},  {U'ⱱ', U"v"},  {U'Ⱳ', U"W"},
    {U'ⱳ', U"w"},   {U'ⱴ', U"v"},  {U'ﬀ', U"ff"}, {U'ﬁ', U"fi"}, {U'ﬂ', U"fl"}, {U'ﬃ', U"ffi"},
    {U'ﬄ', U"ffl"}, {U'ﬅ', U"st"}, {U'ﬆ', U"st"},
};

// Spaces that do not break a line stay one kind with the no-break space, which code page 1250's
// search tells from a space; the others are spaces.
bool IsNoBreakSpace(char32_t ch) {
    return ch == 0x00A0 || ch == 0x2007 || ch == 0x202F;
}

// Variation selectors choose how a character is drawn (an emoji as a picture or as text); they
// are non-spacing marks, but no diacritics, so that emoji pass every fold unchanged.
bool IsVariationSelector(char32_t ch) {
    return (ch >= 0xFE00 && ch <= 0xFE0F) || (ch >= 0xE0100 && ch <= 0xE01EF);
}

const Replacement* Find(const auto& table, char32_t ch) {
    const auto at = std::find_if(std::begin(table), std::end(table),
                                 [ch](const Replacement& r) { return r.ch == ch; });
    return at == std::end(table) ? nullptr : at;
}

void Check(UErrorCode status) {
    if (U_FAILURE(status)) throw std::runtime_error(u_errorName(status));
}

const icu::Normalizer2& Nfd() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    Check(status);
    return *nfd;
}

const icu::Normalizer2& Nfc() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    Check(status);
    return *nfc;
}

std::u32string CaseOf(char32_t ch) {
    if (const Replacement* r = Find(kCaseExceptions, ch)) return std::u32string(r->by);
    UChar source[2];
    int32_t length = 0;
    U16_APPEND_UNSAFE(source, length, ch);
    UChar folded[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t foldedLength =
        u_strFoldCase(folded, 8, source, length, U_FOLD_CASE_DEFAULT, &status);
    Check(status);
    std::u32string out;
    for (int32_t i = 0; i < foldedLength;) {
        UChar32 c;
        U16_NEXT(folded, i, foldedLength, c);
        out += static_cast<char32_t>(u_toupper(c));
    }
    return out;
}

std::u32string BaseLetterOf(char32_t ch) {
    if (const Replacement* r = Find(kBaseLetters, ch)) return std::u32string(r->by);
    return std::u32string(1, ch);
}

std::u32string DiacriticsOf(char32_t ch) {
    if (u_charType(ch) == U_SPACE_SEPARATOR) return IsNoBreakSpace(ch) ? U"\u00A0" : U" ";
    if (IsVariationSelector(ch)) return std::u32string(1, ch);
    if (u_charType(ch) == U_NON_SPACING_MARK) return {};
    icu::UnicodeString decomposition;
    if (!Nfd().getDecomposition(ch, decomposition)) return BaseLetterOf(ch);
    std::u32string kept;
    bool dropped = false;
    for (int32_t i = 0; i < decomposition.length();) {
        const UChar32 c = decomposition.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK) {
            dropped = true;
        } else {
            kept += BaseLetterOf(static_cast<char32_t>(c));
        }
    }
    // A decomposition without marks (a Hangul syllable, a singleton such as the ohm sign) is no
    // diacritic: the character stays, and composition gives it its usual form.
    return dropped ? kept : std::u32string(1, ch);
}

template <typename Rule>
std::u32string EachThrough(const std::u32string& text, Rule rule) {
    std::u32string out;
    for (const char32_t ch : text) out += rule(ch);
    return out;
}

}  // namespace

std::u32string FoldCharacter(char32_t ch, Folds folds) {
    std::u32string out(1, ch);
    // Diacritics first, as a letter that loses its mark or ligature may have to be upper-cased
    // after ("ĸ" gives "q", "ǆ" "dz"); and again until nothing changes, as an upper case may
    // be a letter of the table of base letters ("ɐ" gives "Ɐ", which is read as "A").
    for (int round = 0; round < 4; ++round) {
        const std::u32string before = out;
        if (folds & kFoldDiacritics) out = EachThrough(out, DiacriticsOf);
        if (folds & kFoldCase) out = EachThrough(out, CaseOf);
        if (out == before) break;
    }
    if (folds & kFoldSpaces) {
        for (char32_t& c : out) {
            if (u_charType(c) == U_SPACE_SEPARATOR) c = U' ';
        }
    }
    return out;
}

bool MayChangeWhenComposed(char32_t ch) {
    return u_getIntPropertyValue(ch, UCHAR_NFC_QUICK_CHECK) != UNORM_YES;
}

std::u32string CharactersThatMayChangeWhenComposed() {
    icu::UnicodeSet set;
    UErrorCode status = U_ZERO_ERROR;
    for (const int32_t answer : {UNORM_NO, UNORM_MAYBE}) {
        icu::UnicodeSet part;
        part.applyIntPropertyValue(UCHAR_NFC_QUICK_CHECK, answer, status);
        Check(status);
        set.addAll(part);
    }
    std::u32string characters;
    for (int32_t range = 0; range < set.getRangeCount(); ++range) {
        for (UChar32 ch = set.getRangeStart(range); ch <= set.getRangeEnd(range); ++ch)
            characters += static_cast<char32_t>(ch);
    }
    return characters;
}

void Compose(std::string& utf8) {
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed, static_cast<int32_t>(utf8.size()));
    UErrorCode status = U_ZERO_ERROR;
    Nfc().normalizeUTF8(0, icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())), sink,
                        nullptr, status);
    Check(status);
    utf8.swap(composed);
}

}  // namespace tolvaro::unicode
