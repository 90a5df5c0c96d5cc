#include "core/util/StringIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace tolvaro {
namespace {

// The threading's use: the caller's texts under the caller's numbers, an equal text answered with
// the number it went in under.
TEST(StringIndexTest, AddAnswersTheNumberAnEqualTextWentInUnder) {
    const std::vector<std::string_view> texts = {"<a@x>", "<b@x>", "<a@x>", ""};
    StringIndex index(texts, texts.size());
    EXPECT_EQ(index.Add(0), 0);
    EXPECT_EQ(index.Add(1, StringIndex::Hash(texts[1])), 1);
    EXPECT_EQ(index.Add(2), 0);
    EXPECT_EQ(index.Add(3), 3);
    EXPECT_EQ(index.Find("<b@x>"), 1);
    EXPECT_EQ(index.Find(""), 3);
    EXPECT_EQ(index.Find("<c@x>"), -1);
}

// The counting's use: a copy kept only of a text not met before, numbers in the order of first
// meeting, all found again after the table and the vector of views have grown many times.
TEST(StringIndexTest, FindOrKeepCopiesOnlyNewTextsAndKeepsTheirNumbers) {
    std::vector<std::string> kept;
    kept.reserve(5000);
    std::vector<std::string_view> texts;
    StringIndex index(texts, 0);
    const auto number = [&](const std::string& key) {
        return index.FindOrKeep(key, StringIndex::Hash(key), [&] {
            kept.push_back(key);
            texts.push_back(kept.back());
            return static_cast<int32_t>(texts.size() - 1);
        });
    };
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(number("text " + std::to_string(i)), i);
    }
    EXPECT_EQ(kept.size(), 5000u);
    EXPECT_EQ(index.Find("text 4321"), 4321);
}

}  // namespace
}  // namespace tolvaro
