// The subject keys numbered on a thread of their own give the numbers of numbering them in turn,
// across many batches, however the reading ends.
#include "core/stats/SubjectNumbering.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvaro::stats {
namespace {

// Keys that repeat at different distances, some of them longer than a line of mail.
std::string KeyOf(size_t message) {
    std::string key = "subject " + std::to_string(message % 977 == 0 ? message : message % 3001);
    if (message % 5 == 0) key.append(300, 'x');
    return key;
}

TEST(SubjectNumberingTest, GivesTheNumbersOfNumberingInTurnAcrossBatches) {
    const size_t messages =
        SubjectNumbering::kBatchKeys * (SubjectNumbering::kWaitingBatches + 3) + 17;
    SubjectNumbering numbering;
    TextNumbers inTurn;
    std::vector<int32_t> expected(messages, -1);
    for (size_t slot = 0; slot < messages; ++slot) {
        if (slot % 11 == 3) continue;  // a message without a subject key
        numbering.Add(slot, KeyOf(slot));
        expected[slot] = inTurn.Of(KeyOf(slot));
    }
    std::vector<int32_t> numbers = numbering.Finish();
    numbers.resize(messages, -1);
    EXPECT_EQ(numbers, expected);
}

TEST(SubjectNumberingTest, NothingAddedGivesNoNumbers) {
    SubjectNumbering numbering;
    EXPECT_TRUE(numbering.Finish().empty());
}

// A reading that fails leaves the numbering without Finish: its thread still ends, also with
// batches waiting.
TEST(SubjectNumberingTest, EndsWithoutFinish) {
    for (const size_t keys : {size_t{0}, size_t{5}, SubjectNumbering::kBatchKeys * 6}) {
        SubjectNumbering numbering;
        for (size_t slot = 0; slot < keys; ++slot) numbering.Add(slot, KeyOf(slot));
    }
}

}  // namespace
}  // namespace tolvaro::stats
