#include "viewer/MailUrl.h"

#include "util/Cp1250.h"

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

}  // namespace

std::string AuthorAddress(std::string_view autor) {
    const std::string lower = cp1250::Lower(autor);
    const size_t open = lower.find('<');
    if (open == std::string::npos) return lower;
    const size_t close = lower.find('>', open + 1);
    if (close == std::string::npos) return {};
    return lower.substr(open + 1, close - open - 1);
}

std::string ReplyMailUrl(std::string_view autor, std::string_view subject) {
    std::string url = "mailto:";
    AppendUrlPart(url, AuthorAddress(autor), false);
    url.append("?Subject=");
    std::string reply = "Re: ";
    reply.append(subject);
    AppendUrlPart(url, reply, true);
    return url;
}

}  // namespace tolvaro::viewer
