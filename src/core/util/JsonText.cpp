/*
 * Builds a JSON string in one pass over text first made valid UTF-8. The switch deals with
 * characters that have a short escape; what is left is either written as a hex escape or copied
 * byte by byte.
 */
#include "core/util/JsonText.h"

#include "core/util/TextEncoding.h"

namespace tolvaro {
namespace {

void AppendEscape(std::string& out, unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    // Takes four bits at a time, highest first: 0x1b gives the digits 0, 0, 1, b.
    for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

}  // namespace

std::string JsonString(std::string_view utf8) {
    const std::string valid = text::ValidUtf8(utf8);
    std::string out;
    out.reserve(valid.size() + 2);
    out += '"';
    for (size_t i = 0; i < valid.size(); ++i) {
        const char c = valid[i];
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            default:
                break;
        }
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20) {
            AppendEscape(out, static_cast<unsigned char>(c));
        } else if (valid.compare(i, 3, "\xE2\x80\xA8") == 0 ||
                   valid.compare(i, 3, "\xE2\x80\xA9") == 0) {
            // The match covers three bytes, so i + 2 is in range.
            AppendEscape(out, valid[i + 2] == '\xA8' ? 0x2028 : 0x2029);
            i += 2;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace tolvaro
