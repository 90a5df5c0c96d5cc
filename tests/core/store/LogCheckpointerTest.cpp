#include "core/store/LogCheckpointer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "core/store/StoreTestSupport.h"

namespace tolvaro::store {
namespace {

using testing::TempDir;

// A writer that commits far more than the limit, in the log's mode with the checkpointer beside
// it as the import's writer has it: the log stays within the limit and what one commit adds, and
// everything committed is in the file once the last connection is gone.
TEST(LogCheckpointerTest, TheLogStaysSmallWhileTheFileGetsEveryCommit) {
    TempDir dir;
    const std::string path = dir / "log.db";
    constexpr int64_t kLimit = 1 << 20;
    constexpr int kCommits = 40;
    const std::string row(256 * 1024, 'x');
    int64_t largestLog = 0;
    {
        Connection db = Connection::Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db.Execute("PRAGMA journal_mode = WAL; CREATE TABLE t (x BLOB)");
        LogCheckpointer checkpointer(path, kLimit);
        db.Execute("PRAGMA wal_autocheckpoint = 0");
        db.Execute(("PRAGMA journal_size_limit = " + std::to_string(kLimit)).c_str());
        Statement insert(db, "INSERT INTO t VALUES (?)");
        for (int i = 0; i < kCommits; ++i) {
            checkpointer.KeepLogSmall();
            Transaction transaction(db);
            insert.BindBlob(1, row);
            insert.Step();
            insert.Reset();
            transaction.Commit();
            checkpointer.Committed();
            largestLog = std::max<int64_t>(
                largestLog, static_cast<int64_t>(std::filesystem::file_size(path + "-wal")));
        }
    }
    EXPECT_LE(largestLog, kLimit + 2 * static_cast<int64_t>(row.size()));
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    Connection db = Connection::Open(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t"), kCommits);
}

}  // namespace
}  // namespace tolvaro::store
