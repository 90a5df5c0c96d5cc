/*
 * Runs the SQLite wrapper against in-memory databases: text must come back byte for byte, engine
 * failures must arrive as exceptions, and a transaction must leave rows only once committed.
 * Statements are bound, then stepped, and a row's columns are read after a step that returned
 * true.
 */
#include "core/store/Sqlite.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace tolvaro::store {
namespace {

// Every call gets a private database, so loop rounds cannot see each other's rows.
Connection MemoryDb() {
    Connection db = Connection::Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db.Execute("CREATE TABLE t (x TEXT)");
    return db;
}

TEST(SqliteTest, TextComesBackAsTheBytesBound) {
    std::string everyByte;
    // Byte 0 comes first, so text cut at a zero byte would come back empty.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    for (const std::string& text : {everyByte, std::string(), std::string("\r\n")}) {
        Connection db = MemoryDb();
        Statement insert(db, "INSERT INTO t (x) VALUES (:x)");
        insert.BindText(":x", text);
        // An INSERT yields no row, so false here means finished, not failed.
        EXPECT_FALSE(insert.Step());

        // An empty text is '' and not NULL, so equality still finds it.
        Statement select(db, "SELECT x, typeof(x) FROM t WHERE x = ?");
        select.BindText(1, text);
        ASSERT_TRUE(select.Step());
        EXPECT_EQ(select.ColumnBytes(0), text);
        EXPECT_EQ(select.ColumnBytes(1), "text");
    }
}

TEST(SqliteTest, FailuresThrowEngineErrorWithSqlitesMessage) {
    Connection db = MemoryDb();
    EXPECT_THROW(
        {
            try {
                Statement bad(db, "SELEKT 1");
            } catch (const EngineError& e) {
                EXPECT_NE(std::string(e.what()).find("syntax error"), std::string::npos)
                    << e.what();
                // Passed on so that the outer EXPECT_THROW still sees it.
                throw;
            }
        },
        EngineError);
    EXPECT_THROW(db.Execute("INSERT INTO missing VALUES (1)"), EngineError);
    db.Execute("CREATE TABLE u (x INTEGER NOT NULL)");
    Statement insert(db, "INSERT INTO u (x) VALUES (?)");
    insert.BindNull(1);
    EXPECT_THROW(insert.Step(), EngineError);
    // A reset statement is usable again after a failure.
    insert.Reset();
    insert.BindInt(1, 7);
    EXPECT_FALSE(insert.Step());
    EXPECT_EQ(db.QueryInt("SELECT x FROM u"), 7);
}

TEST(SqliteTest, TransactionKeepsOnlyWhatWasCommitted) {
    for (const bool commit : {true, false}) {
        Connection db = MemoryDb();
        {
            Transaction transaction(db);
            db.Execute("INSERT INTO t VALUES ('a')");
            if (commit) transaction.Commit();
        }
        // Counted after the block, because an uncommitted insert is undone only when the
        // transaction is destroyed.
        EXPECT_EQ(db.QueryInt("SELECT count(*) FROM t"), commit ? 1 : 0) << commit;
    }
}

}  // namespace
}  // namespace tolvaro::store
