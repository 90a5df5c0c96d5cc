#include "core/mail/MailParser.h"

#include <gmime/gmime.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "core/mail/HtmlText.h"
#include "core/util/Base64.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::mail {
namespace {

// Parts nested this deep (in messages inside messages inside multiparts) are read as text, the
// MIME source of what they hold: real mail never comes near it, and neither GMime's parser nor
// the walk over its tree may take time or stack by the depth of hostile input.
constexpr int kMaxDepth = 64;

GMimeParserOptions* g_options = nullptr;

GMimeParserOptions* Options() {
    InitMailParsing();
    return g_options;
}

struct GObjectUnref {
    void operator()(void* object) const {
        if (object) g_object_unref(object);
    }
};
template <typename T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(char* text) const { g_free(text); }
};

bool IsValidUtf8(std::string_view bytes) {
    return g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr);
}

// UTF-8 as code page 1250; ASCII runs are copied as they stand, only the rest is looked up.
std::string Utf8ToCp1250(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t at = 0;
    while (at < utf8.size()) {
        size_t end = at;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) ++end;
        out.append(utf8, at, end - at);
        at = end;
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) >= 0x80) ++end;
        if (end > at) out += cp1250::FromUtf8(utf8.substr(at, end - at));
        at = end;
    }
    return out;
}

// Text of an undeclared charset as UTF-8: UTF-8 itself, else code page 1250.
std::string UndeclaredToUtf8(std::string_view bytes) {
    if (text::IsAscii(bytes) || IsValidUtf8(bytes)) return std::string(bytes);
    return cp1250::ToUtf8(bytes);
}

// What the walk made, UTF-8 throughout, in code page 1250 for the databases that hold it.
void ConvertToCp1250(ParsedMail& mail) {
    for (std::string* field : {&mail.fields.author, &mail.fields.subject, &mail.fields.date})
        *field = Utf8ToCp1250(*field);
    for (std::string& piece : mail.text) piece = Utf8ToCp1250(piece);
    for (MailAttachment& attachment : mail.attachments)
        attachment.name = Utf8ToCp1250(attachment.name);
}

bool IsNamed(std::string_view name, const char* other) {
    return name.size() == std::strlen(other) &&
           g_ascii_strncasecmp(name.data(), other, name.size()) == 0;
}

bool StartsWithNamed(std::string_view name, std::string_view start) {
    return name.size() >= start.size() &&
           g_ascii_strncasecmp(name.data(), start.data(), start.size()) == 0;
}

// A yes or no for a charset: git send-email asks which 8-bit encoding to declare, and the
// answer typed there ("No") becomes the charset.
bool IsYesNoAnswer(std::string_view charset) {
    return IsNamed(charset, "yes") || IsNamed(charset, "no") || IsNamed(charset, "y") ||
           IsNamed(charset, "n");
}

// UTF-7 and the ISO-2022 family write other characters with ASCII bytes (base64 runs, escape
// sequences and shifts), so that bytes of ASCII alone are not yet ASCII text in them.
bool WritesOthersInAscii(std::string_view charset) {
    return StartsWithNamed(charset, "UTF-7") || StartsWithNamed(charset, "UTF7") ||
           StartsWithNamed(charset, "ISO-2022-") || StartsWithNamed(charset, "ISO2022");
}

// The bytes converted whole, or nothing when iconv refuses any of them.
std::optional<std::string> ConvertedWhole(iconv_t converter, std::string_view bytes) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[256];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) ||
        iconv(converter, nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1))
        return std::nullopt;
    return std::string(buffer, static_cast<size_t>(out - buffer));
}

// Whether iconv refuses the byte as no character of the charset, rather than as the start of
// one cut short.
bool RefusesByte(iconv_t converter, char byte) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = &byte;
    size_t inLeft = 1;
    char buffer[16];
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    return iconv(converter, &in, &inLeft, &out, &outLeft) == static_cast<size_t>(-1) &&
           errno == EILSEQ;
}

// iconv knows some twenty national 7-bit variants of ASCII (ISO 646) under names as short as
// "NO" and "DE", with letters where ASCII has brackets, braces and the bar. No list mail is
// written in one any more, so a name that opens one is a slip (such as the answer "No"), and
// its text is read as undeclared. Such a charset reads ASCII's letters and digits as they are,
// some of its other characters as other characters, and no byte above 0x7F: it is known by
// that, as iconv has well over a hundred names for these variants.
bool IsNationalAsciiVariant(iconv_t converter) {
    constexpr std::string_view kProbe = "AZaz09#$@[\\]^`{|}~";
    const std::optional<std::string> read = ConvertedWhole(converter, kProbe);
    if (!read || !read->starts_with(kProbe.substr(0, 6)) || *read == kProbe) return false;
    for (int byte = 0x80; byte <= 0xff; ++byte)
        if (!RefusesByte(converter, static_cast<char>(byte))) return false;
    return true;
}

// One converter to UTF-8 per charset and thread, opened at first use and closed with the
// thread. A charset iconv does not know, or a national variant of ASCII, is remembered as
// unknown.
class Converters {
  public:
    ~Converters() {
        for (auto& [name, converter] : converters_)
            if (converter != Invalid()) iconv_close(converter);
    }
    iconv_t For(const std::string& name) {
        auto [entry, added] = converters_.try_emplace(name, Invalid());
        if (!added) return entry->second;
        entry->second = iconv_open("UTF-8", name.c_str());
        if (entry->second != Invalid() && IsNationalAsciiVariant(entry->second)) {
            iconv_close(entry->second);
            entry->second = Invalid();
        }
        return entry->second;
    }
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }

  private:
    std::unordered_map<std::string, iconv_t> converters_;
};

// The bytes in UTF-8; a byte that is not valid in the charset becomes "?".
std::string ConvertToUtf8(iconv_t converter, std::string_view bytes) {
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 2);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    for (;;) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t result = inLeft > 0 ? iconv(converter, &in, &inLeft, &out, &outLeft)
                                         : iconv(converter, nullptr, nullptr, &out, &outLeft);
        utf8.append(buffer, static_cast<size_t>(out - buffer));
        if (result != static_cast<size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (a sequence cut short at the end): the byte is no text.
        utf8 += '?';
        ++in;
        --inLeft;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
    }
    return utf8;
}

// One RFC 2047 encoded word, "=?charset?B?payload?=" or with Q.
struct EncodedWord {
    std::string_view charset;
    bool base64 = false;
    std::string_view payload;
    size_t end = 0;  // just after its "?="
};

std::optional<EncodedWord> EncodedWordAt(std::string_view text, size_t at) {
    if (text.compare(at, 2, "=?") != 0) return std::nullopt;
    const size_t charsetEnd = text.find('?', at + 2);
    if (charsetEnd == std::string_view::npos || charsetEnd == at + 2 ||
        charsetEnd + 2 >= text.size() || text[charsetEnd + 2] != '?')
        return std::nullopt;
    const char encoding = g_ascii_toupper(text[charsetEnd + 1]);
    if (encoding != 'B' && encoding != 'Q') return std::nullopt;
    const size_t payloadStart = charsetEnd + 3;
    const size_t payloadEnd = text.find("?=", payloadStart);
    if (payloadEnd == std::string_view::npos) return std::nullopt;
    EncodedWord word;
    word.charset = text.substr(at + 2, charsetEnd - at - 2);
    word.base64 = encoding == 'B';
    word.payload = text.substr(payloadStart, payloadEnd - payloadStart);
    word.end = payloadEnd + 2;
    if (std::any_of(word.charset.begin(), word.charset.end(), IsSpaceOrBreak) ||
        std::any_of(word.payload.begin(), word.payload.end(), IsSpaceOrBreak))
        return std::nullopt;
    return word;
}

// The bytes of the two or three base64 characters after the last whole group of four, where a
// writer left out the padding "=" that would close the group; GMime's decoder, which ends at the
// first "=", drops them. Empty when there are none or a "=" stands anywhere.
std::string CutShortBase64Bytes(std::string_view encoded) {
    if (encoded.find('=') != std::string_view::npos) return {};
    const auto inAlphabet = [](char c) { return base64::Value(c) >= 0; };
    const auto leftOver = std::count_if(encoded.begin(), encoded.end(), inAlphabet) % 4;
    if (leftOver < 2) return {};
    // Only the short group is decoded: the encoded text may be a whole attachment.
    size_t start = encoded.size();
    for (int found = 0; found < leftOver;) found += inAlphabet(encoded[--start]) ? 1 : 0;
    return base64::Decode(encoded.substr(start), base64::Padding::Skipped);
}

// The word's bytes; a character outside the encoding's alphabet is passed over, bits left over
// at the word's end are its padding.
void AppendWordBytes(const EncodedWord& word, std::string& bytes) {
    if (word.base64) {
        bytes += base64::Decode(word.payload, base64::Padding::Skipped);
        return;
    }
    const std::string_view text = word.payload;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '_') {
            bytes += ' ';
        } else if (text[i] == '=' && i + 2 < text.size() && g_ascii_isxdigit(text[i + 1]) &&
                   g_ascii_isxdigit(text[i + 2])) {
            bytes += static_cast<char>(g_ascii_xdigit_value(text[i + 1]) * 16 +
                                       g_ascii_xdigit_value(text[i + 2]));
            i += 2;
        } else {
            bytes += text[i];
        }
    }
}

// Adjacent encoded words of one charset, only white space between them, made one base64 word
// of their joined bytes. Some writers split a multi-byte character between two words; decoded
// word by word, both halves would be lost. The white space between such words is no text (RFC
// 2047), so joining them changes nothing else; the rest of the value is left to GMime. A base64
// word alone is written again when its writer left out the padding, whose last bytes GMime
// would drop.
std::string JoinedEncodedWords(std::string_view text) {
    std::string out;
    size_t copied = 0;
    for (size_t at = text.find("=?"); at != std::string_view::npos; at = text.find("=?", at)) {
        std::optional<EncodedWord> first = EncodedWordAt(text, at);
        if (!first) {
            at += 2;
            continue;
        }
        std::string bytes;
        AppendWordBytes(*first, bytes);
        size_t end = first->end;
        int words = 1;
        for (;;) {
            size_t next = end;
            while (next < text.size() && (text[next] == ' ' || text[next] == '\t')) ++next;
            const std::optional<EncodedWord> word = EncodedWordAt(text, next);
            if (!word || word->charset.size() != first->charset.size() ||
                g_ascii_strncasecmp(word->charset.data(), first->charset.data(),
                                    first->charset.size()) != 0)
                break;
            AppendWordBytes(*word, bytes);
            end = word->end;
            ++words;
        }
        if (words > 1 || (first->base64 && !CutShortBase64Bytes(first->payload).empty())) {
            out.append(text, copied, at - copied);
            out.append("=?").append(first->charset).append("?B?");
            base64::Append(out, bytes);
            out.append("?=");
            copied = end;
        }
        at = end;
    }
    if (copied == 0) return std::string(text);
    out.append(text, copied);
    return out;
}

// Bytes code page 1250 leaves undefined.
bool IsUndefinedInCp1250(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
}

// A field value without encoded words, read as GMime reads it (each word between blanks UTF-8
// when it is valid UTF-8, else code page 1250), without GMime opening a converter per word.
// Nothing when a word holds a byte code page 1250 leaves undefined: GMime then weighs the two
// readings itself.
std::optional<std::string> PlainField(std::string_view value) {
    if (value.find("=?") != std::string_view::npos) return std::nullopt;
    if (text::IsAscii(value)) return std::string(value);
    if (std::any_of(value.begin(), value.end(), IsUndefinedInCp1250)) return std::nullopt;
    std::string out;
    out.reserve(value.size());
    size_t at = 0;
    while (at < value.size()) {
        size_t end = at;
        while (end < value.size() && IsSpaceOrBreak(value[end])) ++end;
        out.append(value, at, end - at);
        at = end;
        while (end < value.size() && !IsSpaceOrBreak(value[end])) ++end;
        const std::string_view word = value.substr(at, end - at);
        if (IsValidUtf8(word))
            out.append(word);
        else
            out += cp1250::ToUtf8(word);
        at = end;
    }
    return out;
}

std::string_view TrimmedBlanks(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A line break with the blanks after it becomes one space.
std::string Unfolded(std::string_view raw) {
    std::string unfolded;
    unfolded.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
        if (c != '\n') {
            unfolded += c;
            continue;
        }
        while (i + 1 < raw.size() && (raw[i + 1] == ' ' || raw[i + 1] == '\t')) ++i;
        if (i + 1 < raw.size()) unfolded += ' ';
    }
    return unfolded;
}

// A text field, unfolded, its encoded words decoded (adjacent ones of one charset joined
// first), in UTF-8, blanks at its ends taken off.
std::string DecodedField(std::string_view raw) {
    std::string unfolded = Unfolded(raw);
    if (std::optional<std::string> plain = PlainField(unfolded))
        return std::string(TrimmedBlanks(*plain));
    if (unfolded.find("=?") != std::string::npos) unfolded = JoinedEncodedWords(unfolded);
    const std::unique_ptr<char, GFree> decoded(
        g_mime_utils_header_decode_text(Options(), unfolded.c_str()));
    return decoded ? std::string(TrimmedBlanks(decoded.get())) : std::string();
}

// The raw value of the last header of each name (ASCII letters of either case); null for a name
// the header lacks.
template <size_t N>
std::array<const char*, N> LastRawValues(GMimeObject* object,
                                         const std::array<const char*, N>& names) {
    std::array<const char*, N> values{};
    GMimeHeaderList* headers = g_mime_object_get_header_list(object);
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        const char* name = g_mime_header_get_name(header);
        const char* raw = g_mime_header_get_raw_value(header);
        if (!name || !raw) continue;
        for (size_t n = 0; n < N; ++n)
            if (g_ascii_strcasecmp(name, names[n]) == 0) values[n] = raw;
    }
    return values;
}

// The last From, Subject and Date of the header, double quotes taken out of the author before
// its decoding, as the other kinds do.
MessageFields FieldsOf(GMimeObject* object) {
    const auto [author, subject, date] = LastRawValues<3>(object, {"From", "Subject", "Date"});
    MessageFields fields;
    if (author) {
        std::string unquoted = author;
        std::erase(unquoted, '"');
        fields.author = DecodedField(unquoted);
    }
    if (subject) fields.subject = DecodedField(subject);
    if (date) fields.date = DecodedField(date);
    return fields;
}

// The ids that place the message in its thread; the fields are read raw, as the id lists skip
// folds and comments themselves.
store::MessageLinks LinksOf(GMimeObject* object) {
    const auto [messageId, inReplyTo, references] =
        LastRawValues<3>(object, {"Message-ID", "In-Reply-To", "References"});
    const auto text = [](const char* raw) {
        return raw ? std::string_view(raw) : std::string_view();
    };
    return store::LinksOfFields(text(messageId), text(inReplyTo), text(references));
}

// The boundaries the message declares anywhere ("boundary=" in any case, quoted or not).
std::vector<std::string_view> DeclaredBoundaries(std::string_view message) {
    std::vector<std::string_view> boundaries;
    constexpr std::string_view kName = "boundary";
    for (size_t at = message.find('='); at != std::string_view::npos;
         at = message.find('=', at + 1)) {
        if (at < kName.size() || g_ascii_strncasecmp(message.data() + at - kName.size(),
                                                     kName.data(), kName.size()) != 0)
            continue;
        size_t start = at + 1;
        size_t end;
        if (start < message.size() && message[start] == '"')
            end = message.find_first_of("\"\r\n", ++start);
        else
            end = message.find_first_of("; \t\r\n", start);
        if (end == std::string_view::npos) end = message.size();
        if (end > start) boundaries.push_back(message.substr(start, end - start));
    }
    return boundaries;
}

bool IsFieldLine(std::string_view line) {
    size_t at = 0;
    while (at < line.size() && line[at] > 32 && line[at] < 127 && line[at] != ':') ++at;
    if (at == 0) return false;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at < line.size() && line[at] == ':';
}

// The message from its header on: blank lines before a header go (a Maildir file that starts
// with a line break, an mbox message with an empty line after its envelope line), as GMime would
// end the header at the first of them and read the fields as text. Blank lines before text that
// is no field stay: they are the empty header of a message without one.
std::string_view WithoutBlankLinesBeforeHeader(std::string_view message) {
    size_t at = 0;
    for (;;) {
        const size_t end = message.find('\n', at);
        if (end == std::string_view::npos) return message;
        if (message.substr(at, end - at).find_first_not_of(" \t\r") != std::string_view::npos)
            break;
        at = end + 1;
    }
    if (at == 0) return message;
    const std::string_view first = message.substr(at, message.find('\n', at) - at);
    return IsFieldLine(first) ? message.substr(at) : message;
}

enum class BoundaryLine { None, Opening, Closing };

// The boundaries a message declares, each with the place of its first declaration. A line is
// looked up by the one or two boundaries it can name rather than compared with each of them, so
// that a message quoting thousands of boundaries (a bounce, a patch to mail software, a log) is
// read in time linear in its size.
class DeclaredBoundarySet {
  public:
    DeclaredBoundarySet() = default;
    explicit DeclaredBoundarySet(const std::vector<std::string_view>& boundaries) {
        for (std::string_view boundary : boundaries) Add(boundary);
    }

    void Add(std::string_view boundary) { first_.try_emplace(boundary, first_.size()); }

    // "--" + a declared boundary, "--" after it when it closes, blanks after it allowed. A line
    // that names one boundary opening and another closing ("--a--" with both "a--" and "a"
    // declared) is read by the boundary declared first.
    BoundaryLine Of(std::string_view line) const {
        if (!line.starts_with("--")) return BoundaryLine::None;
        line.remove_prefix(2);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        const auto opening = first_.find(line);
        const auto closing =
            line.ends_with("--") ? first_.find(line.substr(0, line.size() - 2)) : first_.end();
        if (opening == first_.end() && closing == first_.end()) return BoundaryLine::None;
        if (closing == first_.end() ||
            (opening != first_.end() && opening->second < closing->second))
            return BoundaryLine::Opening;
        return BoundaryLine::Closing;
    }

    // The boundary a boundary line names.
    static std::string_view Named(std::string_view line, BoundaryLine kind) {
        line.remove_prefix(2);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (kind == BoundaryLine::Closing) line.remove_suffix(2);
        return line;
    }

  private:
    std::unordered_map<std::string_view, size_t> first_;
};

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), IsSpaceOrTab);
}

// A field line of the name, in any letter case.
bool IsFieldNamed(std::string_view line, std::string_view name) {
    if (!StartsWithNamed(line, name)) return false;
    line.remove_prefix(name.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return !line.empty() && line.front() == ':';
}

// Whether a Content-Type value declares the media type ("type/subtype", any letter case).
bool IsMediaType(std::string_view value, std::string_view type) {
    if (!StartsWithNamed(value, type)) return false;
    return value.size() == type.size() || value[type.size()] == ';' ||
           IsSpaceOrBreak(value[type.size()]) || value[type.size()] == '(';
}

// The message mended where GMime would drop lines of text as broken header fields. Gives the
// message unchanged (empty) when nothing needs mending.
//   - A header that runs into its content without the empty line between them, as some writers
//     leave part headers: the empty line goes in before the first line, after at least one
//     field, that is neither a field nor its continuation.
//   - A part without header lines whose header ends with a line of blanks rather than an empty
//     line: that line is made empty, as GMime would read it as the start of a field.
//   - An embedded message (message/rfc822, or a part of a multipart/digest that declares no
//     type) whose content starts with a line that is no field: it has no header, and an empty
//     line goes in before its text.
//   - A multipart or a message nested kMaxDepth deep: its Content-Type becomes text/plain, so
//     that GMime reads what it holds as text and nests no deeper.
std::string WithHeadersMended(std::string_view message) {
    const DeclaredBoundarySet boundaries(DeclaredBoundaries(message));
    DeclaredBoundarySet digestBoundaries;
    std::string mended;
    size_t copied = 0;
    const auto emptyLineBefore = [&](size_t at) {
        mended.append(message, copied, at - copied).append("\n");
        copied = at;
    };
    bool inHeader = true;
    bool fieldSeen = false;
    bool partHeader = false;  // the header of a part, after its boundary line
    bool digestPart = false;  // a part of a multipart/digest
    bool embeddedStart = false;
    // The header's Content-Type field, continuation lines included: where it starts and ends.
    size_t typeStart = std::string_view::npos;
    size_t typeEnd = 0;
    bool inType = false;
    // The multiparts (by their boundaries) and embedded messages (by none) that hold the line, as
    // GMime nests them; never more than kMaxDepth. A boundary line of one of them closes those
    // it holds.
    std::vector<std::string_view> open;
    bool asText = false;  // in a part read as text for its depth, up to a boundary of `open`
    // The header ends before the line at `at`.
    const auto endHeader = [&](size_t at) {
        inHeader = false;
        const bool typed = typeStart != std::string_view::npos;
        const std::string_view type = typed ? message.substr(typeStart, typeEnd - typeStart) : "";
        const std::string_view value = typed ? TrimmedBlanks(type.substr(type.find(':') + 1)) : "";
        const bool multipart = StartsWithNamed(value, "multipart/");
        const bool embedded = StartsWithNamed(value, "message/");
        if (asText || !(multipart || embedded || (partHeader && digestPart && !typed))) {
            embeddedStart = false;
            return;
        }
        if (open.size() >= static_cast<size_t>(kMaxDepth)) {
            if (typed) {
                size_t replacedEnd = typeEnd;
                if (message[replacedEnd - 1] == '\r') --replacedEnd;
                mended.append(message, copied, typeStart - copied)
                    .append("Content-Type: text/plain");
                copied = replacedEnd;
            } else {
                // A digest's part, a message unless its header says otherwise.
                mended.append(message, copied, at - copied).append("Content-Type: text/plain\n");
                copied = at;
            }
            asText = true;
            embeddedStart = false;
            return;
        }
        const std::vector<std::string_view> declared =
            multipart ? DeclaredBoundaries(type) : std::vector<std::string_view>();
        open.push_back(declared.empty() ? std::string_view() : declared.front());
        if (IsMediaType(value, "multipart/digest"))
            for (std::string_view boundary : declared) digestBoundaries.Add(boundary);
        embeddedStart =
            IsMediaType(value, "message/rfc822") || (partHeader && digestPart && !typed);
    };
    for (size_t start = 0; start < message.size();) {
        size_t end = message.find('\n', start);
        const size_t next = end == std::string_view::npos ? message.size() : end + 1;
        if (end == std::string_view::npos) end = message.size();
        std::string_view line = message.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const BoundaryLine boundary = boundaries.Of(line);
        if (embeddedStart) {
            embeddedStart = false;
            if (IsFieldLine(line)) {
                inHeader = true;
                partHeader = false;
                typeStart = std::string_view::npos;
            } else if (!line.empty() && boundary == BoundaryLine::None) {
                emptyLineBefore(start);
            }
        }
        if (inHeader) {
            if (line.empty()) {
                endHeader(start);
            } else if (IsFieldLine(line)) {
                fieldSeen = true;
                inType = IsFieldNamed(line, "Content-Type");
                if (inType) {
                    typeStart = start;
                    typeEnd = end;
                }
            } else if (fieldSeen && (line[0] == ' ' || line[0] == '\t')) {
                if (inType) typeEnd = end;
            } else if (partHeader && !fieldSeen && IsBlankLine(line)) {
                // The header first, as it may add a field above this line.
                endHeader(start);
                mended.append(message, copied, start - copied).append("\n");
                copied = next;
            } else if (fieldSeen) {
                // The header first, as it may change its fields above this line.
                endHeader(start);
                emptyLineBefore(start);
                // The line is the first of an embedded message, and no field.
                if (embeddedStart) emptyLineBefore(start);
                embeddedStart = false;
            }
        }
        if (boundary != BoundaryLine::None) {
            inHeader = boundary == BoundaryLine::Opening;
            fieldSeen = false;
            partHeader = true;
            digestPart = digestBoundaries.Of(line) == BoundaryLine::Opening;
            embeddedStart = false;
            typeStart = std::string_view::npos;
            inType = false;
            const std::string_view name = DeclaredBoundarySet::Named(line, boundary);
            for (size_t level = open.size(); level-- > 0;) {
                if (open[level] != name) continue;
                open.resize(boundary == BoundaryLine::Opening ? level + 1 : level);
                asText = false;
                break;
            }
        }
        start = next;
    }
    if (copied == 0) return {};
    mended.append(message, copied);
    return mended;
}

std::string BytesOf(GMimeStream* memory) {
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(memory));
    if (!bytes || bytes->len == 0) return {};
    return std::string(reinterpret_cast<const char*>(bytes->data), bytes->len);
}

// What a multipart or an embedded message holds, as MIME source, without its own header.
std::string ContentBytes(GMimeObject* object) {
    const GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_content_to_stream(object, nullptr, out.get());
    return BytesOf(out.get());
}

// The content of a leaf part, its transfer encoding undone; base64 without its final padding
// keeps the bytes of its last group.
std::string DecodedBytes(GMimePart* part) {
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (!content) return {};
    const GPtr<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    std::string bytes = BytesOf(out.get());
    GMimeStream* encoded = g_mime_data_wrapper_get_stream(content);
    if (g_mime_data_wrapper_get_encoding(content) == GMIME_CONTENT_ENCODING_BASE64 && encoded) {
        const GPtr<GMimeStream> raw(g_mime_stream_mem_new());
        g_mime_stream_reset(encoded);
        g_mime_stream_write_to_stream(encoded, raw.get());
        g_mime_stream_reset(encoded);
        bytes += CutShortBase64Bytes(BytesOf(raw.get()));
    }
    return bytes;
}

bool HasSubtype(GMimeObject* object, const char* subtype) {
    GMimeContentType* type = g_mime_object_get_content_type(object);
    const char* actual = type ? g_mime_content_type_get_media_subtype(type) : nullptr;
    return actual && g_ascii_strcasecmp(actual, subtype) == 0;
}

bool IsType(GMimeObject* object, const char* type, const char* subtype) {
    GMimeContentType* contentType = g_mime_object_get_content_type(object);
    return contentType && g_mime_content_type_is_type(contentType, type, subtype);
}

bool IsAttachmentDisposition(GMimeObject* object) {
    const char* disposition = g_mime_object_get_disposition(object);
    return disposition && g_ascii_strcasecmp(disposition, "attachment") == 0;
}

// A Content-Type of the type "text" without a subtype ("text", "text; charset=utf-8"), which
// GMime reads as application/octet-stream without parameters, made text/plain with the
// parameters it gives. Any other type without a subtype stays application/octet-stream, as RFC
// 2046 reads a type it does not know.
void DefaultTextSubtype(GMimeObject* object) {
    const char* raw = g_mime_object_get_header(object, "Content-Type");
    if (!raw) return;
    // A copy: setting the type below writes the header again and frees the old value.
    const std::string declaredType = raw;
    const std::string_view value = declaredType;
    size_t end = value.find_first_of("/;");
    if (!IsNamed(TrimmedBlanks(value.substr(0, end)), "text")) return;
    if (end != std::string_view::npos && value[end] == '/') {
        const size_t subtypeEnd = value.find(';', end);
        if (!TrimmedBlanks(value.substr(end + 1, subtypeEnd - end - 1)).empty()) return;
        end = subtypeEnd;
    }
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (!type) return;
    g_mime_content_type_set_media_type(type, "text");
    g_mime_content_type_set_media_subtype(type, "plain");
    if (end == std::string_view::npos) return;
    const std::string declared = "text/plain" + std::string(value.substr(end));
    const GPtr<GMimeContentType> parsed(g_mime_content_type_parse(Options(), declared.c_str()));
    GMimeParamList* parameters =
        parsed ? g_mime_content_type_get_parameters(parsed.get()) : nullptr;
    const int count = parameters ? g_mime_param_list_length(parameters) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeParam* parameter = g_mime_param_list_get_parameter_at(parameters, i);
        const char* name = g_mime_param_get_name(parameter);
        const char* parameterValue = g_mime_param_get_value(parameter);
        if (name && parameterValue) g_mime_content_type_set_parameter(type, name, parameterValue);
    }
}

// The walk over a message's MIME tree, collecting its text and attachments.
class MailWalk {
  public:
    explicit MailWalk(ParsedMail& mail) : mail_(mail) {}

    // The whole body of a message.
    void Body(GMimeObject* body, int depth) { Walk(body, true, depth); }

  private:
    // textWanted: the part's text is the message's; it is not for the alternatives not chosen,
    // which give only their attachments.
    void Walk(GMimeObject* object, bool textWanted, int depth) {
        const bool container = GMIME_IS_MESSAGE_PART(object) || GMIME_IS_MULTIPART(object);
        if (container && depth >= kMaxDepth) {
            // The header mending makes every container this deep a text part; one that GMime
            // still builds here, where its reading of the structure and the mending's differ,
            // is read as text too, the MIME source it holds.
            if (textWanted) AddText(UndeclaredToUtf8(ContentBytes(object)));
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (inner) Forwarded(inner, textWanted, depth + 1);
        } else if (GMIME_IS_MULTIPART(object)) {
            Multipart(GMIME_MULTIPART(object), textWanted, depth + 1);
        } else if (GMIME_IS_PART(object)) {
            Leaf(GMIME_PART(object), textWanted);
        }
    }

    // Every part of a multipart is walked in its order, so attachments keep the order of their
    // parts; of an alternative only the chosen one gives text. The others still give their
    // attachments: the images an HTML alternative shows inline are the message's too.
    void Multipart(GMimeMultipart* multipart, bool textWanted, int depth) {
        const int count = g_mime_multipart_get_count(multipart);
        GMimeObject* chosen = HasSubtype(GMIME_OBJECT(multipart), "alternative")
                                  ? ChosenAlternative(multipart)
                                  : nullptr;
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            Walk(part, textWanted && (!chosen || part == chosen), depth);
        }
    }

    // The text/plain alternative; without one, the last, the writer's preferred form.
    static GMimeObject* ChosenAlternative(GMimeMultipart* multipart) {
        const int count = g_mime_multipart_get_count(multipart);
        for (int i = 0; i < count; ++i) {
            GMimeObject* part = g_mime_multipart_get_part(multipart, i);
            if (GMIME_IS_PART(part) && IsType(part, "text", "plain") &&
                !IsAttachmentDisposition(part))
                return part;
        }
        return count > 0 ? g_mime_multipart_get_part(multipart, count - 1) : nullptr;
    }

    void Forwarded(GMimeMessage* message, bool textWanted, int depth) {
        if (textWanted) {
            const MessageFields fields = FieldsOf(GMIME_OBJECT(message));
            if (!mail_.text.empty()) mail_.text.emplace_back();
            if (!fields.author.empty()) mail_.text.push_back("From: " + fields.author);
            if (!fields.subject.empty()) mail_.text.push_back("Subject: " + fields.subject);
            if (!fields.date.empty()) mail_.text.push_back("Date: " + fields.date);
            if (!fields.author.empty() || !fields.subject.empty() || !fields.date.empty())
                mail_.text.emplace_back();
        }
        if (GMimeObject* body = g_mime_message_get_mime_part(message))
            Walk(body, textWanted, depth);
    }

    // Every text part is text, HTML as its text; with the disposition "attachment" and a name a
    // text part is also a file, an HTML one only the file.
    void Leaf(GMimePart* part, bool textWanted) {
        GMimeObject* object = GMIME_OBJECT(part);
        DefaultTextSubtype(object);
        const char* fileName = g_mime_part_get_filename(part);
        std::string name = fileName ? text::ValidUtf8(fileName) : std::string();
        if (!IsType(object, "text", "*")) {
            mail_.attachments.push_back({std::move(name), DecodedBytes(part)});
            return;
        }
        const bool attachment = IsAttachmentDisposition(object) && !name.empty();
        if (!textWanted && !attachment) return;
        std::string bytes = DecodedBytes(part);
        const bool html = IsType(object, "text", "html");
        if (textWanted && !(html && attachment)) {
            const char* charset = g_mime_object_get_content_type_parameter(object, "charset");
            std::string text = MailTextToUtf8(bytes, charset ? charset : "");
            if (html)
                for (std::string& line : HtmlToText(text, TextEncoding::Utf8))
                    mail_.text.push_back(std::move(line));
            else
                AddText(std::move(text));
        }
        if (attachment) mail_.attachments.push_back({std::move(name), std::move(bytes)});
    }

    // The final line break of a part ends its last line; it adds no empty line.
    void AddText(std::string text) {
        if (text.empty()) return;
        if (text.back() == '\n') text.pop_back();
        if (!text.empty() && text.back() == '\r') text.pop_back();
        mail_.text.push_back(std::move(text));
    }

    ParsedMail& mail_;
};

}  // namespace

void InitMailParsing() {
    static std::once_flag once;
    std::call_once(once, [] {
        g_mime_init();
        g_options = g_mime_parser_options_new();
        // Header text in 8 bits without a declared charset: UTF-8 when it is valid, else the
        // code page of the program's Czech lists.
        const char* fallback[] = {"UTF-8", "windows-1250", nullptr};
        g_mime_parser_options_set_fallback_charsets(g_options, fallback);
        g_mime_parser_options_set_rfc2047_compliance_mode(g_options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_parameter_compliance_mode(g_options, GMIME_RFC_COMPLIANCE_LOOSE);
        g_mime_parser_options_set_address_compliance_mode(g_options, GMIME_RFC_COMPLIANCE_LOOSE);
    });
}

ParsedMail ParseMail(std::string_view message, TextEncoding encoding) {
    GMimeParserOptions* options = Options();
    message = WithoutBlankLinesBeforeHeader(message);
    const std::string mended = WithHeadersMended(message);
    if (!mended.empty()) message = mended;
    ParsedMail mail;
    const GPtr<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(message.data(), message.size()));
    const GPtr<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    // The message read as a MIME entity: its header and tree are all the import needs, and
    // GMime then skips the work a message object does on its address and date fields.
    const GPtr<GMimeObject> parsed(g_mime_parser_construct_part(parser.get(), options));
    if (!parsed) {
        // Nothing GMime could take for a message: the bytes are its text.
        if (!message.empty()) mail.text.push_back(UndeclaredToUtf8(message));
    } else {
        mail.fields = FieldsOf(parsed.get());
        mail.links = LinksOf(parsed.get());
        MailWalk(mail).Body(parsed.get(), 0);
    }
    if (encoding == TextEncoding::Cp1250) ConvertToCp1250(mail);
    return mail;
}

std::string MailTextToCp1250(std::string_view bytes, std::string_view charset) {
    return Utf8ToCp1250(MailTextToUtf8(bytes, charset));
}

std::string MailTextToUtf8(std::string_view bytes, std::string_view charset) {
    if (charset.empty() || IsYesNoAnswer(charset)) return UndeclaredToUtf8(bytes);
    if (text::IsAscii(bytes) && !WritesOthersInAscii(charset)) return UndeclaredToUtf8(bytes);
    // GMime keeps the names it looks up only once it is initialised; before, every name it
    // gives back is a copy nobody frees.
    InitMailParsing();
    const std::string name = g_mime_charset_iconv_name(std::string(charset).c_str());
    const auto is = [&](const char* other) { return g_ascii_strcasecmp(name.c_str(), other) == 0; };
    if (is("UTF-8") || is("UTF8")) return text::ValidUtf8(bytes);
    if (is("CP1250") || is("windows-1250")) return cp1250::ToUtf8(bytes);
    if (is("us-ascii") || is("ascii") || is("ANSI_X3.4-1968")) return UndeclaredToUtf8(bytes);
    thread_local Converters converters;
    const iconv_t converter = converters.For(name);
    if (converter == Converters::Invalid()) return UndeclaredToUtf8(bytes);
    return text::ValidUtf8(ConvertToUtf8(converter, bytes));
}

}  // namespace tolvaro::mail
