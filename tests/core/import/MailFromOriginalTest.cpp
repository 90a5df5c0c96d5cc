// The stored form of a mail-file message made again from its original is what the import stored.
#include "core/import/MailFromOriginal.h"

#include <gtest/gtest.h>

#include <string>

#include "core/import/ImportTestSupport.h"
#include "core/store/OriginalStore.h"

namespace tolvaro::import {
namespace {

using testing::StoredRow;

const std::string kFixtures = std::string(TOLVARO_TEST_SOURCE_DIR) + "/core/import/fixtures/";

class MailFromOriginalTest : public testing::ImportFixture {};

TEST_F(MailFromOriginalTest, TheOriginalGivesWhatTheImportStoredInEitherEncoding) {
    const char* files[] = {"mbox-folded-and-encoded-subjects.mbox",
                           "mbox-html-only.mbox",
                           "mbox-real-world.mbox",
                           "mbox-rfc2231-attachment-names.mbox",
                           "mbox-utf8-and-iso-8859-2-bodies.mbox",
                           "mailman-2003-March.txt"};
    for (const int32_t format :
         {store::kFirstFormatKeepingMailWhole, store::kFirstFormatInUnicode}) {
        for (const char* file : files) {
            SCOPED_TRACE(std::string(file) + " in format " + std::to_string(format));
            std::filesystem::remove(database_);
            store::MessageStore::Create(database_, format);
            const testing::RunRecord run =
                Import({InputKind::Mbox, kFixtures + file, {}, commitInterval_});
            ASSERT_EQ(run.result.exit, ImportExit::Regular) << testing::FailureOf(run.result);
            auto store = store::MessageStore::Open(database_);
            const std::vector<StoredRow> rows = testing::RowsOf(store);
            ASSERT_FALSE(rows.empty());
            for (size_t i = 0; i < rows.size(); ++i) {
                const store::OriginalRead original =
                    store::ReadOriginal(store.Db(), static_cast<int64_t>(i + 1));
                ASSERT_EQ(original.status, store::OriginalStatus::Read);
                const MailFromOriginal again = StoredFormOfMail(original.bytes, store.Texts());
                EXPECT_EQ((StoredRow{again.fields.subject, again.fields.author, again.fields.date,
                                     again.text}),
                          rows[i])
                    << i;
            }
        }
    }
}

}  // namespace
}  // namespace tolvaro::import
