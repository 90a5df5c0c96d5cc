/*
 * Turns an archive page written by hypermail or MHonArc back into the text of a mail message.
 * MessageOfPage finds which of the two wrote the page, converts the whole page to UTF-8, and has
 * that kind's function fill a Fields from the page's HTML comments and the body between its
 * markers. Header values are cut out as HTML and pass through Plain; the body becomes lines of
 * text at the end. A field the page lacks stays empty, and its header is left out.
 */
#include "core/import/readers/MessagePage.h"

#include <cctype>
#include <vector>

#include "core/mail/HtmlText.h"
#include "core/mail/MailParser.h"

namespace tolvaro::import {
namespace {

constexpr std::string_view kHypermailBodyStart = "<!-- body=\"start\" -->";
constexpr std::string_view kHypermailBodyEnd = "<!-- body=\"end\" -->";
constexpr std::string_view kMhonarcBodyStart = "<!--X-Body-of-Message-->";
constexpr std::string_view kMhonarcBodyEnd = "<!--X-Body-of-Message-End-->";

// The text of a comment's value on one line: references decoded, blanks as one space. Angle
// brackets stay what they are: an address "<jana@…>" in a comment is no tag.
std::string Plain(std::string_view html) {
    // Only angle brackets are escaped, not "&", so that references already in the value are still
    // decoded.
    std::string escaped;
    for (const char c : html) {
        if (c == '<')
            escaped.append("&lt;");
        else if (c == '>')
            escaped.append("&gt;");
        else
            escaped.push_back(c);
    }
    std::string text;
    for (const std::string& line : mail::HtmlToText(escaped, TextEncoding::Utf8)) {
        if (!text.empty()) text.push_back(' ');
        text.append(line);
    }
    // The result goes into a single header line, which a line break left inside would cut in two.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

// The value of hypermail's <!-- name="value" --> comment, as HTML.
std::optional<std::string> HypermailValue(std::string_view page, std::string_view name) {
    const std::string start = "<!-- " + std::string(name) + "=\"";
    const size_t at = page.find(start);
    if (at == std::string_view::npos) return std::nullopt;
    const size_t from = at + start.size();
    // The value ends at a quote followed by the comment's close, so it may hold quotes itself:
    // subject="A "new" plan" gives A "new" plan.
    const size_t end = page.find("\" -->", from);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(page.substr(from, end - from));
}

// The values of every MHonArc <!--X-Name: value --> comment of the name, as HTML.
std::vector<std::string> MhonarcValues(std::string_view page, std::string_view name) {
    std::vector<std::string> values;
    const std::string start = "<!--X-" + std::string(name) + ":";
    // Comments count only before the end of MHonArc's head, so that similar text in the message
    // body adds no values. Without that mark this is npos, and the search covers the whole page.
    const size_t headEnd = page.find("<!--X-Head-End-->");
    for (size_t at = page.find(start); at != std::string_view::npos && at < headEnd;
         at = page.find(start, at + 1)) {
        const size_t from = at + start.size();
        const size_t end = page.find("-->", from);
        if (end == std::string_view::npos) break;
        values.emplace_back(page.substr(from, end - from));
    }
    return values;
}

// What stands between the first start mark and the next end mark: nothing without a start mark,
// the rest of the page without an end mark.
std::string Between(std::string_view page, std::string_view start, std::string_view end) {
    const size_t from = page.find(start);
    if (from == std::string_view::npos) return {};
    const size_t body = from + start.size();
    const size_t to = page.find(end, body);
    return std::string(page.substr(body, (to == std::string_view::npos ? page.size() : to) - body));
}

std::string LowerAscii(std::string_view text) {
    std::string lowered(text);
    // The cast matters where char is signed: std::tolower is undefined for the negative values
    // that bytes above 127 would give.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// The charset of a <meta> element: "charset=NAME" up to a quote, a blank or ">".
std::string MetaCharset(std::string_view page) {
    // Only the first 4096 bytes are searched, in lower case, so the name comes out lowered too:
    // charset="ISO-8859-2" gives iso-8859-2.
    const std::string lowered = LowerAscii(page.substr(0, std::min<size_t>(page.size(), 4096)));
    const size_t at = lowered.find("charset=");
    if (at == std::string::npos) return {};
    size_t from = at + 8;
    // An opening quote is stepped over, or the search for the end would stop at it and give an
    // empty name.
    if (from < lowered.size() && (lowered[from] == '"' || lowered[from] == '\'')) ++from;
    const size_t end = lowered.find_first_of("\"' >;/", from);
    return lowered.substr(from, (end == std::string::npos ? lowered.size() : end) - from);
}

// An id as a header wants it: between angle brackets, once.
std::string Bracketed(std::string id) {
    while (!id.empty() && (id.front() == '<' || id.front() == ' ')) id.erase(0, 1);
    while (!id.empty() && (id.back() == '>' || id.back() == ' ')) id.pop_back();
    // An empty id stays empty instead of becoming "<>", so that AppendHeader leaves its header
    // out.
    return id.empty() ? id : "<" + id + ">";
}

// The values are plain UTF-8 text ready for the headers, except the body, which is still HTML.
// HypermailFields leaves references empty.
struct Fields {
    std::string from, subject, date, messageId, inReplyTo, references, body;
};

Fields HypermailFields(std::string_view page) {
    const auto value = [&](std::string_view name) {
        return Plain(HypermailValue(page, name).value_or(""));
    };
    Fields fields;
    // hypermail's spam protection writes "_at_" for the "@".
    std::string email = value("email");
    const size_t at = email.find("_at_");
    // Only an address without any "@" is changed, at its first "_at_": in "jan_at_example.cz" that
    // is at 3, and the rest is taken from 7.
    if (email.find('@') == std::string::npos && at != std::string::npos) {
        std::string address(email, 0, at);
        address.push_back('@');
        address.append(email, at + 4);
        email = std::move(address);
    }
    const std::string name = value("name");
    // With both parts known this gives "name <email>"; with one missing, the other stands alone
    // without brackets.
    fields.from = name.empty() ? email : email.empty() ? name : name + " <" + email + ">";
    fields.subject = value("subject");
    fields.date = value("sent");
    fields.messageId = Bracketed(value("id"));
    fields.inReplyTo = Bracketed(value("inreplyto"));
    fields.body = Between(page, kHypermailBodyStart, kHypermailBodyEnd);
    return fields;
}

Fields MhonarcFields(std::string_view page) {
    const auto value = [&](std::string_view name) {
        const std::vector<std::string> values = MhonarcValues(page, name);
        return values.empty() ? std::string() : Plain(values.front());
    };
    Fields fields;
    // Plain must come before the turning, which would make "&lt;" into "&yg;" and leave it
    // undecodable.
    fields.from = MhonarcRot13(value("From-R13"));
    fields.subject = value("Subject");
    fields.date = value("Date");
    fields.messageId = Bracketed(value("Message-Id"));
    // The ids go into one References value in the order of the page, separated by spaces.
    for (const std::string& reference : MhonarcValues(page, "Reference")) {
        if (!fields.references.empty()) fields.references.push_back(' ');
        fields.references.append(Bracketed(Plain(reference)));
    }
    fields.body = Between(page, kMhonarcBodyStart, kMhonarcBodyEnd);
    return fields;
}

void AppendHeader(std::string& message, std::string_view name, const std::string& value) {
    if (value.empty()) return;
    message.append(name).append(": ").append(value).append("\n");
}

}  // namespace

// The body marker alone does not decide: a comment with a header value must be there too.
// hypermail is tested first, so a page with the marks of both counts as hypermail's.
std::optional<MessagePageKind> MessagePageKindOf(std::string_view page) {
    if (page.find(kHypermailBodyStart) != std::string_view::npos &&
        (page.find("<!-- sent=\"") != std::string_view::npos ||
         page.find("<!-- subject=\"") != std::string_view::npos))
        return MessagePageKind::Hypermail;
    if (page.find(kMhonarcBodyStart) != std::string_view::npos &&
        page.find("<!--X-Subject:") != std::string_view::npos)
        return MessagePageKind::Mhonarc;
    return std::nullopt;
}

std::optional<std::string> MessageOfPage(std::string_view rawPage) {
    const std::optional<MessagePageKind> kind = MessagePageKindOf(rawPage);
    if (!kind) return std::nullopt;
    // The charset is needed before the page can be converted, so it is sought in the raw bytes:
    // first in hypermail's own comment, then in a "charset=" declaration, with UTF-8 as the last
    // resort.
    std::string charset = HypermailValue(rawPage, "charset").value_or("");
    if (charset.empty()) charset = MetaCharset(rawPage);
    if (charset.empty()) charset = "utf-8";
    const std::string page = mail::MailTextToUtf8(rawPage, charset);
    const Fields fields =
        *kind == MessagePageKind::Hypermail ? HypermailFields(page) : MhonarcFields(page);
    std::string message;
    AppendHeader(message, "From", fields.from);
    AppendHeader(message, "Subject", fields.subject);
    AppendHeader(message, "Date", fields.date);
    AppendHeader(message, "Message-ID", fields.messageId);
    AppendHeader(message, "In-Reply-To", fields.inReplyTo);
    AppendHeader(message, "References", fields.references);
    // The charset declared here is that of the converted page, not the one the page itself named.
    // The second line feed at the end makes the empty line that closes the header.
    message.append(
        "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
        "Content-Transfer-Encoding: 8bit\n\n");
    for (const std::string& line : mail::HtmlToText(fields.body, TextEncoding::Utf8))
        message.append(line).append("\n");
    return message;
}

std::string MhonarcRot13(std::string_view text) {
    std::string turned(text);
    for (char& c : turned) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>('a' + (c - 'a' + 13) % 26);
        } else if ((c >= 'A' && c <= 'Z') || c == '@' || c == '[') {
            // "@A-Z[" as one alphabet of 28, turned by 14.
            static constexpr std::string_view kUpper = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[";
            // "@" at 0 goes to 14, which is "N", and "N" goes to 28 % 28 = 0, "@" again.
            c = kUpper[(kUpper.find(c) + 14) % kUpper.size()];
        }
    }
    return turned;
}

}  // namespace tolvaro::import
