/*
 * Checks how a search expression turns into a list of prefix tokens, each operator standing before
 * its operands, and how such a list gives true or false. Most tests walk a table of inputs and
 * expected results. Parse runs the full order of calls, from UTF-8 through keyword replacement to
 * the parser, and flattens the tokens for comparison. Other tests push length and nesting to
 * extremes, and the last holds the parser against a plain reference on random texts.
 */
#include "core/search/Expression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/util/Cp1250.h"

namespace tolvaro::search {
namespace {

struct Parsed {
    std::string tokens;  // joined by single spaces
    // Cases that give only the tokens thereby also require that no error is reported.
    bool syntaxError = false;
    bool operator==(const Parsed&) const = default;
};

// Lets a failed comparison print the tokens; it must stay in the namespace of Parsed, where
// GoogleTest finds it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const Parsed& p) {
    return out << "'" << p.tokens << "'" << (p.syntaxError ? " (syntax error)" : "");
}

// The caller's order: keywords replaced, indicator cleared, then parsed.
Parsed Parse(const std::string& utf8) {
    std::string text = cp1250::FromUtf8(utf8);
    // Has to come before the parse, which splits only at the characters |, & and !. Without it
    // "kočka or pes" would stay one token.
    ReplaceKeywords(text);
    TokenList tokens;
    bool syntaxError = false;
    ParseExpression(text, tokens, syntaxError);
    std::string joined;
    for (const std::string& t : tokens) {
        if (!joined.empty()) joined += ' ';
        joined += cp1250::ToUtf8(t);
    }
    return {joined, syntaxError};
}

TEST(ExpressionTest, ParsesIntoPrefixTokens) {
    // The first | outside parentheses splits before any &, so "a & b | c" gives "| & a b c", and
    // "a | b | c" groups to the right. Keywords need spaces around them, symbols do not: "kočkaOR
    // pes" stays whole, "AT&T" splits. Text before a ! is dropped, and a missing operand leaves no
    // token. An unclosed "(" keeps the text whole without an error, while a stray ")" keeps it
    // whole and sets the flag.
    const std::vector<std::pair<std::string, Parsed>> cases = {
        {"kočka or pes", {"| kočka pes"}},
        {"kočka OR pes", {"| kočka pes"}},
        {"kočkaOR pes", {"kočkaOR pes"}},
        {"kočka OR", {"kočka OR"}},
        {"a AND NOT b", {"& a ! b"}},
        {"NOT NOT not a", {"! ! ! a"}},
        {"NOT a", {"! a"}},
        {"(NOT a)", {"! a"}},
        {"((a))", {"a"}},
        {"(a) | (b)", {"| a b"}},
        {"a | b & c", {"| a & b c"}},
        {"a & b | c", {"| & a b c"}},
        {"a | b | c", {"| a | b c"}},
        {"!(a | b)", {"! | a b"}},
        {"!!a", {"! ! a"}},
        {"  pes  ", {"pes"}},
        {"\t\x01pes\r\n", {"pes"}},
        {"dobrý den", {"dobrý den"}},
        {"AT&T", {"& AT T"}},
        {"Ahoj!", {"!"}},
        {"x ! y", {"! y"}},
        {"(a | b", {"(a | b"}},
        {"a |", {"| a"}},
        {"| a", {"| a"}},
        {"", {""}},
        {"()", {""}},
        {"kočka AND (pes OR myš) AND NOT králík", {"& kočka & | pes myš ! králík"}},
        {"a\tOR b", {"a\tOR b"}},
        {"(OR a)", {"| a"}},
        {"a OR OR b", {"| a | b"}},
        {"pes|pes", {"| pes pes"}},
        {"a) | b", {"a) | b", true}},
        {")", {")", true}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(Parse(text), expected) << "'" << text << "'";
    }
}

// The filter box's words: plain text, nothing in them an operator.
TEST(ExpressionTest, AllOfWordsWantsEveryWordAsTyped) {
    // Each word but the last gets an "&" before it, so "a b c" becomes & a & b c. A word that is
    // only an operator character is dropped, while one inside a longer word, as in "AT&T", stays
    // part of it.
    const std::vector<std::pair<std::string, TokenList>> cases = {
        {"", {}},
        {" \t\r\n", {}},
        {"pes", {"pes"}},
        {"  kočka   pes ", {"&", "kočka", "pes"}},
        {"a b c", {"&", "a", "&", "b", "c"}},
        {"AT&T (pes) a|b !x", {"&", "AT&T", "&", "(pes)", "&", "a|b", "!x"}},
        {"NOT pes OR", {"&", "NOT", "&", "pes", "OR"}},
        {"kočka & | ! pes", {"&", "kočka", "pes"}},
    };
    for (const auto& [text, tokens] : cases) EXPECT_EQ(AllOfWords(text), tokens) << text;
}

TEST(ExpressionTest, StripsOnlyAPairThatEnclosesEverything) {
    // A pair goes only if the depth does not return to zero between its ends: "(a) | (b)" keeps
    // its parentheses, "((a)" loses its first and last character. Blanks are trimmed between
    // layers too, so "( (b) )" ends as "b", and a lone "(" is left as it is.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" ((a)) ", "a"}, {"(a) | (b)", "(a) | (b)"}, {"((a)", "(a"}, {"( (b) )", "b"}, {"()", ""},
        {"(", "("},       {"(a (b)", "a (b"},
    };
    for (const auto& [text, expected] : cases) {
        // The function narrows this view in place; the characters stay in text, which must outlive
        // it.
        std::string_view view = text;
        StripOuterParentheses(view);
        EXPECT_EQ(view, expected) << "'" << text << "'";
    }
}

TEST(ExpressionTest, EvaluatesPrefixLists) {
    // A missing operand counts as false, so a lone "!" is true and "& 1" is false. In "| & 1 1"
    // the & takes both values and the | still has one true side. Terms after the first complete
    // one do not change the result, and an operand such as "x" is false.
    const std::vector<std::pair<TokenList, bool>> cases = {
        {{"&", "1", "0"}, false},
        {{"|", "0", "1"}, true},
        {{"!", "0"}, true},
        {{"&", "|", "1", "0", "1"}, true},
        {{}, false},
        {{"!"}, true},
        {{"&", "1"}, false},
        {{"|", "1"}, true},
        {{"|", "&", "1", "1"}, true},
        {{"1", "0"}, true},
        {{"0", "1"}, false},
        {{"x"}, false},
    };
    for (const auto& [tokens, expected] : cases) {
        EXPECT_EQ(EvaluateTokens(tokens), expected) << ::testing::PrintToString(tokens);
    }
}

TEST(ExpressionTest, LongExpressionsDoNotExhaustTheStack) {
    std::string text;
    // An even number of negations, so the value of the operand comes out unchanged at the end.
    for (int i = 0; i < 10000; ++i) text += "!";
    text += "a";
    TokenList tokens;
    bool syntaxError = false;
    ParseExpression(text, tokens, syntaxError);
    // Stops the test here on a wrong count, since back() below needs a list that is not empty.
    ASSERT_EQ(tokens.size(), 10001u);
    // Puts the truth value "1" in place of the word; left as "a" it would count as false and the
    // result would be false.
    tokens.back().assign(1, '1');
    EXPECT_TRUE(EvaluateTokens(tokens));
}

// Every operator and level of parentheses costs a pass over the text: an expression nested
// beyond any written by hand is refused at once rather than parsed for minutes.
TEST(ExpressionTest, RefusesExpressionsNestedTooDeeply) {
    // Ten times the depth accepted below, tried with closed parentheses, unclosed ones, operators
    // and keywords.
    const int n = 100000;
    std::string chain, keywords;
    for (int i = 0; i < n; ++i) chain += "a&";
    for (int i = 0; i < n; ++i) keywords += "NOT ";
    const std::vector<std::string> refused = {
        std::string(n, '(') + "a" + std::string(n, ')'),
        std::string(n, '(') + "a",
        chain + "a",
        keywords + "a",
    };
    // A refusal leaves no tokens at all and sets the error flag, unlike a stray ")", which keeps
    // the text as a token.
    for (const std::string& text : refused) EXPECT_EQ(Parse(text), (Parsed{"", true}));
    const int limit = 10000;
    EXPECT_EQ(Parse(std::string(limit, '(') + "a" + std::string(limit, ')')), (Parsed{"a"}));
}

}  // namespace
}  // namespace tolvaro::search

namespace tolvaro::search {
namespace {

// The grammar as it reads: each piece stripped and split at its first operator at depth 0 by
// SplitAtOperator, one pass over the piece for each operator tried.
void ParseByPasses(std::string_view text, TokenList& tokens, bool& syntaxError) {
    // Used as a stack: the right piece is pushed before the left, so the left is finished first
    // and the tokens come out in prefix order. "a | b & c" emits |, then a, then & b c.
    std::vector<std::string_view> pending = {text};
    while (!pending.empty()) {
        std::string_view part = pending.back();
        pending.pop_back();
        std::string_view left, right;
        // The order of the three tries is the precedence: | binds loosest, then &, then !.
        if (SplitAtOperator(part, '|', left, right, syntaxError)) {
            tokens.push_back("|");
            pending.push_back(right);
            pending.push_back(left);
        } else if (SplitAtOperator(part, '&', left, right, syntaxError)) {
            tokens.push_back("&");
            pending.push_back(right);
            pending.push_back(left);
        } else if (SplitAtOperator(part, '!', left, right, syntaxError)) {
            tokens.push_back("!");
            // Only the right side goes on, since ! has one operand; "x ! y" therefore gives "! y".
            pending.push_back(right);
        } else if (!part.empty()) {
            // The tries above have already stripped the piece. An empty one adds nothing, which is
            // how "a |" becomes "| a".
            tokens.emplace_back(part);
        }
    }
}

// The parser finds each split without reading the piece again; it must split exactly as the
// grammar reads, badly written texts included.
TEST(ExpressionTest, ParsesAsTheGrammarReadsOnRandomTexts) {
    // With a fixed seed and plain remainders in place of a library distribution, each run and
    // platform gets the same texts.
    std::mt19937 random(20270104);
    // Five of the nine characters are operators or parentheses, so short texts are often
    // malformed. Keywords play no part, as the text goes to the parser directly.
    const std::string alphabet = "ab |&!()\t";
    for (int round = 0; round < 20000; ++round) {
        // Lengths run from 0 to 23, the empty text included.
        std::string text(random() % 24, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        TokenList expected, parsed;
        bool expectedError = false, parsedError = false;
        ParseByPasses(text, expected, expectedError);
        ParseExpression(text, parsed, parsedError);
        ASSERT_EQ(parsed, expected) << "'" << text << "'";
        ASSERT_EQ(parsedError, expectedError) << "'" << text << "'";
    }
}

}  // namespace
}  // namespace tolvaro::search
