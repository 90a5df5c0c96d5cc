/*
 * Converts texts between code page 1250 and UTF-8, and repairs invalid UTF-8. ToUtf8 and FromUtf8
 * pick the code page's converter or ValidUtf8 by the database's encoding.
 */
#include "core/util/TextEncoding.h"

#include "core/util/Cp1250.h"
#include "core/util/Utf8.h"

namespace tolvaro::text {

namespace {

constexpr char32_t kReplacement = U'\uFFFD';

}  // namespace

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsValidUtf8(std::string_view bytes) {
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        if (!utf8::Decode(bytes, pos)) return false;
    }
    return true;
}

std::string ValidUtf8(std::string_view bytes) {
    // Text that is already valid is copied whole; only damaged text takes the slower rebuilding
    // below.
    if (IsAscii(bytes) || IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + 8);
    size_t pos = 0;
    while (pos < bytes.size()) {
        const size_t start = pos;
        // Relies on Decode moving pos forward even when it fails, or the loop would not end. A
        // valid sequence is copied as its original bytes.
        if (const std::optional<char32_t> ch = utf8::Decode(bytes, pos))
            out.append(bytes.substr(start, pos - start));
        else
            utf8::Append(out, kReplacement);
    }
    return out;
}

std::string ToUtf8(std::string_view text, TextEncoding encoding) {
    return encoding == TextEncoding::Cp1250 ? cp1250::ToUtf8(text) : ValidUtf8(text);
}

std::string FromUtf8(std::string_view utf8, TextEncoding encoding) {
    return encoding == TextEncoding::Cp1250 ? cp1250::FromUtf8(utf8) : ValidUtf8(utf8);
}

std::string Converted(std::string_view text, TextEncoding from, TextEncoding to) {
    // Equal encodings give an exact copy: invalid UTF-8 bytes are kept here, unlike in ToUtf8 and
    // FromUtf8.
    if (from == to) return std::string(text);
    // Code page 1250's UTF-8 is valid UTF-8 by its making.
    if (from == TextEncoding::Cp1250) return cp1250::ToUtf8(text);
    return cp1250::FromUtf8(text);
}

}  // namespace tolvaro::text
