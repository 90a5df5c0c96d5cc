// The conversion of a database of an earlier format into a new file of the newest one: every
// message under its ID with its texts in UTF-8, its links, and the originals where the old file
// kept them; the old file unchanged; nothing under the new name unless the conversion ended.
#include "core/store/FormatUpgrade.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/OriginalStore.h"
#include "core/store/StoreTestSupport.h"
#include "core/store/SubstringIndex.h"
#include "core/util/TextEncoding.h"
#include "core/util/UserError.h"

namespace tolvaro::store {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Has no date of its own: MakeOldStore writes kDate for each message.
struct Message {
    const char* subject;  // UTF-8, written into the old file in code page 1250
    const char* author;
    const char* mail;
    MessageLinks links;
};

// The position gives the ID: the writer numbers the messages from 1, so the entry at index 0
// becomes ID 1. The links are the message's own ID, the one it replies to and its references, in
// that order.
const std::vector<Message> kMessages = {
    {"Příliš žluťoučký kůň",
     "Jiří Ňový <jiri@example.cz>",
     "Úpěl ďábelské ódy\r\n",
     {"<1@example.cz>", "", ""}},
    {"Re: Příliš žluťoučký kůň",
     "Eva Šťastná <eva@example.cz>",
     "„Odpověď“ – 5 €\r\n",
     {"<2@example.cz>", "<1@example.cz>", "<1@example.cz>"}},
    {"gone", "gone", "gone\r\n", {}},
    {"Jiné téma", "Łukasz <l@example.pl>", "ß, ˇ and ¤\r\n", {}},
    {"gone too", "gone", "gone\r\n", {}},
};
// The IDs that remain once MakeOldStore has deleted 3 and 5. The expected counts of 3 in the tests
// come from here.
const std::vector<int32_t> kKeptIds = {1, 2, 4};
constexpr const char* kDate = "Mon, 3 Mar 2025 10:30:00 +0100";

// Carries the ID in its text, so that an original stored under the wrong ID shows up as a
// difference.
std::string OriginalOf(int64_t id) {
    return "Subject: original " + std::to_string(id) + "\r\n\r\nbody\r\n";
}

int64_t Count(Connection& db, const char* sql) {
    return db.QueryInt(sql);
}

// An old file of the format holding kMessages under the IDs 1 to 5, the third and the last
// deleted afterwards, so that the IDs have a gap and the sequence stands beyond the last ID.
void MakeOldStore(const std::string& path, int32_t format) {
    // Any number other than 1 or 2 gives a file of kFirstFormatKeepingMailWhole. The tests compare
    // the reported old format with the parameter, so a further value in the instantiation needs a
    // branch of its own here.
    if (format == 1) {
        MakeFormatOneStore(path, {});
    } else if (format == 2) {
        MakeFormatTwoStore(path);
    } else {
        MessageStore::Create(path, kFirstFormatKeepingMailWhole);
    }
    {
        // The block closes the writer and its store before the file is opened again for the
        // deletions.
        MessageStore store = MessageStore::Open(path);
        MessageWriter writer(store);
        for (const Message& m : kMessages) {
            const int64_t id =
                writer.Insert(Czech(m.subject), Czech(m.author), kDate, Czech(m.mail), m.links);
            writer.AddOriginal(id, PackOriginal(OriginalOf(id)));
            // Fingerprints are written just where the writer keeps originals, which is why the new
            // file is later expected to hold either three of them or none.
            if (writer.KeepsOriginals()) writer.AddFingerprint(id, 1000 + id);
        }
        writer.Commit();
    }
    // Through the store's connection, which has the collation a file of format 1 needs.
    MessageStore store = MessageStore::Open(path);
    // Not each format has all of these tables, and a DELETE on a missing one would fail, so the
    // schema is asked first. The rows of one message share its ID across the tables and have to go
    // together.
    for (const char* table :
         {"messages", "message_keys", "message_links", "originals", "message_fingerprints"})
        if (Count(store.Db(),
                  (std::string("SELECT count(*) FROM sqlite_schema WHERE name = '") + table + "'")
                      .c_str()) != 0)
            store.Db().Execute(
                (std::string("DELETE FROM ") + table + " WHERE ID IN (3, 5)").c_str());
}

class FormatUpgradeTest : public ::testing::TestWithParam<int32_t> {
  protected:
    void SetUp() override { MakeOldStore(old_, GetParam()); }

    // Without an argument the hook is empty, and the conversion runs with nobody to stop it.
    UpgradeResult Upgrade(const UpgradeHook& hook = {}) {
        return UpgradeDatabase(old_, new_, hook);
    }

    // Must stay above old_ and new_: members are initialised in the order of declaration, and both
    // paths are built from dir_.
    TempDir dir_;
    std::string old_ = dir_ / "stara.db";
    std::string new_ = dir_ / "nova.db";
};

TEST_P(FormatUpgradeTest, EveryMessageGoesOverUnderItsIdWithItsTextsInUtf8) {
    // Taken before the conversion and compared after it, to show that the old file was not written
    // to.
    const FileSnapshot before = FileSnapshot::Of(old_);
    const UpgradeResult result = Upgrade();
    ASSERT_EQ(result.status, UpgradeStatus::Upgraded) << result.detail;
    EXPECT_EQ(result.oldFormat, GetParam());
    EXPECT_EQ(result.messages, 3);
    EXPECT_EQ(result.originals, GetParam() >= kFirstFormatKeepingMailWhole);
    EXPECT_FALSE(result.hadSubstringIndex);
    EXPECT_EQ(FileSnapshot::Of(old_), before);
    EXPECT_FALSE(fs::exists(UpgradeWorkPath(new_)));

    MessageStore made = MessageStore::Open(new_);
    EXPECT_EQ(made.Texts(), TextEncoding::Utf8);
    EXPECT_EQ(made.Db().QueryInt("PRAGMA user_version"), kNewestFormat);
    EXPECT_EQ(made.CountRecords(), 3);
    for (const int32_t id : kKeptIds) {
        // IDs start at 1 and the vector at 0: ID 4 is kMessages[3], the message with the Polish
        // author.
        const Message& m = kMessages[static_cast<size_t>(id - 1)];
        // The old file held these texts in code page 1250, while the literals are UTF-8, so plain
        // equality proves the conversion. Mind the order of the fields: a record is ID, date,
        // author, subject, mail, whereas Insert takes subject, author, date, mail.
        EXPECT_EQ(made.Fetch(id), (MessageRecord{id, kDate, m.author, m.subject, m.mail}));
        const OriginalRead original = ReadOriginal(made.Db(), id);
        if (result.originals) {
            EXPECT_EQ(original.bytes, OriginalOf(id));
        } else {
            EXPECT_EQ(original.status, OriginalStatus::Missing);
        }
    }
    // Fetch answers an ID that has no message with a record whose id is 0.
    EXPECT_EQ(made.Fetch(3).id, 0);
    EXPECT_EQ(Count(made.Db(),
                    "SELECT count(*) FROM message_links WHERE ID = 2 AND"
                    " MESSAGE_ID = '<2@example.cz>' AND IN_REPLY_TO = '<1@example.cz>'"
                    " AND REFS = '<1@example.cz>'"),
              1);
    EXPECT_EQ(Count(made.Db(), "SELECT count(*) FROM message_fingerprints"),
              result.originals ? 3 : 0);
    // The next message takes the ID after the last the old file gave.
    {
        MessageWriter writer(made);
        // The highest ID copied is 4, but the old file had already given 5 to a message deleted
        // since. Numbering on from the highest ID would give 5 again; 6 shows that the sequence
        // was carried over.
        EXPECT_EQ(writer.Insert("nová", "autor", kDate, "text\r\n"), 6);
    }
}

TEST_P(FormatUpgradeTest, TheNewFileOrdersAndThreadsTheMessagesAsTheOldOne) {
    ASSERT_EQ(Upgrade().status, UpgradeStatus::Upgraded);
    MessageStore old = MessageStore::Open(old_);
    MessageStore made = MessageStore::Open(new_);
    // The lists can be compared directly because the IDs are the same in both files, although the
    // texts are encoded differently.
    for (const SortOrder order : {SortOrder::ById, SortOrder::BySubject, SortOrder::ByDate,
                                  SortOrder::ByAuthor, SortOrder::ByThreads})
        EXPECT_EQ(made.ListIds(order), old.ListIds(order)) << static_cast<int>(order);
    EXPECT_TRUE(made.HasMessageLinks());
}

TEST_P(FormatUpgradeTest, AStopLeavesNoNewFile) {
    // At the first mark, before any message, and at the last, when all are copied.
    for (const int64_t stopAt : {int64_t{0}, int64_t{3}}) {
        std::vector<UpgradeProgress> seen;
        // The hook stops the conversion by returning true. It records the progress first, so
        // seen.back() is the mark at which it stopped; a later call with another count would show
        // there. Stopping at 3 of 3 must still leave no new file.
        const UpgradeResult result = Upgrade([&](const UpgradeProgress& progress) {
            seen.push_back(progress);
            return progress.messages == stopAt;
        });
        EXPECT_EQ(result.status, UpgradeStatus::Stopped);
        EXPECT_EQ(result.messages, stopAt);
        EXPECT_EQ(seen.back().messages, stopAt);
        EXPECT_EQ(seen.back().total, 3);
        EXPECT_FALSE(fs::exists(new_));
        EXPECT_FALSE(fs::exists(UpgradeWorkPath(new_)));
    }
}

TEST_P(FormatUpgradeTest, AnExistingNewFileIsRefusedAndKeptByteForByte) {
    WriteFile(new_, "not to be overwritten");
    const FileSnapshot before = FileSnapshot::Of(new_);
    EXPECT_EQ(Upgrade().status, UpgradeStatus::TargetExists);
    EXPECT_EQ(FileSnapshot::Of(new_), before);
    EXPECT_FALSE(fs::exists(UpgradeWorkPath(new_)));
}

TEST_P(FormatUpgradeTest, TheOldFilesIndexIsToldNotCopied) {
    {
        MessageStore old = MessageStore::Open(old_);
        // The store is closed at the end of the block, so the index is complete in the old file
        // before the conversion reads it.
        BuildSubstringIndex(old, {});
    }
    const UpgradeResult result = Upgrade();
    ASSERT_EQ(result.status, UpgradeStatus::Upgraded);
    EXPECT_TRUE(result.hadSubstringIndex);
    Connection made = Connection::Open(new_, SQLITE_OPEN_READONLY);
    EXPECT_FALSE(HasSubstringIndex(made));
}

TEST_P(FormatUpgradeTest, TheSideFileGoesAlongUnlessTheNewNameHasOne) {
    // In code page 1250, and expected back byte for byte: the side file is copied as it is, not
    // converted to UTF-8 like the messages.
    const std::string side = Czech("[Bookmarks]\r\nCount=1\r\nItem0=Návody|2\r\n");
    WriteFile(dir_ / "stara.ini", side);
    ASSERT_EQ(Upgrade().status, UpgradeStatus::Upgraded);
    EXPECT_EQ(ReadFile(dir_ / "nova.ini"), side);

    // Only the database is removed, since an existing one would be refused with TargetExists. The
    // side file is then given other contents, which the second conversion must leave alone.
    fs::remove(new_);
    WriteFile(dir_ / "nova.ini", "its own");
    ASSERT_EQ(Upgrade().status, UpgradeStatus::Upgraded);
    EXPECT_EQ(ReadFile(dir_ / "nova.ini"), "its own");
}

// Runs each TEST_P above once for each old format.
INSTANTIATE_TEST_SUITE_P(Formats, FormatUpgradeTest, ::testing::Values(1, 2, 3));

TEST(FormatUpgradeRefusalTest, AFileOfTheNewestFormatIsLeftAsItIs) {
    TempDir dir;
    MessageStore::Create(dir / "a.db", kNewestFormat);
    // Reported as a status, not thrown, unlike the foreign file in the next test.
    EXPECT_EQ(UpgradeDatabase(dir / "a.db", dir / "b.db", {}).status, UpgradeStatus::AlreadyNewest);
    EXPECT_FALSE(fs::exists(dir / "b.db"));
}

TEST(FormatUpgradeRefusalTest, AFileNotOursFailsAsOpeningItDoes) {
    TempDir dir;
    WriteFile(dir / "a.db", "plain text, no database");
    // Written out instead of using EXPECT_THROW because the failure code inside the exception is
    // checked as well.
    try {
        UpgradeDatabase(dir / "a.db", dir / "b.db", {});
        FAIL() << "no failure";
    } catch (const UserError& failure) {
        EXPECT_EQ(failure.Details().code, FailureCode::DatabaseForeign);
    }
    EXPECT_FALSE(fs::exists(dir / "b.db"));
    EXPECT_FALSE(fs::exists(UpgradeWorkPath(dir / "b.db")));
}

}  // namespace
}  // namespace tolvaro::store
