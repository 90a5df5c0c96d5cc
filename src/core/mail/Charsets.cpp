#include "core/mail/Charsets.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "core/mail/AsciiText.h"
#include "core/util/Cp1250Substitutes.h"

namespace tolvaro::mail {
namespace {

struct CharsetName {
    std::string_view upperName;
    Charset charset;
    const char* iconvName;  // nullptr: nothing to convert
};

constexpr std::array<CharsetName, 6> kCharsets = {{
    {"UTF-8", Charset::Utf8, "UTF-8"},
    {"ISO-8859-1", Charset::Iso8859_1, "ISO-8859-1"},
    {"ISO-8859-2", Charset::Iso8859_2, "ISO-8859-2"},
    {"WINDOWS-1250", Charset::Windows1250, nullptr},
    {"WINDOWS-1252", Charset::Windows1252, "WINDOWS-1252"},
    {"US-ASCII", Charset::UsAscii, nullptr},
}};

const char* IconvNameOf(Charset charset) {
    for (const CharsetName& entry : kCharsets)
        if (entry.charset == charset) return entry.iconvName;
    return nullptr;
}

// One conversion descriptor per charset, opened on first use and kept: opening one costs more
// than converting a line. Each thread has its own, as a descriptor holds conversion state.
class Decoders {
  public:
    ~Decoders() {
        for (iconv_t decoder : decoders_)
            if (decoder != kNone) iconv_close(decoder);
    }
    // A descriptor from the charset to UTF-32LE, or kNone when glibc has none.
    iconv_t For(Charset charset, const char* iconvName) {
        iconv_t& decoder = decoders_[static_cast<size_t>(charset)];
        if (decoder == kNone) decoder = iconv_open("UTF-32LE", iconvName);
        return decoder;
    }

    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(static_cast<intptr_t>(-1));

  private:
    std::array<iconv_t, 7> decoders_{kNone, kNone, kNone, kNone, kNone, kNone, kNone};
};

void AppendUtf32(std::string& out, const char* bytes, size_t count) {
    for (size_t i = 0; i + 4 <= count; i += 4) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes + i);
        const char32_t ch = static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) |
                                                  (static_cast<uint32_t>(b[3]) << 24));
        cp1250::AppendSubstituted(out, ch);
    }
}

// Converts in pieces through a small buffer; a byte the charset does not allow becomes "?" and
// the conversion goes on after it.
std::string Convert(iconv_t decoder, std::string_view text) {
    std::string out;
    out.reserve(text.size());
    iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* to = buffer;
        size_t toLeft = sizeof buffer;
        const size_t done = iconv(decoder, &in, &inLeft, &to, &toLeft);
        AppendUtf32(out, buffer, static_cast<size_t>(to - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
        out += '?';
        if (errno != EILSEQ) break;  // a sequence cut short at the end
        ++in;
        --inLeft;
        iconv(decoder, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

}  // namespace

Charset CharsetNamed(std::string_view name) {
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    for (const CharsetName& entry : kCharsets)
        if (name.size() == entry.upperName.size() && StartsWithUpper(name, entry.upperName))
            return entry.charset;
    return Charset::Unknown;
}

std::string ConvertToCp1250(std::string_view text, Charset charset) {
    const char* iconvName = IconvNameOf(charset);
    // Every one of these charsets writes ASCII as ASCII, and most lines of mail are ASCII.
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!iconvName || ascii) return std::string(text);
    thread_local Decoders decoders;
    const iconv_t decoder = decoders.For(charset, iconvName);
    if (decoder == Decoders::kNone) return std::string(text);
    return Convert(decoder, text);
}

}  // namespace tolvaro::mail
