/*
 * Drives one session through real database files in a temporary directory and checks what it keeps
 * in memory, on disk and in its reports. The fixture owns the directory, a session and the list of
 * failures the session hands to its callback; a test creates or opens databases by paths in that
 * directory and then reads back the name, the cursor and the side file. Closing a database or
 * switching to another writes its side file, so several tests change the side data, leave the
 * database and open it again. A refused opening must leave the previous database in use, while a
 * refused creation leaves none open.
 */
#include "core/session/DatabaseSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/settings/SideFile.h"
#include "core/util/UserError.h"

namespace tolvaro::session {
namespace {
namespace fs = std::filesystem;

// TearDown runs before the members are destroyed, so a session that a test leaves open outlives
// its directory.
class DatabaseSessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test programs running side by side apart. The
        // removal that follows clears what a former run with the same id may have left.
        dir_ = fs::temp_directory_path() /
               ("tolvaro-session-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string PathOf(const char* name) const { return (dir_ / name).string(); }

    fs::path dir_;
    std::vector<Failure> reported_;
    // Declared after reported_ because the callback writes into that list: the list is built
    // before the session and destroyed after it.
    DatabaseSession session_{[this](const Failure& failure) { reported_.push_back(failure); }};
};

TEST_F(DatabaseSessionTest, CreateGivesTheFiveJournalLinesAndDotDbName) {
    // Only the last extension gives way: konf.2003.txt becomes konf.2003.db, and the .2003 stays
    // in the database name and in the name of the side file.
    const std::string created = session_.Create(PathOf("konf.2003.txt"), store::SortOrder::ById);
    EXPECT_EQ(created, PathOf("konf.2003.db"));
    ASSERT_TRUE(session_.IsOpen());
    EXPECT_EQ(session_.DatabaseName(), "konf.2003");
    EXPECT_EQ(session_.DataDir(), dir_.string());
    EXPECT_EQ(session_.SideFilePath(), PathOf("konf.2003.ini"));

    const auto& journal = session_.Side().journal;
    ASSERT_EQ(journal.size(), 5u);
    EXPECT_EQ(journal[0], std::string(54, '-'));
    // The heading between the two rules is checked for its opening bracket alone; the rest of its
    // text is not pinned.
    EXPECT_NE(journal[1].find(" ("), std::string::npos);
    EXPECT_EQ(journal[2], std::string(54, '-'));
    EXPECT_EQ(journal[3], "Vytvoreni tabulky");
    EXPECT_EQ(journal[4], "");
    EXPECT_EQ(session_.Cursor().RecordCount(), 0);
}

// Two programs with one database open (two imports, the window beside the command line): each
// keeps what it changed, and neither loses what the other saved meanwhile.
TEST_F(DatabaseSessionTest, TwoSessionsOfOneDatabaseKeepEachOthersSaves) {
    const std::string db = session_.Create(PathOf("konf.db"), store::SortOrder::ById);
    // Closing writes the five creation lines to konf.ini, so both sessions below start from the
    // same saved journal.
    session_.Close();
    DatabaseSession first([](const Failure&) {});
    DatabaseSession second([](const Failure&) {});
    first.Open(db, store::SortOrder::ById);
    second.Open(db, store::SortOrder::ById);
    // Neither session sees the other's line in its own memory. The second to close must therefore
    // join its changes to the file as it is by then: 5 shared lines, one from the first and one
    // from the second make 7. Writing its own copy outright would drop prvni and the bookmark.
    first.AppendJournalLine("Import", "prvni");
    first.Side().bookmarks = {"Z prvniho|1"};
    second.AppendJournalLine("Import", "druhy");
    second.Side().findHistory = {"pes"};
    first.Close();
    second.Close();

    const settings::SideFile saved = settings::LoadSideFile(PathOf("konf.ini"));
    ASSERT_EQ(saved.journal.size(), 7u);
    // Both texts are five letters long, so the last five characters are compared and whatever the
    // journal puts before them is left open.
    EXPECT_EQ(saved.journal[5].substr(saved.journal[5].size() - 5), "prvni");
    EXPECT_EQ(saved.journal[6].substr(saved.journal[6].size() - 5), "druhy");
    EXPECT_EQ(saved.bookmarks, std::vector<std::string>{"Z prvniho|1"});
    EXPECT_EQ(saved.findHistory, std::vector<std::string>{"pes"});
}

TEST_F(DatabaseSessionTest, OpeningAnotherDatabaseSavesTheFirstSideFileFirst) {
    session_.Create(PathOf("a.db"), store::SortOrder::ById);
    session_.Side().findHistory = {"pes & kocka"};
    session_.Side().bookmarks = {"Jen v A|1"};
    // Creating b.db while a.db is open has to save a.ini first; nothing else in this test saves
    // the history and the bookmark before a.db is opened again.
    session_.Create(PathOf("b.db"), store::SortOrder::ById);
    // The new database starts with side data of its own and inherits nothing from a.db.
    EXPECT_TRUE(session_.Side().bookmarks.empty());

    session_.Open(PathOf("a.db"), store::SortOrder::BySubject);
    EXPECT_EQ(session_.Side().findHistory, std::vector<std::string>{"pes & kocka"});
    EXPECT_EQ(session_.Side().bookmarks, std::vector<std::string>{"Jen v A|1"});
    EXPECT_EQ(session_.Cursor().Order(), store::SortOrder::BySubject);
    EXPECT_TRUE(reported_.empty());
}

TEST_F(DatabaseSessionTest, ARelativePathIsKeptAbsolute) {
    session_.Create(PathOf("a.db"), store::SortOrder::ById);
    session_.Close();
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    session_.Open("a.db", store::SortOrder::ById);
    // The working directory is put back before the checks, so a path kept as a.db would now point
    // to another place. It also belongs to the whole process, and later tests must not inherit it.
    fs::current_path(before);
    EXPECT_EQ(session_.DataDir(), dir_.string());
    EXPECT_EQ(session_.DatabasePath(), PathOf("a.db"));
    EXPECT_EQ(session_.SideFilePath(), PathOf("a.ini"));
}

TEST_F(DatabaseSessionTest, AMissingOrBadFileKeepsTheOpenDatabase) {
    session_.Create(PathOf("a.db"), store::SortOrder::ById);
    // The first refusal is a file that does not exist, the second a file that exists but holds
    // plain text. Both have to be found out before the session lets go of a.db.
    EXPECT_THROW(session_.Open(PathOf("chybi.db"), store::SortOrder::ById), UserError);
    EXPECT_EQ(session_.DatabaseName(), "a");

    std::ofstream(PathOf("text.db")) << "neni databaze";
    EXPECT_THROW(session_.Open(PathOf("text.db"), store::SortOrder::ById), UserError);
    EXPECT_EQ(session_.DatabaseName(), "a");
    EXPECT_EQ(session_.DatabasePath(), PathOf("a.db"));
    EXPECT_TRUE(session_.Cursor().IsOpen());
    // Still the five lines of the creation: the failed openings added nothing to the journal of
    // a.db.
    EXPECT_EQ(session_.Side().journal.size(), 5u);
    // A refused file gets no side file next to it.
    EXPECT_FALSE(fs::exists(PathOf("text.ini")));
}

TEST_F(DatabaseSessionTest, AnUnlistedOpeningListsNothingUntilAsked) {
    session_.Create(PathOf("a.db"), store::SortOrder::ById);
    session_.Side().findHistory = {"pes"};
    session_.Close();

    session_.OpenUnlisted(PathOf("a.db"));
    EXPECT_EQ(session_.DatabaseName(), "a");
    // The store and the side data are ready at once, but the cursor stays closed until
    // ListMessages is called with an order.
    EXPECT_FALSE(session_.Cursor().IsOpen());
    EXPECT_EQ(session_.Store().CountRecords(), 0);
    EXPECT_EQ(session_.Side().findHistory, std::vector<std::string>{"pes"});
    session_.ListMessages(store::SortOrder::BySubject);
    EXPECT_TRUE(session_.Cursor().IsOpen());
    EXPECT_EQ(session_.Cursor().Order(), store::SortOrder::BySubject);

    std::ofstream(PathOf("text.db")) << "neni databaze";
    // The unlisted opening keeps to the same rule as Open: a refused file leaves a.db in place.
    EXPECT_THROW(session_.OpenUnlisted(PathOf("text.db")), UserError);
    EXPECT_EQ(session_.DatabaseName(), "a");
}

TEST_F(DatabaseSessionTest, TheSearchConnectionIsKeptWhileTheDatabaseIsOpen) {
    session_.Create(PathOf("a.db"), store::SortOrder::ById);
    store::MessageStore* first = &session_.SearchReader();
    // The same address twice shows that the connection is reused and not opened for each search.
    EXPECT_EQ(&session_.SearchReader(), first);
    EXPECT_EQ(first->Path(), session_.Store().Path());
    session_.Create(PathOf("b.db"), store::SortOrder::ById);
    // After the switch the paths are compared, not the addresses, since a new reader could lie
    // where the former one did. The pointer taken above is not used again, as its reader may be
    // gone.
    EXPECT_EQ(session_.SearchReader().Path(), session_.Store().Path());
}

TEST_F(DatabaseSessionTest, ACreationThatFailsLeavesNoDatabaseAndDeletesNothing) {
    std::ofstream(PathOf("old.db")) << "cizi soubor";
    std::ofstream(PathOf("old.ini")) << "[Find History]\nFind Count=0\n";
    session_.Create(PathOf("a.db"), store::SortOrder::ById);

    // The target exists and is not a database, so the creation is refused. Unlike a failed Open,
    // this leaves nothing open, not even a.db, and the side file already lying beside the target
    // must survive.
    EXPECT_THROW(session_.Create(PathOf("old.db"), store::SortOrder::ById), UserError);
    EXPECT_FALSE(session_.IsOpen());
    EXPECT_TRUE(fs::exists(PathOf("old.ini")));
}

TEST_F(DatabaseSessionTest, ASideFileThatCannotBeSavedIsReportedAndTheWorkGoesOn) {
    session_.Create(PathOf("a.db"), store::SortOrder::ById);
    // Saving once makes sure that a.ini exists, so that the change of mode has a file to act on.
    session_.SaveSideFile();
    ::chmod(PathOf("a.ini").c_str(), 0444);

    session_.Close();
    // One report for one failed save. It goes to the callback and not out of Close as an
    // exception, and the session still ends up closed.
    ASSERT_EQ(reported_.size(), 1u);
    EXPECT_EQ(reported_[0], Failure(FailureCode::SettingsNotSaved, PathOf("a.ini")));
    EXPECT_FALSE(session_.IsOpen());
}

}  // namespace
}  // namespace tolvaro::session
