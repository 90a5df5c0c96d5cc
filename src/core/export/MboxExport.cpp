#include "core/export/MboxExport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "core/conversation/CivilDate.h"
#include "core/conversation/MessageDate.h"
#include "core/store/MailIdentity.h"
#include "core/store/MessageStore.h"
#include "core/store/OriginalStore.h"
#include "core/util/Base64.h"
#include "core/util/Cp1250.h"
#include "core/util/FileDescriptor.h"
#include "core/util/TextEncoding.h"
#include "core/util/UserError.h"
#include "core/util/Utf8.h"

namespace tolvaro::exporting {
namespace {

// The buffer goes to the file when it holds this much: few system calls, little memory.
constexpr size_t kFlushSize = 1 << 20;
// RFC 5322's recommended line length, and the overhead of an encoded word "=?UTF-8?B?...?=".
constexpr size_t kLineLength = 78;
// Ten characters of "=?UTF-8?B?" and two of "?=".
constexpr size_t kEncodedWordFrame = 12;

// English names whatever the locale, as mail dates require. Sunday comes first because CivilOf
// counts weekdays from Sunday as 0.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The UTF-8 bytes of every code page 1250 byte, computed once: the text is converted by table.
struct Utf8Of {
    std::array<std::array<char, 4>, 256> bytes{};  // the fourth for copying whole words
    std::array<unsigned char, 256> length{};
    Utf8Of() {
        for (int b = 0; b < 256; ++b) {
            std::string encoded;
            // The characters of code page 1250 lie below U+10000 and take at most three bytes in
            // UTF-8. AppendUtf8 and AppendBody size their room by this.
            utf8::Append(encoded, cp1250::ToUnicode(static_cast<unsigned char>(b)));
            std::copy(encoded.begin(), encoded.end(), bytes[static_cast<size_t>(b)].begin());
            length[static_cast<size_t>(b)] = static_cast<unsigned char>(encoded.size());
        }
    }
};

const Utf8Of& Utf8Table() {
    static const Utf8Of table;
    return table;
}

// Appends the code page 1250 text as UTF-8: room for the longest form is made once, then the
// bytes are written through a pointer and the string cut to what was written.
void AppendUtf8(std::string& out, std::string_view text) {
    const Utf8Of& table = Utf8Table();
    const size_t start = out.size();
    out.resize(start + 3 * text.size());
    char* p = out.data() + start;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *p++ = c;
            continue;
        }
        const auto& bytes = table.bytes[b];
        const unsigned n = table.length[b];
        // Three bytes are copied whatever the length, and the pointer moves by the true length:
        // "á" gives C3 A1 and moves it by two. The surplus byte is overwritten by the next
        // character or cut off by the final resize.
        p[0] = bytes[0];
        p[1] = bytes[1];
        p[2] = bytes[2];
        p += n;
    }
    out.resize(static_cast<size_t>(p - out.data()));
}

// Appends a stored text as UTF-8: code page 1250 through the table, UTF-8 as it is with each
// invalid byte as U+FFFD, so that the file is valid UTF-8 whatever the database holds.
void AppendUtf8(std::string& out, std::string_view text, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp1250) {
        AppendUtf8(out, text);
    } else if (text::IsValidUtf8(text)) {
        out += text;
    } else {
        out += text::ValidUtf8(text);
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Besides bytes outside printable ASCII, a literal "=?" calls for encoding, since a mail reader
// could take it for the start of an encoded word. A tab may stay.
bool NeedsEncoding(std::string_view text) {
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x7F || (b < 32 && c != '\t')) return true;
    }
    return text.find("=?") != std::string_view::npos;
}

// Printable ASCII with controls (line breaks above all) made blanks: a header value must never
// break its line.
std::string WithoutControls(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

// Encoded words of the UTF-8 text, each cut between two characters and fitting its line.
void AppendEncodedWords(std::string& out, std::string_view utf8, size_t firstLineUsed) {
    size_t used = firstLineUsed;
    bool first = true;
    while (!utf8.empty()) {
        const size_t room =
            kLineLength > used + kEncodedWordFrame + 4 ? kLineLength - used - kEncodedWordFrame : 4;
        size_t take = std::min(utf8.size(), room / 4 * 3);
        // Never between the bytes of one character.
        while (take < utf8.size() && take > 0 &&
               (static_cast<unsigned char>(utf8[take]) & 0xC0) == 0x80)
            --take;
        if (take == 0) take = std::min<size_t>(utf8.size(), 3);
        if (!first) out += "\n ";
        out += "=?UTF-8?B?";
        base64::Append(out, utf8.substr(0, take));
        out += "?=";
        utf8.remove_prefix(take);
        used = 1;
        first = false;
    }
}

// Days and seconds of the day from UTC seconds, rounding towards the past.
conversation::CivilDate CivilOf(int64_t seconds, int64_t& secondOfDay, int& weekday) {
    int64_t days = seconds / 86400;
    secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    weekday = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1 January 1970 was a Thursday
    return conversation::CivilFromDays(days);
}

size_t SkipBlanks(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i;
}

// Digits from i, between min and max of them; i moves past them.
bool Digits(std::string_view s, size_t& i, size_t min, size_t max) {
    // The whole run of digits is consumed before it is measured, so "20035" fails as a year
    // instead of passing as "2003" with a digit left over.
    const size_t start = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    return i - start >= min && i - start <= max;
}

// Accepts a three-letter name in either case if no further letter follows, so "Mon" passes and
// "Monday" does not. In that second case i has already moved although the result is false; callers
// must not go on from it.
bool NameAt(std::string_view s, size_t& i, const char* const* names, size_t count) {
    if (i + 3 > s.size()) return false;
    for (size_t k = 0; k < count; ++k)
        if (cp1250::EqualsNoCaseAscii(s.substr(i, 3), names[k])) {
            i += 3;
            return i == s.size() || !IsLetter(s[i]);
        }
    return false;
}

// "[Mon, ]3 Mar 2003 10:15[:00] +0100[ (CET)]": the form of RFC 5322, numeric zone required.
bool IsInternetDate(std::string_view s) {
    // Checks the form and not the values: an hour of 99 passes here. DateHeaderValue therefore
    // asks for a successfully parsed date as well.
    size_t i = SkipBlanks(s, 0);
    // The optional weekday is tried on a copy, so that without one the day number is read from the
    // original position.
    size_t day = i;
    if (NameAt(s, day, kWeekdays, 7)) {
        day = SkipBlanks(s, day);
        if (day >= s.size() || s[day] != ',') return false;
        i = SkipBlanks(s, day + 1);
    }
    if (!Digits(s, i, 1, 2)) return false;
    if (i = SkipBlanks(s, i); !NameAt(s, i, kMonths, 12)) return false;
    if (i = SkipBlanks(s, i); !Digits(s, i, 4, 4)) return false;
    if (i = SkipBlanks(s, i); !Digits(s, i, 2, 2)) return false;
    if (i >= s.size() || s[i++] != ':' || !Digits(s, i, 2, 2)) return false;
    // Seconds may be absent, but once their colon is there two digits must follow.
    if (i < s.size() && s[i] == ':' && (++i, !Digits(s, i, 2, 2))) return false;
    i = SkipBlanks(s, i);
    if (i >= s.size() || (s[i] != '+' && s[i] != '-')) return false;
    if (++i; !Digits(s, i, 4, 4)) return false;
    i = SkipBlanks(s, i);
    if (i < s.size() && s[i] == '(') {
        const size_t close = s.find(')', i);
        if (close == std::string_view::npos) return false;
        // The comment must be printable ASCII because DateHeaderValue passes the accepted date on
        // without encoding it.
        for (size_t k = i; k < close; ++k)
            if (static_cast<unsigned char>(s[k]) >= 0x7F || static_cast<unsigned char>(s[k]) < 32)
                return false;
        i = SkipBlanks(s, close + 1);
    }
    return i == s.size();
}

void AppendHeader(std::string& out, const char* name, std::string_view stored,
                  TextEncoding encoding) {
    out += name;
    out += ": ";
    out += EncodeHeaderValue(stored, std::strlen(name), encoding);
    out += '\n';
}

// The text with CR LF made LF, every line ended by LF, and the mboxrd quoting. One pass over the
// text into room made once: eight ASCII bytes are copied at a time, other bytes of code page
// 1250 by the table, of (valid) UTF-8 as they are. The room suffices: a byte gives at most three,
// a line gains at most one ">" and its LF, and a line that can gain the ">" is at least five
// bytes long; one more byte is room for the table's four-byte copies.
template <TextEncoding kEncoding>
void AppendBodyLines(std::string& out, std::string_view mail) {
    constexpr uint64_t kHighBits = 0x8080808080808080ull;
    const Utf8Of& table = Utf8Table();
    const size_t start = out.size();
    out.resize(start + 3 * mail.size() + 3);
    char* o = out.data() + start;
    const char* p = mail.data();
    const char* const end = p + mail.size();
    while (p < end) {
        const char* quotes = p;
        while (quotes < end && *quotes == '>') ++quotes;
        if (end - quotes >= 5 && std::memcmp(quotes, "From ", 5) == 0) *o++ = '>';
        const void* found = std::memchr(p, '\n', static_cast<size_t>(end - p));
        const char* lineEnd = found ? static_cast<const char*>(found) : end;
        const char* textEnd = lineEnd > p && lineEnd[-1] == '\r' ? lineEnd - 1 : lineEnd;
        while (p < textEnd) {
            if (textEnd - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, 8);
                if ((word & kHighBits) == 0) {
                    std::memcpy(o, p, 8);
                    o += 8;
                    p += 8;
                    continue;
                }
            }
            if constexpr (kEncoding == TextEncoding::Utf8) {
                *o++ = *p++;
            } else {
                // No branch on the kind of byte: mixed Czech text would mispredict it constantly.
                const auto b = static_cast<unsigned char>(*p++);
                std::memcpy(o, table.bytes[b].data(), 4);
                o += table.length[b];
            }
        }
        *o++ = '\n';
        p = found ? lineEnd + 1 : end;
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

void AppendBody(std::string& out, std::string_view mail, TextEncoding encoding) {
    if (encoding == TextEncoding::Cp1250) {
        AppendBodyLines<TextEncoding::Cp1250>(out, mail);
    } else if (text::IsValidUtf8(mail)) {
        AppendBodyLines<TextEncoding::Utf8>(out, mail);
    } else {
        AppendBodyLines<TextEncoding::Utf8>(out, text::ValidUtf8(mail));
    }
}

// The file being written, beside its target; removed unless it was put in place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& target) : target_(target) {
        for (int attempt = 0; attempt < 100 && !fd_.IsOpen(); ++attempt) {
            path_ = target + ".part" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            fd_ = FileDescriptor(
                ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
            if (!fd_.IsOpen() && errno != EEXIST) break;
        }
        if (!fd_.IsOpen()) throw UserError({FailureCode::ExportNotCreated, target_});
    }
    ~TemporaryFile() {
        fd_.Close();
        if (!placed_) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void Write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) WriteFailed();
            bytes.remove_prefix(static_cast<size_t>(n));
            written_ += n;
        }
    }

    void PutInPlace() {
        if (!fd_.Close()) WriteFailed();
        if (::rename(path_.c_str(), target_.c_str()) != 0) WriteFailed();
        placed_ = true;
    }

    int64_t Written() const { return written_; }

  private:
    [[noreturn]] void WriteFailed() const {
        throw UserError({FailureCode::ExportNotWritten, target_});
    }

    std::string target_, path_;
    FileDescriptor fd_;
    bool placed_ = false;
    int64_t written_ = 0;
};

}  // namespace

std::string EncodeHeaderValue(std::string_view stored, size_t nameLength, TextEncoding encoding) {
    if (!NeedsEncoding(stored)) return std::string(stored);
    // An address at the end stays readable and usable: "Jan Novák <jan@example.cz>".
    std::string_view words = stored, address;
    if (!stored.empty() && stored.back() == '>') {
        const size_t open = stored.rfind('<');
        if (open != std::string_view::npos && !NeedsEncoding(stored.substr(open))) {
            address = stored.substr(open);
            words = stored.substr(0, open);
            while (!words.empty() && (words.back() == ' ' || words.back() == '\t'))
                words.remove_suffix(1);
        }
    }
    std::string out;
    if (!words.empty()) {
        std::string utf8;
        AppendUtf8(utf8, words, encoding);
        AppendEncodedWords(out, utf8, nameLength + 2);
    }
    if (!address.empty()) {
        if (!out.empty()) out += ' ';
        out += address;
    }
    return out;
}

std::string EnvelopeDate(std::optional<int64_t> utcSeconds) {
    int64_t second = 0;
    int weekday = 0;
    const conversation::CivilDate date = CivilOf(utcSeconds.value_or(0), second, weekday);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %lld", kWeekdays[weekday],
                  kMonths[date.month - 1], date.day, static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60),
                  static_cast<long long>(date.year));
    return text;
}

std::string InternetDate(int64_t utcSeconds) {
    int64_t second = 0;
    int weekday = 0;
    const conversation::CivilDate date = CivilOf(utcSeconds, second, weekday);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %lld %02d:%02d:%02d +0000", kWeekdays[weekday],
                  date.day, kMonths[date.month - 1], static_cast<long long>(date.year),
                  static_cast<int>(second / 3600), static_cast<int>(second / 60 % 60),
                  static_cast<int>(second % 60));
    return text;
}

std::optional<std::string> DateHeaderValue(std::string_view date, TextEncoding encoding) {
    return DateHeaderValue(date, conversation::ParseMessageDate(date, encoding), encoding);
}

std::optional<std::string> DateHeaderValue(std::string_view date, std::optional<int64_t> parsed,
                                           TextEncoding encoding) {
    if (parsed && IsInternetDate(date)) {
        const size_t start = SkipBlanks(date, 0);
        std::string_view trimmed = date.substr(start);
        while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t'))
            trimmed.remove_suffix(1);
        return std::string(trimmed);
    }
    if (parsed) return InternetDate(*parsed);
    if (date.empty() || date == "None") return std::nullopt;
    std::string utf8;
    AppendUtf8(utf8, date, encoding);
    return WithoutControls(std::move(utf8));
}

std::string EnvelopeSender(std::string_view author) {
    auto fit = [](std::string_view address) {
        if (address.empty()) return false;
        for (const char c : address) {
            const auto b = static_cast<unsigned char>(c);
            if (b <= 32 || b >= 0x7F || c == '<' || c == '>' || c == '(' || c == ')' || c == '"')
                return false;
        }
        return true;
    };
    const size_t open = author.rfind('<');
    if (open != std::string_view::npos) {
        const size_t close = author.find('>', open);
        if (close != std::string_view::npos && fit(author.substr(open + 1, close - open - 1)))
            return std::string(author.substr(open + 1, close - open - 1));
    }
    size_t i = 0;
    while (i < author.size()) {
        while (i < author.size() && author[i] == ' ') ++i;
        const size_t end = std::min(author.find(' ', i), author.size());
        const std::string_view word = author.substr(i, end - i);
        if (word.find('@') != std::string_view::npos && fit(word)) return std::string(word);
        i = end;
    }
    return "MAILER-DAEMON";
}

void AppendEnvelope(std::string& out, const StoredMessage& message, std::optional<int64_t> parsed) {
    out += "From ";
    out += EnvelopeSender(message.author);
    out += ' ';
    out += EnvelopeDate(parsed);
    out += '\n';
}

// The original of a mail-file message as it came, with the mboxrd quoting of its "From " lines
// and a line end after its last line: every header (Message-ID, References, To, Cc), charset
// and attachment survives for the next mail program.
void AppendOriginal(std::string& out, const StoredMessage& message, std::string_view original) {
    AppendEnvelope(out, message, conversation::ParseMessageDate(message.date, message.texts));
    size_t at = 0;
    while (at < original.size()) {
        size_t end = original.find('\n', at);
        end = end == std::string_view::npos ? original.size() : end + 1;
        const std::string_view line = original.substr(at, end - at);
        const size_t quotes = line.find_first_not_of('>');
        if (quotes != std::string_view::npos && line.substr(quotes).starts_with("From "))
            out += '>';
        out += line;
        at = end;
    }
    if (!original.empty() && original.back() != '\n') out += '\n';
    out += '\n';
}

void AppendMboxMessage(std::string& out, const StoredMessage& message) {
    const std::optional<int64_t> parsed =
        conversation::ParseMessageDate(message.date, message.texts);
    AppendEnvelope(out, message, parsed);
    AppendHeader(out, "From", message.author, message.texts);
    AppendHeader(out, "Subject", message.subject, message.texts);
    if (const std::optional<std::string> date =
            DateHeaderValue(message.date, parsed, message.texts)) {
        out += "Date: ";
        out += *date;
        out += '\n';
    }
    out +=
        "MIME-Version: 1.0\n"
        "Content-Type: text/plain; charset=UTF-8\n"
        "Content-Transfer-Encoding: 8bit\n"
        "\n";
    AppendBody(out, message.mail, message.texts);
    out += '\n';
}

ExportOutcome ExportToMbox(store::MessageStore& store, std::span<const int32_t> ids,
                           const std::string& path, const ExportHooks& hooks) {
    TemporaryFile file(path);
    store::MessageFieldReader reader(store);
    // Mail-file messages of a database that keeps mail whole go out as they came in.
    std::optional<store::MailMessageTest> isMail;
    std::optional<store::OriginalReader> originals;
    if (store.KeepsMailWhole()) {
        isMail.emplace(store.Db());
        originals.emplace(store.Db());
    }
    ExportOutcome outcome;
    std::string buffer;
    buffer.reserve(2 * kFlushSize);
    const int64_t total = static_cast<int64_t>(ids.size());
    const int64_t every = std::max<int64_t>(hooks.every, 1);
    for (int64_t done = 1; done <= total; ++done) {
        const int32_t id = ids[static_cast<size_t>(done - 1)];
        if (reader.Read(id)) {
            const StoredMessage message{reader.Subject(), reader.Author(), reader.Date(),
                                        reader.Mail(), store.Texts()};
            store::OriginalRead original;
            if (originals && (*isMail)(id)) original = originals->Read(id);
            if (original.status == store::OriginalStatus::Read)
                AppendOriginal(buffer, message, original.bytes);
            else
                AppendMboxMessage(buffer, message);
            ++outcome.written;
        } else {
            ++outcome.missing;
        }
        if (buffer.size() >= kFlushSize) {
            file.Write(buffer);
            buffer.clear();
        }
        if (hooks.progress && done % every == 0 && done < total &&
            hooks.progress({done, total, file.Written() + static_cast<int64_t>(buffer.size())})) {
            outcome.status = ExportStatus::Stopped;
            outcome.bytes = 0;
            return outcome;
        }
    }
    file.Write(buffer);
    file.PutInPlace();
    outcome.bytes = file.Written();
    if (hooks.progress) hooks.progress({total, total, outcome.bytes});
    return outcome;
}

}  // namespace tolvaro::exporting
