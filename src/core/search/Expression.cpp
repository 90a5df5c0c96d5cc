#include "core/search/Expression.h"

#include <cstdint>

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

// Every operator and every level of parentheses costs the parser a pass over the text, so an
// expression far beyond anything written by hand would take minutes.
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

// The recursion of the grammar runs on a stack of its own, so that a long expression cannot
// exhaust the program's stack. Pieces are taken in the order the recursion would take them.
void ParseExpression(std::string_view text, TokenList& tokens, bool& syntaxError) {
    if (TooDeeplyNested(text)) {
        syntaxError = true;
        return;
    }
    std::vector<std::string_view> pending = {text};
    while (!pending.empty()) {
        std::string_view part = pending.back();
        pending.pop_back();
        std::string_view left, right;
        if (SplitAtOperator(part, '|', left, right, syntaxError)) {
            tokens.push_back("|");
            pending.push_back(right);
            pending.push_back(left);
        } else if (SplitAtOperator(part, '&', left, right, syntaxError)) {
            tokens.push_back("&");
            pending.push_back(right);
            pending.push_back(left);
        } else if (SplitAtOperator(part, '!', left, right, syntaxError)) {
            // Whatever stands before "!" is discarded: "x ! y" means "! y".
            tokens.push_back("!");
            pending.push_back(right);
        } else if (!part.empty()) {
            tokens.emplace_back(part);
        }
    }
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
