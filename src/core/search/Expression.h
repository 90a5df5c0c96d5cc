// The search expression: a boolean expression over words ("kočka AND (pes OR myš) AND NOT
// králík") turned into a token list in prefix order, and the evaluation of such a list once every
// word has been replaced by "1" (found) or "0" (not found).
//
// The keywords OR, AND and NOT, standing alone, become "|", "&" and "!"; those characters are
// operators wherever they stand, also inside words. "|" binds loosest, then "&", then "!"; chains
// nest to the right; there is no quoting, so a phrase is one word. The syntax errors are a ")"
// that no "(" opened, and more than 10,000 operators or levels of parentheses.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::search {

// Operators "|", "&", "!" and words (trimmed, case and inner spaces kept).
using TokenList = std::vector<std::string>;

bool IsOperatorToken(std::string_view token);

// Replaces every standalone OR, AND and NOT (ASCII letters in any case) by "|", "&" and "!", in
// three passes in that order. Standalone: after a space, "(" or the start, and before a space or
// ")"; a keyword ending the text stays a word.
void ReplaceKeywords(std::string& expression);

// Trims codes 0 to 32 from both ends and removes a pair of parentheses enclosing the whole text,
// repeatedly, until nothing changes.
void StripOuterParentheses(std::string_view& text);

// Strips the text, then looks for the operator at parenthesis depth 0. On a split the text
// becomes empty and left and right receive the parts around the operator (either may be empty).
// A ")" at depth 0 sets syntaxError and ends the attempt without a split.
bool SplitAtOperator(std::string_view& text, char op, std::string_view& left,
                     std::string_view& right, bool& syntaxError);

// Appends the expression's tokens in prefix order, as splitting each piece with SplitAtOperator
// would, in time about linear in the text's length. Sets syntaxError for a badly written text;
// the caller clears it before and reads it after. Parsing goes on after an error, but the tokens
// are then not to be used. An empty part appends nothing, so operands may be missing.
void ParseExpression(std::string_view text, TokenList& tokens, bool& syntaxError);

// The words of a plain text, split at codes 0 to 32, as a prefix list that wants all of them
// ("a b c" gives "&", "a", "&", "b", "c"): nothing in the text is an operator. A word that is
// one operator character alone is left out, as the list could not hold it as a word.
TokenList AllOfWords(std::string_view text);

// The value of a prefix list of operators, "1" and "0": "!" negates, "&" and "|" always read both
// operands, "1" is true, anything else false, a missing operand is false, an empty list false.
// Tokens after the first complete expression are not read.
bool EvaluateTokens(std::span<const std::string> tokens);
// The same with the caller's working storage, so that evaluating once per message allocates
// nothing once the storage has grown to the list's length.
bool EvaluateTokens(std::span<const std::string> tokens, std::vector<uint8_t>& values);

}  // namespace tolvaro::search
