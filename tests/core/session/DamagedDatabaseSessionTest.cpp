// A database whose header and schema are sound but whose subject index is damaged: the session
// tells the user the table cannot be opened and keeps the database open before, as after any
// other table that cannot be opened; so does an opening that lists nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/session/DatabaseSession.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/UserError.h"

namespace tolvaro::session {
namespace {
using store::testing::Czech;
using store::testing::MakeStore;
using store::testing::Subjects;
using store::testing::TempDir;

void DamageSubjectIndex(const std::string& path) {
    int64_t page = 0;
    int64_t pageSize = 0;
    {
        auto db = store::Connection::Open(path, SQLITE_OPEN_READONLY);
        page = db.QueryInt("SELECT rootpage FROM sqlite_schema WHERE name = 'ISubject'");
        pageSize = db.QueryInt("PRAGMA page_size");
    }
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp((page - 1) * pageSize);
    const std::string garbage(static_cast<size_t>(pageSize), '\xA5');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

TEST(DamagedDatabaseSessionTest, ADamagedIndexIsToldAndTheOpenDatabaseStays) {
    TempDir dir;
    const std::string damaged = dir / "konf.db";
    const std::string good = dir / "dobra.db";
    MakeStore(damaged, Subjects({"a", "b", "c"}));
    MakeStore(good, Subjects({"x"}));
    DamageSubjectIndex(damaged);

    DatabaseSession session([](const Failure&) {});
    session.Open(good, store::SortOrder::ById);
    for (const auto order :
         {std::optional(store::SortOrder::ById), std::optional(store::SortOrder::BySubject),
          std::optional<store::SortOrder>()}) {
        std::optional<Failure> failure;
        try {
            if (order) {
                session.Open(damaged, *order);
            } else {
                session.OpenUnlisted(damaged);
            }
        } catch (const UserError& error) {
            failure = error.Details();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->code, FailureCode::DatabaseEngineFailure);
        EXPECT_EQ(std::filesystem::path(failure->path).stem().string(), "konf");
        EXPECT_EQ(failure->detail, "database disk image is malformed");
        EXPECT_EQ(session.DatabaseName(), "dobra");
        EXPECT_EQ(session.Cursor().RecordCount(), 1);
    }
}

}  // namespace
}  // namespace tolvaro::session
