#include "core/conversation/SubjectKey.h"

#include "core/util/Cp1250.h"
#include "core/util/UnicodeFold.h"

namespace tolvaro::conversation {
namespace {

constexpr std::string_view kNoSubject = "None";

std::string Cp1250KeyOf(std::string_view subject) {
    std::string key;
    key.reserve(subject.size());
    bool blank = false;
    for (const char c : subject) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0xA0) {
            blank = !key.empty();
            continue;
        }
        if (blank) key += ' ';
        blank = false;
        key += static_cast<char>(cp1250::UpperByte(cp1250::FoldDiacriticsByte(byte)));
    }
    return key;
}

// The blanks of the folded text as code page 1250 has them: the controls, the space and the
// no-break space, to which the fold of diacritics has turned every other kind of space.
size_t BlankLengthAt(std::string_view folded, size_t at) {
    if (static_cast<unsigned char>(folded[at]) <= ' ') return 1;
    return folded.substr(at, 2) == "\xC2\xA0" ? 2 : 0;
}

std::string Utf8KeyOf(std::string_view subject) {
    const std::string folded =
        unicode::Folded(subject, unicode::kFoldCase | unicode::kFoldDiacritics);
    std::string key;
    key.reserve(folded.size());
    bool blank = false;
    for (size_t at = 0; at < folded.size();) {
        if (const size_t length = BlankLengthAt(folded, at); length > 0) {
            blank = !key.empty();
            at += length;
            continue;
        }
        if (blank) key += ' ';
        blank = false;
        key += folded[at++];
    }
    return key;
}

bool IsLetterOrDigit(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes above ASCII are letters of code page 1250 or parts of UTF-8 letters alike; a
    // UTF-8 letter then counts more than once, which only a two-letter key of non-Latin
    // letters would notice.
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z') || byte >= 0x80;
}

}  // namespace

bool IsGenericSubjectKey(std::string_view key) {
    static constexpr std::string_view kWords[] = {
        "NO SUBJECT", "NOSUBJECT", "UNTITLED", "BEZ PREDMETU", "KEIN BETREFF", "SANS OBJET",
        "SUBJECT",    "HELP",      "HELLO",    "TEST",         "QUESTION",     "NONE",
    };
    size_t letters = 0;
    for (const char c : key) letters += IsLetterOrDigit(c) ? 1 : 0;
    if (letters < 3) return true;
    if (key.front() == '(' && key.back() == ')') return true;
    for (const std::string_view word : kWords) {
        if (key == word) return true;
    }
    return false;
}

std::string SubjectKeyOf(std::string_view subject, TextEncoding encoding) {
    if (subject == kNoSubject) return {};
    return encoding == TextEncoding::Utf8 ? Utf8KeyOf(subject) : Cp1250KeyOf(subject);
}

}  // namespace tolvaro::conversation
