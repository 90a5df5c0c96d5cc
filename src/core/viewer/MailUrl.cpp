#include "core/viewer/MailUrl.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "core/mail/AuthorName.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"
#include "core/util/Utf8.h"

namespace tolvaro::viewer {
namespace {

void AppendPercentEncoded(std::string& out, char ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(ch);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

// Mailman's web archives hide addresses as "user at host (Name)": the address then is
// "user@host". Nothing when the field does not begin with that form (a plain name such as
// "Jan at home" has no dot in the host and stays as it is).
std::string UnobfuscatedAddress(std::string_view field) {
    constexpr std::string_view kAt = " at ";
    const size_t at = field.find(kAt);
    if (at == std::string_view::npos || at == 0) return {};
    const std::string_view user = field.substr(0, at);
    std::string_view rest = field.substr(at + kAt.size());
    const size_t hostEnd = std::min(rest.find(' '), rest.size());
    const std::string_view host = rest.substr(0, hostEnd);
    rest.remove_prefix(hostEnd);
    while (!rest.empty() && IsSpaceOrTab(rest.front())) rest.remove_prefix(1);
    const bool plainWord = [](std::string_view word) {
        return !word.empty() && word.find_first_of(" \t@()") == std::string_view::npos;
    }(user);
    const bool hostLike = host.find('.') != std::string_view::npos &&
                          host.find_first_of("\t@()") == std::string_view::npos;
    if (!plainWord || !hostLike || !(rest.empty() || rest.front() == '(')) return {};
    return std::string(user) + "@" + std::string(host);
}

// Code page 1250's lower case maps bytes, which in UTF-8 may be parts of characters: there each
// character is lowered by Unicode's simple mapping, and a byte of no character kept as it is.
std::string LowerCase(std::string_view text, TextEncoding texts) {
    if (texts == TextEncoding::Cp1250) return cp1250::Lower(text);
    std::string lower;
    lower.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        if (const std::optional<char32_t> ch = utf8::Decode(text, at))
            utf8::Append(lower, static_cast<char32_t>(u_tolower(static_cast<UChar32>(*ch))));
        else
            lower.append(text.substr(start, at - start));
    }
    return lower;
}

}  // namespace

std::string AuthorAddress(std::string_view author, TextEncoding texts) {
    const std::string lower = LowerCase(author, texts);
    const size_t open = lower.find('<');
    if (open == std::string::npos) {
        std::string unobfuscated = UnobfuscatedAddress(lower);
        return unobfuscated.empty() ? lower : unobfuscated;
    }
    const size_t close = lower.find('>', open + 1);
    if (close == std::string::npos) return {};
    return lower.substr(open + 1, close - open - 1);
}

namespace {

bool IsUnreserved(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '.' || ch == '_' || ch == '~';
}

std::string PercentEncoded(std::string_view text, std::string_view alsoKept = {}) {
    std::string out;
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        if (IsUnreserved(ch) || alsoKept.find(ch) != std::string_view::npos)
            out.push_back(ch);
        else
            AppendPercentEncoded(out, ch);
    }
    return out;
}

// "Re:", "RE:", "re[2]:" and the like at the start: the subject answers already.
bool BeginsWithRe(std::string_view subject) {
    while (!subject.empty() && IsSpaceOrTab(subject.front())) subject.remove_prefix(1);
    if (subject.size() < 3 || (subject[0] | 0x20) != 'r' || (subject[1] | 0x20) != 'e')
        return false;
    size_t at = 2;
    if (subject[at] == '[' || subject[at] == '(') {
        const char close = subject[at] == '[' ? ']' : ')';
        ++at;
        while (at < subject.size() && subject[at] >= '0' && subject[at] <= '9') ++at;
        if (at >= subject.size() || subject[at] != close) return false;
        ++at;
    }
    while (at < subject.size() && subject[at] == ' ') ++at;
    return at < subject.size() && subject[at] == ':';
}

std::string Bracketed(std::string_view ids) {
    std::string joined;
    size_t from = 0;
    while (from < ids.size()) {
        const size_t blank = std::min(ids.find(' ', from), ids.size());
        if (blank > from) {
            if (!joined.empty()) joined += ' ';
            joined.append("<").append(ids.substr(from, blank - from)).append(">");
        }
        from = blank + 1;
    }
    return joined;
}

std::string Recipient(std::string_view author) {
    const mail::AuthorName parts = mail::AuthorNameOf(author);
    if (parts.address.empty()) return {};
    if (parts.name == parts.address) return PercentEncoded(parts.address, "@");
    std::string quoted = "\"";
    for (const char ch : parts.name) {
        if (ch == '"' || ch == '\\') quoted += '\\';
        quoted += ch;
    }
    quoted += "\" <";
    return PercentEncoded(quoted) + PercentEncoded(parts.address, "@") + PercentEncoded(">");
}

}  // namespace

std::string ReplyMailUrl(const ReplyTo& message, size_t longest) {
    constexpr std::string_view kBody = "&body=";
    std::string url = "mailto:" + Recipient(message.author);
    const std::string subject =
        BeginsWithRe(message.subject) ? message.subject : "Re: " + message.subject;
    url += "?subject=" + PercentEncoded(subject);
    if (!message.messageId.empty()) {
        const std::string parent = Bracketed(message.messageId);
        url += "&In-Reply-To=" + PercentEncoded(parent, "@");
        std::string references = Bracketed(message.references);
        if (!references.empty()) references += ' ';
        url += "&References=" + PercentEncoded(references + parent, "@");
    }
    std::string body;
    bool first = true;
    for (const std::string& line : SplitLines(message.text)) {
        std::string quoted = first ? "" : "\r\n";
        quoted += line.empty() ? ">" : "> " + line;
        const std::string encoded = PercentEncoded(quoted);
        if (url.size() + kBody.size() + body.size() + encoded.size() > longest) break;
        body += encoded;
        first = false;
    }
    if (!body.empty()) url.append(kBody).append(body);
    return url;
}

}  // namespace tolvaro::viewer
