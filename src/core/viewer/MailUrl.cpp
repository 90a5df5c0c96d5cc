#include "core/viewer/MailUrl.h"

#include <algorithm>

#include <unicode/uchar.h>

#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"
#include "core/util/Utf8.h"

namespace tolvaro::viewer {
namespace {

bool HasMeaningInMailUrl(char ch) {
    return ch == '%' || ch == '&' || ch == '?' || ch == '#' || ch == '=';
}

void AppendPercentEncoded(std::string& out, char ch) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto byte = static_cast<unsigned char>(ch);
    out.push_back('%');
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0x0F]);
}

void AppendUrlPart(std::string& out, std::string_view text, bool encodeSpaces) {
    for (const char ch : text) {
        if (HasMeaningInMailUrl(ch) || (encodeSpaces && ch == ' '))
            AppendPercentEncoded(out, ch);
        else
            out.push_back(ch);
    }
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

std::string ReplyMailUrl(std::string_view author, std::string_view subject, TextEncoding texts) {
    std::string url = "mailto:";
    AppendUrlPart(url, AuthorAddress(author, texts), false);
    url.append("?Subject=");
    std::string reply = "Re: ";
    reply.append(subject);
    AppendUrlPart(url, reply, true);
    return url;
}

}  // namespace tolvaro::viewer
