// Threads of mail files as imported: the links decide, the subject only where a message names
// no parent and says by its prefix that it answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/import/ImportTestSupport.h"

namespace tolvaro::import {
namespace {

const std::string kFixtures = std::string(TOLVARO_TEST_SOURCE_DIR) + "/core/import/fixtures/";

class MailThreadsTest : public testing::ImportFixture {
  protected:
    // The thread order as "id/depth", threads apart by "|".
    std::vector<std::string> ThreadShape() {
        auto store = store::MessageStore::Open(database_);
        const conversation::ThreadOrder& order = store.Threads();
        std::vector<std::string> shape;
        for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
            if (thread > 0) shape.emplace_back("|");
            for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row) {
                shape.push_back(std::to_string(order.Ids()[row]) + "/" +
                                std::to_string(order.Depths()[row]));
            }
        }
        return shape;
    }
};

// Two versions of a patch series a week apart share the subject of their cover letters; only the
// References join their messages. "(no subject)" posts of three people, one with "Re:", stay
// apart. Of the answers, one names a message never stored (under the series' cover letter, its
// nearest stored ancestor), and one names none and joins by its "Re:" the latest message of its
// subject.
TEST_F(MailThreadsTest, PatchSeriesVersionsAndPostsWithoutSubjectStayApart) {
    const testing::RunRecord run =
        Import({InputKind::Mbox, kFixtures + "mbox-patch-series-and-no-subject.mbox", {}, {}});
    ASSERT_FALSE(run.result.failure) << testing::FailureOf(run.result);
    ASSERT_EQ(run.result.final.messageCount, 13);
    EXPECT_EQ(ThreadShape(), (std::vector<std::string>{
                                 "1/0", "2/1", "4/2", "3/1",                      // v1
                                 "|", "10/0",                                     // (no subject)
                                 "|", "5/0", "6/1", "7/1", "8/2", "9/1", "13/2",  // v2
                                 "|", "11/0",                                     // (no subject)
                                 "|", "12/0",  // Re: (no subject)
                             }));
}

}  // namespace
}  // namespace tolvaro::import
