#include "core/util/JsonText.h"

#include <gtest/gtest.h>

namespace tolvaro {
namespace {

TEST(JsonTextTest, EscapesWhatJsonAndItsReadersNeed) {
    struct Case {
        const char* text;
        const char* json;
    } const cases[] = {
        {"Dotaz", "\"Dotaz\""},
        {"\"quoted\" \\ back", "\"\\\"quoted\\\" \\\\ back\""},
        {"a\tb\nc\rd\be\ff", "\"a\\tb\\nc\\rd\\be\\ff\""},
        {"\x01\x1b\x1f\x7f", "\"\\u0001\\u001b\\u001f\x7f\""},
        {"\xc4\x8c"
         "aj / \xe6\x97\xa5",
         "\"\xc4\x8c"
         "aj / \xe6\x97\xa5\""},
        {"a\xe2\x80\xa8"
         "b\xe2\x80\xa9",
         "\"a\\u2028b\\u2029\""},
        {"bad \xff\xc4 end", "\"bad \xef\xbf\xbd\xef\xbf\xbd end\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
    // The explicit length keeps the zero byte, where a C string would end after "a".
    EXPECT_EQ(JsonString(std::string_view("a\0b", 3)), "\"a\\u0000b\"");
}

}  // namespace
}  // namespace tolvaro
