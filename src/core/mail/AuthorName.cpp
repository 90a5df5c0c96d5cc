/*
 * Splits an author field into a name and an address by trying its forms from the most explicit to
 * the least: angle brackets, an address followed by a name in parentheses, an address alone, and
 * at last a name alone. The helpers collapse blanks first, so later tests meet tidy text, and an
 * empty result from AddressIn means that the next form is tried.
 */
#include "core/mail/AuthorName.h"

#include "core/util/TextHelpers.h"

namespace tolvaro::mail {
namespace {

constexpr std::string_view kObfuscatedAt = " at ";

std::string Collapsed(std::string_view text) {
    std::string collapsed;
    AppendCollapsedBlanks(collapsed, text);
    return collapsed;
}

bool HasBlank(std::string_view text) {
    for (const char c : text)
        if (IsControlOrSpace(c)) return true;
    return false;
}

// "a@b.cz", or "a at b.cz" as web archives hide addresses: the address as mail writes it, or
// nothing when the text is no address.
std::string AddressIn(std::string_view text) {
    const std::string collapsed = Collapsed(text);
    const std::string_view view = collapsed;
    const size_t at = view.find('@');
    if (at != std::string_view::npos) {
        // An "@" settles the form: when the text around it is no plain address, the result is
        // empty and " at " is not tried.
        const bool plain = at > 0 && at + 1 < view.size() && !HasBlank(view);
        return plain ? collapsed : std::string();
    }
    const size_t word = view.find(kObfuscatedAt);
    if (word == std::string_view::npos || word == 0) return {};
    const std::string_view local = view.substr(0, word);
    const std::string_view domain = view.substr(word + kObfuscatedAt.size());
    // Ordinary words can contain " at " too, so each side must be free of blanks and the domain
    // needs a dot: "Jan at home" is no address.
    if (domain.empty() || HasBlank(local) || HasBlank(domain) ||
        domain.find('.') == std::string_view::npos) {
        return {};
    }
    return std::string(local) + '@' + std::string(domain);
}

// A display name without the quotes around it, its escapes undone.
std::string Unquoted(std::string_view text) {
    std::string collapsed = Collapsed(text);
    if (collapsed.size() < 2) return collapsed;
    const char first = collapsed.front();
    if ((first != '"' && first != '\'') || collapsed.back() != first) return collapsed;
    std::string name;
    for (size_t i = 1; i + 1 < collapsed.size(); ++i) {
        // The bound keeps a backslash right before the closing quote as text; without it the step
        // would take that quote into the name.
        if (first == '"' && collapsed[i] == '\\' && i + 2 < collapsed.size()) ++i;
        name += collapsed[i];
    }
    return Collapsed(name);
}

AuthorName WithName(std::string name, std::string address) {
    if (name.empty()) name = address;
    return {std::move(name), std::move(address)};
}

}  // namespace

AuthorName AuthorNameOf(std::string_view field) {
    const size_t open = field.rfind('<');
    const size_t close = open == std::string_view::npos ? open : field.find('>', open);
    if (close != std::string_view::npos) {
        std::string address = Collapsed(field.substr(open + 1, close - open - 1));
        return WithName(Unquoted(field.substr(0, open)), std::move(address));
    }
    const std::string trimmed = Collapsed(field);
    const std::string_view text = trimmed;
    if (text.size() > 2 && text.back() == ')') {
        const size_t comment = text.rfind('(');
        if (comment != std::string_view::npos && comment > 0) {
            std::string address = AddressIn(text.substr(0, comment));
            if (!address.empty()) {
                const std::string_view inside = text.substr(comment + 1, text.size() - comment - 2);
                return WithName(Unquoted(inside), std::move(address));
            }
        }
    }
    std::string address = AddressIn(text);
    if (!address.empty()) return WithName({}, std::move(address));
    return {Unquoted(text), {}};
}

}  // namespace tolvaro::mail
