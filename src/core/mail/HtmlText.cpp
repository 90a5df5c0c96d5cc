/*
 * Turns HTML into lines of plain text in one pass over the input. HtmlToText looks at the
 * character at its index and either skips markup, decodes a reference or passes the character on,
 * and each branch moves the index forward. TextBuilder holds the state of the output: the finished
 * lines, the line being filled, a blank waiting to be written and the depth of PRE elements.
 * Finish must come last, as it hands the lines over.
 */
#include "core/mail/HtmlText.h"

#include <array>
#include <optional>

#include "core/mail/AsciiText.h"
#include "core/mail/HtmlEntities.h"
#include "core/util/Cp1250Substitutes.h"
#include "core/util/Utf8.h"

namespace tolvaro::mail {
namespace {

// Names are in upper case because TagAt writes them so. The array size must match the list: a
// spare slot would hold an empty name, which a nameless tag such as "</>" would match.
constexpr std::array<std::string_view, 29> kBlockElements = {
    "ADDRESS", "ARTICLE",  "ASIDE",  "BLOCKQUOTE", "CENTER", "DD", "DIV", "DL",
    "DT",      "FIELDSET", "FIGURE", "FOOTER",     "FORM",   "H1", "H2",  "H3",
    "H4",      "H5",       "H6",     "HEADER",     "HR",     "LI", "OL",  "P",
    "PRE",     "SECTION",  "TABLE",  "TR",         "UL"};

// Elements whose content is no text of the message.
constexpr std::array<std::string_view, 3> kHiddenElements = {"SCRIPT", "STYLE", "TITLE"};

bool IsIn(std::string_view upperName, const auto& names) {
    for (std::string_view name : names)
        if (name == upperName) return true;
    return false;
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

struct Tag {
    std::string name;  // upper case, without "/"
    bool closing = false;
    size_t end = 0;  // just after its ">", or the end of the text
};

// The tag that starts at the "<", read up to the ">" outside quoted attribute values.
Tag TagAt(std::string_view html, size_t start) {
    Tag tag;
    size_t at = start + 1;
    if (at < html.size() && html[at] == '/') {
        tag.closing = true;
        ++at;
    }
    while (at < html.size() && (IsAsciiLetter(html[at]) || (html[at] >= '0' && html[at] <= '9')))
        tag.name += AsciiUpperChar(html[at++]);
    // The open quote mark, or 0 outside quotes. It keeps a ">" inside a value from ending the tag,
    // as in <a title="x>y">.
    char quote = 0;
    for (; at < html.size(); ++at) {
        const char c = html[at];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    tag.end = at < html.size() ? at + 1 : html.size();
    return tag;
}

// The character a reference at the "&" stands for, and the index after its ";".
struct Reference {
    char32_t ch = 0;
    size_t end = 0;
};

std::optional<char32_t> NumericValue(std::string_view digits, int base) {
    // Eight digits at most keep the value within 32 bits even in base 16, so the sum below cannot
    // overflow.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char32_t value = 0;
    for (char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * static_cast<char32_t>(base) + static_cast<char32_t>(digit);
    }
    return value;
}

std::optional<Reference> ReferenceAt(std::string_view html, size_t start) {
    const size_t semicolon = html.find(';', start + 1);
    // A semicolon far away belongs to the text and not to the "&". For "&#233;" at index 0 the
    // semicolon is at 5, the body is "#233" and the end is 6.
    if (semicolon == std::string_view::npos || semicolon - start > 10) return std::nullopt;
    const std::string_view body = html.substr(start + 1, semicolon - start - 1);
    std::optional<char32_t> ch;
    if (body.size() > 1 && body[0] == '#')
        ch = body[1] == 'x' || body[1] == 'X' ? NumericValue(body.substr(2), 16)
                                              : NumericValue(body.substr(1), 10);
    else
        ch = NamedEntity(body);
    if (!ch) return std::nullopt;
    return Reference{*ch, semicolon + 1};
}

// Collects characters into lines, filling them as HTML does outside PRE and keeping blanks and
// line ends inside it.
class TextBuilder {
  public:
    void AddChar(char c) {
        if (preDepth_ > 0) {
            if (c == '\n') {
                EndLine();
            } else if (c != '\r') {
                // The "\r" is dropped so that "\r\n" ends one line and leaves no stray character.
                line_ += c;
            }
            return;
        }
        if (IsHtmlSpace(c)) {
            // A blank is only noted here and written before the next visible character. A run of
            // blanks thus becomes one space, and blanks at the start or end of a line vanish.
            pendingSpace_ = !line_.empty();
            return;
        }
        if (pendingSpace_) line_ += ' ';
        pendingSpace_ = false;
        line_ += c;
    }

    // Ends the line even when it is empty, so "a<br><br>b" keeps an empty line between "a" and
    // "b". EndLineWithText adds nothing for an empty line, so "</p><p>" makes one line end, not
    // two.
    void Break() { EndLine(); }
    void EndLineWithText() {
        if (!line_.empty()) EndLine();
        pendingSpace_ = false;
    }
    void EnterPre() { ++preDepth_; }
    void LeavePre() {
        // A stray closing tag must not take the depth below zero, or the next PRE would not count
        // as open.
        if (preDepth_ > 0) --preDepth_;
    }

    std::vector<std::string> Finish() {
        EndLineWithText();
        while (!lines_.empty() && lines_.back().empty()) lines_.pop_back();
        size_t first = 0;
        while (first < lines_.size() && lines_[first].empty()) ++first;
        lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(first));
        return std::move(lines_);
    }

  private:
    void EndLine() {
        if (preDepth_ == 0)
            while (!line_.empty() && line_.back() == ' ') line_.pop_back();
        lines_.push_back(std::move(line_));
        // A moved-from string has no guaranteed content, so it is cleared before it is filled
        // again.
        line_.clear();
        pendingSpace_ = false;
    }

    std::vector<std::string> lines_;
    std::string line_;
    bool pendingSpace_ = false;
    int preDepth_ = 0;
};

// Index after the text that ends what starts at the index: a comment's "-->", a declaration's
// ">"; the end of the text when it never comes.
size_t EndOf(std::string_view html, size_t start, std::string_view terminator) {
    const size_t at = html.find(terminator, start);
    return at == std::string_view::npos ? html.size() : at + terminator.size();
}

// The index of the closing tag of a hidden element, or the end of the text.
size_t ClosingTagOf(std::string_view html, size_t from, std::string_view upperName) {
    for (size_t at = html.find("</", from); at != std::string_view::npos;
         at = html.find("</", at + 2)) {
        // The whole name is compared, so "</b>" inside a script does not end it. The index
        // returned is that of the "<", and the main loop then reads the closing tag and drops it.
        const Tag tag = TagAt(html, at);
        if (tag.name == upperName) return at;
    }
    return html.size();
}

// The character a reference stands for: a no-break space as a space, as the HTML shows it where
// lines are filled.
void AddReferenced(TextBuilder& text, char32_t ch, TextEncoding encoding) {
    if (ch == 0xA0) {
        text.AddChar(' ');
    } else if (encoding == TextEncoding::Utf8) {
        std::string bytes;
        utf8::Append(bytes, ch);
        // Decoded characters follow the blank rules too: "&#10;" is a blank in filled text and a
        // line end inside PRE.
        for (char c : bytes) text.AddChar(c);
    } else if (!cp1250::IsInvisibleFormatCharacter(ch)) {
        text.AddChar(cp1250::ByteOrSubstitute(ch));
    }
}

}  // namespace

std::vector<std::string> HtmlToText(std::string_view html, TextEncoding encoding) {
    TextBuilder text;
    size_t at = 0;
    while (at < html.size()) {
        const char c = html[at];
        // Comments are tested before other "<!" markup, since a comment may hold a ">" that does
        // not end it.
        if (c == '<' && html.substr(at, 4) == "<!--") {
            at = EndOf(html, at + 4, "-->");
        } else if (c == '<' && at + 1 < html.size() &&
                   (html[at + 1] == '!' || html[at + 1] == '?')) {
            // A "<" before anything else, as in "a < b", falls through to the last branch and
            // stays text.
            at = EndOf(html, at + 2, ">");
        } else if (c == '<' && at + 1 < html.size() &&
                   (IsAsciiLetter(html[at + 1]) || html[at + 1] == '/')) {
            const Tag tag = TagAt(html, at);
            at = tag.end;
            if (tag.name == "BR") {
                text.Break();
            } else if (IsIn(tag.name, kBlockElements)) {
                // The line ends before the PRE depth changes, so the last line of a PRE keeps its
                // trailing spaces.
                text.EndLineWithText();
                if (tag.name == "PRE" && tag.closing) text.LeavePre();
                if (tag.name == "PRE" && !tag.closing) text.EnterPre();
            } else if (!tag.closing && IsIn(tag.name, kHiddenElements)) {
                at = ClosingTagOf(html, at, tag.name);
            }
        } else if (c == '&') {
            if (const auto reference = ReferenceAt(html, at)) {
                // The decoded character goes straight to the output and is not scanned again, so
                // "&lt;b&gt;" gives the text "<b>" and no tag.
                AddReferenced(text, reference->ch, encoding);
                at = reference->end;
            } else {
                text.AddChar(c);
                ++at;
            }
        } else {
            text.AddChar(c);
            ++at;
        }
    }
    return text.Finish();
}

}  // namespace tolvaro::mail
