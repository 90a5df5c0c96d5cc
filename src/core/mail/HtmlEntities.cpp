/*
 * Looks up the character behind an HTML entity name in one constant table, by binary search. The
 * names come without their "&" and ";", which ReferenceAt in HtmlText.cpp strips before it calls
 * here. The result is a Unicode code point, and turning it into output bytes is left to the
 * caller. The search is right only while the table stays sorted, so a new entry must go in at its
 * sorted place and not at the end.
 */
#include "core/mail/HtmlEntities.h"

#include <algorithm>
#include <array>

namespace tolvaro::mail {
namespace {

// One row of the table. Byte order puts upper-case letters before lower-case ones, so "AElig"
// comes before "Aacute" ("E" is 0x45, "a" is 0x61) and "Zdot" before "aacute". Digits come before
// letters.
struct Entity {
    // Case is part of the name: "Eacute" is 0x00C9 and "eacute" is 0x00E9. ReferenceAt passes on
    // at most nine characters, so a longer name added here would not be found from HTML text.
    std::string_view name;
    // A code point and not a code page 1250 byte: "euro" is 0x20AC here. There is room for one
    // character per name, so an entity that stands for a sequence of characters does not fit this
    // table.
    char32_t ch;
};

// Sorted by name, byte by byte, for the binary search.
constexpr Entity kEntities[] = {
    {"AElig", 0x00C6},   {"Aacute", 0x00C1}, {"Abreve", 0x0102}, {"Acirc", 0x00C2},
    {"Agrave", 0x00C0},  {"Amacr", 0x0100},  {"Aogon", 0x0104},  {"Aring", 0x00C5},
    {"Atilde", 0x00C3},  {"Auml", 0x00C4},   {"Cacute", 0x0106}, {"Ccaron", 0x010C},
    {"Ccedil", 0x00C7},  {"Ccirc", 0x0108},  {"Cdot", 0x010A},   {"Dagger", 0x2021},
    {"Dcaron", 0x010E},  {"Dstrok", 0x0110}, {"ETH", 0x00D0},    {"Eacute", 0x00C9},
    {"Ecaron", 0x011A},  {"Ecirc", 0x00CA},  {"Edot", 0x0116},   {"Egrave", 0x00C8},
    {"Emacr", 0x0112},   {"Eogon", 0x0118},  {"Euml", 0x00CB},   {"Gbreve", 0x011E},
    {"Gcedil", 0x0122},  {"Gcirc", 0x011C},  {"Gdot", 0x0120},   {"Hcirc", 0x0124},
    {"Hstrok", 0x0126},  {"IJlig", 0x0132},  {"Iacute", 0x00CD}, {"Icirc", 0x00CE},
    {"Idot", 0x0130},    {"Igrave", 0x00CC}, {"Imacr", 0x012A},  {"Iogon", 0x012E},
    {"Itilde", 0x0128},  {"Iuml", 0x00CF},   {"Jcirc", 0x0134},  {"Kcedil", 0x0136},
    {"Lacute", 0x0139},  {"Lcaron", 0x013D}, {"Lcedil", 0x013B}, {"Lstrok", 0x0141},
    {"Nacute", 0x0143},  {"Ncaron", 0x0147}, {"Ncedil", 0x0145}, {"Ntilde", 0x00D1},
    {"OElig", 0x0152},   {"Oacute", 0x00D3}, {"Ocirc", 0x00D4},  {"Odblac", 0x0150},
    {"Ograve", 0x00D2},  {"Omacr", 0x014C},  {"Oslash", 0x00D8}, {"Otilde", 0x00D5},
    {"Ouml", 0x00D6},    {"Prime", 0x2033},  {"Racute", 0x0154}, {"Rcaron", 0x0158},
    {"Rcedil", 0x0156},  {"Sacute", 0x015A}, {"Scaron", 0x0160}, {"Scedil", 0x015E},
    {"Scirc", 0x015C},   {"THORN", 0x00DE},  {"Tcaron", 0x0164}, {"Tcedil", 0x0162},
    {"Tstrok", 0x0166},  {"Uacute", 0x00DA}, {"Ubreve", 0x016C}, {"Ucirc", 0x00DB},
    {"Udblac", 0x0170},  {"Ugrave", 0x00D9}, {"Umacr", 0x016A},  {"Uogon", 0x0172},
    {"Uring", 0x016E},   {"Utilde", 0x0168}, {"Uuml", 0x00DC},   {"Wcirc", 0x0174},
    {"Yacute", 0x00DD},  {"Ycirc", 0x0176},  {"Yuml", 0x0178},   {"Zacute", 0x0179},
    {"Zcaron", 0x017D},  {"Zdot", 0x017B},   {"aacute", 0x00E1}, {"abreve", 0x0103},
    {"acirc", 0x00E2},   {"acute", 0x00B4},  {"aelig", 0x00E6},  {"agrave", 0x00E0},
    {"alefsym", 0x2135}, {"amacr", 0x0101},  {"amp", 0x0026},    {"aogon", 0x0105},
    {"apos", 0x0027},    {"aring", 0x00E5},  {"atilde", 0x00E3}, {"auml", 0x00E4},
    {"bdquo", 0x201E},   {"brvbar", 0x00A6}, {"bull", 0x2022},   {"cacute", 0x0107},
    {"ccaron", 0x010D},  {"ccedil", 0x00E7}, {"ccirc", 0x0109},  {"cdot", 0x010B},
    {"cedil", 0x00B8},   {"cent", 0x00A2},   {"circ", 0x02C6},   {"copy", 0x00A9},
    {"curren", 0x00A4},  {"dagger", 0x2020}, {"dcaron", 0x010F}, {"deg", 0x00B0},
    {"divide", 0x00F7},  {"dstrok", 0x0111}, {"eacute", 0x00E9}, {"ecaron", 0x011B},
    {"ecirc", 0x00EA},   {"edot", 0x0117},   {"egrave", 0x00E8}, {"emacr", 0x0113},
    {"emsp", 0x2003},    {"ensp", 0x2002},   {"eogon", 0x0119},  {"eth", 0x00F0},
    {"euml", 0x00EB},    {"euro", 0x20AC},   {"fnof", 0x0192},   {"frac12", 0x00BD},
    {"frac14", 0x00BC},  {"frac34", 0x00BE}, {"frasl", 0x2044},  {"gbreve", 0x011F},
    {"gcirc", 0x011D},   {"gdot", 0x0121},   {"gt", 0x003E},     {"hcirc", 0x0125},
    {"hellip", 0x2026},  {"hstrok", 0x0127}, {"iacute", 0x00ED}, {"icirc", 0x00EE},
    {"iexcl", 0x00A1},   {"igrave", 0x00EC}, {"ijlig", 0x0133},  {"imacr", 0x012B},
    {"image", 0x2111},   {"iogon", 0x012F},  {"iquest", 0x00BF}, {"itilde", 0x0129},
    {"iuml", 0x00EF},    {"jcirc", 0x0135},  {"kcedil", 0x0137}, {"lacute", 0x013A},
    {"laquo", 0x00AB},   {"lcaron", 0x013E}, {"lcedil", 0x013C}, {"ldquo", 0x201C},
    {"lrm", 0x200E},     {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lstrok", 0x0142},
    {"lt", 0x003C},      {"macr", 0x00AF},   {"mdash", 0x2014},  {"micro", 0x00B5},
    {"middot", 0x00B7},  {"nacute", 0x0144}, {"nbsp", 0x00A0},   {"ncaron", 0x0148},
    {"ncedil", 0x0146},  {"ndash", 0x2013},  {"not", 0x00AC},    {"ntilde", 0x00F1},
    {"oacute", 0x00F3},  {"ocirc", 0x00F4},  {"odblac", 0x0151}, {"oelig", 0x0153},
    {"ograve", 0x00F2},  {"oline", 0x203E},  {"omacr", 0x014D},  {"ordf", 0x00AA},
    {"ordm", 0x00BA},    {"oslash", 0x00F8}, {"otilde", 0x00F5}, {"ouml", 0x00F6},
    {"para", 0x00B6},    {"permil", 0x2030}, {"plusmn", 0x00B1}, {"pound", 0x00A3},
    {"prime", 0x2032},   {"quot", 0x0022},   {"racute", 0x0155}, {"raquo", 0x00BB},
    {"rcaron", 0x0159},  {"rcedil", 0x0157}, {"rdquo", 0x201D},  {"real", 0x211C},
    {"reg", 0x00AE},     {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},
    {"sacute", 0x015B},  {"sbquo", 0x201A},  {"scaron", 0x0161}, {"scedil", 0x015F},
    {"scirc", 0x015D},   {"sect", 0x00A7},   {"shy", 0x00AD},    {"sup1", 0x00B9},
    {"sup2", 0x00B2},    {"sup3", 0x00B3},   {"szlig", 0x00DF},  {"tcaron", 0x0165},
    {"tcedil", 0x0163},  {"thinsp", 0x2009}, {"thorn", 0x00FE},  {"tilde", 0x02DC},
    {"times", 0x00D7},   {"trade", 0x2122},  {"tstrok", 0x0167}, {"uacute", 0x00FA},
    {"ubreve", 0x016D},  {"ucirc", 0x00FB},  {"udblac", 0x0171}, {"ugrave", 0x00F9},
    {"umacr", 0x016B},   {"uml", 0x00A8},    {"uogon", 0x0173},  {"uring", 0x016F},
    {"utilde", 0x0169},  {"uuml", 0x00FC},   {"wcirc", 0x0175},  {"weierp", 0x2118},
    {"yacute", 0x00FD},  {"ycirc", 0x0177},  {"yen", 0x00A5},    {"yuml", 0x00FF},
    {"zacute", 0x017A},  {"zcaron", 0x017E}, {"zdot", 0x017C},   {"zwj", 0x200D},
    {"zwnj", 0x200C},
};

}  // namespace

// An unknown name is an ordinary result and no error: HtmlToText then keeps the "&" and the text
// after it as written. An empty name, as from "&;", matches no row and gives nothing as well.
std::optional<char32_t> NamedEntity(std::string_view name) {
    // This finds the first row whose name is not less than the one asked for, which need not be an
    // equal one: "amps" lands on "aogon", the row after "amp". The comparison must order names
    // just as the table does; ignoring case here, for example, would break the search.
    const auto at =
        std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                         [](const Entity& e, std::string_view n) { return e.name < n; });
    // The end must be tested first, as a name after "zwnj" leaves no row to read. The second test
    // turns away a mere neighbour, such as "aogon" for "amps" or "Aacute" for "AMP".
    if (at == std::end(kEntities) || at->name != name) return std::nullopt;
    return at->ch;
}

}  // namespace tolvaro::mail
