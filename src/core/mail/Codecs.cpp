/*
 * Turns encoded mail text back into bytes without looking at a charset. The quoted decoder walks
 * the line once and reports a trailing "=" so that the caller can join lines; the two base64
 * functions differ only in their padding rule.
 */
#include "core/mail/Codecs.h"

#include "core/util/Base64.h"

namespace tolvaro::mail {
namespace {

// The quoted decoder accepts upper-case digits only, as mail writers produce them.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

QuotedLine DecodeQuotedLine(std::string_view line, QuotedRules rules) {
    QuotedLine decoded;
    decoded.text.reserve(line.size());
    const size_t n = line.size();
    size_t i = 0;
    while (i < n) {
        const char c = line[i];
        // Both digits must be present and valid: "=41" gives 4 * 16 + 1 = 65, an "A", while "=4"
        // at the end of a line stays as text.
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
    return base64::Decode(text, base64::Padding::EndsGroup);
}

std::string DecodeBase64Bytes(std::string_view line) {
    return base64::Decode(line, base64::Padding::EndsText);
}

}  // namespace tolvaro::mail
