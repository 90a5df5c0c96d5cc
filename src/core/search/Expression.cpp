#include "core/search/Expression.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tolvaro::search {

namespace {

bool IsControlOrSpace(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool KeywordAt(const std::string& text, size_t at, std::string_view keyword) {
    for (size_t i = 0; i < keyword.size(); ++i) {
        if (AsciiUpper(text[at + i]) != keyword[i]) return false;
    }
    const bool startsAlone = at == 0 || text[at - 1] == ' ' || text[at - 1] == '(';
    const char after = text[at + keyword.size()];
    return startsAlone && (after == ' ' || after == ')');
}

// One pass: a keyword is looked for only where at least one character follows it, so one that
// ends the text stays a word. The text is copied rather than replaced in place, which would
// move the rest of a long text at every keyword. A replaced keyword's last letter before the
// next one tests as the operator would: neither is a space or "(".
void ReplaceKeyword(std::string& text, std::string_view keyword, char op) {
    std::string replaced;
    replaced.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (at + keyword.size() < text.size() && KeywordAt(text, at, keyword)) {
            replaced += op;
            at += keyword.size();
        } else {
            replaced += text[at++];
        }
    }
    text = std::move(replaced);
}

// An expression far beyond anything written by hand is refused before it is parsed.
bool TooDeeplyNested(std::string_view text) {
    constexpr int64_t kMaxNesting = 10000;
    int64_t operators = 0;
    int64_t depth = 0;
    for (char c : text) {
        if (c == '(') ++depth;
        if (c == ')') --depth;
        if (c == '|' || c == '&' || c == '!') ++operators;
        if (depth > kMaxNesting || operators > kMaxNesting) return true;
    }
    return false;
}

// The outer pair encloses the whole text unless a ")" between them closes it early, as in
// "(a) | (b)". An inner "(" left open does not matter.
bool OuterPairEnclosesAll(std::string_view text) {
    int64_t depth = 0;
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            if (depth == 0) return false;
            --depth;
        }
    }
    return true;
}

}  // namespace

bool IsOperatorToken(std::string_view token) {
    return token == "|" || token == "&" || token == "!";
}

void ReplaceKeywords(std::string& expression) {
    ReplaceKeyword(expression, "OR", '|');
    ReplaceKeyword(expression, "AND", '&');
    ReplaceKeyword(expression, "NOT", '!');
}

void StripOuterParentheses(std::string_view& text) {
    for (;;) {
        while (!text.empty() && IsControlOrSpace(text.front())) text.remove_prefix(1);
        while (!text.empty() && IsControlOrSpace(text.back())) text.remove_suffix(1);
        if (text.size() < 2 || text.front() != '(' || text.back() != ')') return;
        if (!OuterPairEnclosesAll(text)) return;
        text = text.substr(1, text.size() - 2);
    }
}

bool SplitAtOperator(std::string_view& text, char op, std::string_view& left,
                     std::string_view& right, bool& syntaxError) {
    StripOuterParentheses(text);
    int64_t depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')') {
            if (depth == 0) {
                syntaxError = true;
                return false;
            }
            --depth;
        } else if (text[i] == op && depth == 0) {
            left = text.substr(0, i);
            right = text.substr(i + 1);
            text = {};
            return true;
        }
    }
    return false;
}

namespace {

// Where the operators and the closing parentheses of a text stand, by the depth of parentheses
// before each: the first one at a depth after a position is then a binary search away, where
// looking for it by reading the part would make the parse take one pass per operator.
class OperatorLayout {
  public:
    explicit OperatorLayout(std::string_view text) {
        int64_t depth = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '(') {
                ++depth;
            } else if (c == ')') {
                At(c, depth).push_back(i);
                --depth;
            } else if (c == '|' || c == '&' || c == '!') {
                At(c, depth).push_back(i);
            }
        }
    }

    // The first position in [from, to) that holds c at the depth, or to.
    size_t First(char c, int64_t depth, size_t from, size_t to) const {
        const auto& byDepth = positions_[Slot(c)];
        const auto found = byDepth.find(depth);
        if (found == byDepth.end()) return to;
        const std::vector<size_t>& at = found->second;
        const auto next = std::lower_bound(at.begin(), at.end(), from);
        return next != at.end() && *next < to ? *next : to;
    }

  private:
    static int Slot(char c) { return c == '|' ? 0 : c == '&' ? 1 : c == '!' ? 2 : 3; }
    std::vector<size_t>& At(char c, int64_t depth) { return positions_[Slot(c)][depth]; }

    std::unordered_map<int64_t, std::vector<size_t>> positions_[4];
};

// A piece of the text still to parse: [begin, end), with the depth of parentheses at begin.
struct Part {
    size_t begin;
    size_t end;
    int64_t depth;
};

// StripOuterParentheses on a part: a pair encloses everything when no ")" at the depth just
// inside it closes it before the end.
void StripPart(std::string_view text, const OperatorLayout& layout, Part& part) {
    for (;;) {
        while (part.begin < part.end && IsControlOrSpace(text[part.begin])) ++part.begin;
        while (part.begin < part.end && IsControlOrSpace(text[part.end - 1])) --part.end;
        if (part.end - part.begin < 2 || text[part.begin] != '(' || text[part.end - 1] != ')')
            return;
        const size_t inside = part.begin + 1;
        if (layout.First(')', part.depth + 1, inside, part.end - 1) != part.end - 1) return;
        part = {inside, part.end - 1, part.depth + 1};
    }
}

// SplitAtOperator on a stripped part: the first operator at the part's own depth, unless a ")"
// at that depth comes first, which no "(" of the part opened.
std::optional<size_t> SplitPoint(const OperatorLayout& layout, const Part& part, char op,
                                 bool& syntaxError) {
    const size_t at = layout.First(op, part.depth, part.begin, part.end);
    const size_t closing = layout.First(')', part.depth, part.begin, at);
    if (closing < at) {
        syntaxError = true;
        return std::nullopt;
    }
    if (at == part.end) return std::nullopt;
    return at;
}

}  // namespace

// The recursion of the grammar runs on a stack of its own, so that a long expression cannot
// exhaust the program's stack. Pieces are taken in the order the recursion would take them, and
// each is split as SplitAtOperator splits it.
void ParseExpression(std::string_view text, TokenList& tokens, bool& syntaxError) {
    if (TooDeeplyNested(text)) {
        syntaxError = true;
        return;
    }
    const OperatorLayout layout(text);
    std::vector<Part> pending = {{0, text.size(), 0}};
    while (!pending.empty()) {
        Part part = pending.back();
        pending.pop_back();
        StripPart(text, layout, part);
        bool split = false;
        for (const char op : {'|', '&', '!'}) {
            const std::optional<size_t> at = SplitPoint(layout, part, op, syntaxError);
            if (!at) continue;
            tokens.emplace_back(1, op);
            pending.push_back({*at + 1, part.end, part.depth});
            // Whatever stands before "!" is discarded: "x ! y" means "! y".
            if (op != '!') pending.push_back({part.begin, *at, part.depth});
            split = true;
            break;
        }
        if (!split && part.end > part.begin)
            tokens.emplace_back(text.substr(part.begin, part.end - part.begin));
    }
}

TokenList AllOfWords(std::string_view text) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && static_cast<unsigned char>(text[at]) <= 32) ++at;
        size_t end = at;
        while (end < text.size() && static_cast<unsigned char>(text[end]) > 32) ++end;
        const std::string_view word = text.substr(at, end - at);
        if (!word.empty() && !IsOperatorToken(word)) words.push_back(word);
        at = end;
    }
    TokenList tokens;
    for (size_t i = 0; i < words.size(); ++i) {
        if (i + 1 < words.size()) tokens.emplace_back("&");
        tokens.emplace_back(words[i]);
    }
    return tokens;
}

bool EvaluateTokens(std::span<const std::string> tokens, std::vector<uint8_t>& values) {
    // Read from the back, operands wait on a stack; an operator short of operands reads false,
    // which is what reading from the front gives when the list runs out early.
    values.clear();
    auto pop = [&values] {
        if (values.empty()) return false;
        const bool value = values.back() != 0;
        values.pop_back();
        return value;
    };
    for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
        const char first = token->empty() ? '\0' : token->front();
        if (first == '!') {
            values.push_back(!pop());
        } else if (first == '&' || first == '|') {
            const bool a = pop();
            const bool b = pop();
            values.push_back(first == '&' ? (a && b) : (a || b));
        } else {
            values.push_back(first == '1');
        }
    }
    return !values.empty() && values.back() != 0;
}

bool EvaluateTokens(std::span<const std::string> tokens) {
    std::vector<uint8_t> values;
    return EvaluateTokens(tokens, values);
}

}  // namespace tolvaro::search
