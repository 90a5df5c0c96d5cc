// The search expression: keywords replaced, parsed, and the tokens evaluated with every word
// found or not found by its first letter, as the search run evaluates them per message.
#include "FuzzSupport.h"
#include "core/search/Expression.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string expression(fuzz::AsText(data, size));
    search::ReplaceKeywords(expression);
    search::TokenList tokens;
    bool syntaxError = false;
    search::ParseExpression(expression, tokens, syntaxError);
    for (std::string& token : tokens)
        if (!search::IsOperatorToken(token)) token = (token[0] & 1) != 0 ? "1" : "0";
    search::EvaluateTokens(tokens);
    return 0;
}
