#include "core/store/MessageStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversation/ComparedSubject.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/Cp1250.h"
#include "core/util/UserError.h"

namespace tolvaro::store {
namespace {

using testing::Czech;
using testing::FileSnapshot;
using testing::MakeFormatOneStore;
using testing::MakeStore;
using testing::Numbered;
using testing::Row;
using testing::Subjects;
using testing::TempDir;
using testing::TrickySubjects;

// The failure an operation throws, or nothing when it throws nothing.
std::optional<Failure> ErrorOf(const std::function<void()>& operation) {
    // Only a UserError is turned into a value. An exception of another type passes through and
    // fails the test that called, so an unexpected failure is not mistaken for an expected one.
    try {
        operation();
    } catch (const UserError& e) {
        return e.Details();
    }
    // An empty optional never equals a Failure, so a comparison with an expected failure also
    // fails when the operation went through.
    return std::nullopt;
}

// A database of another program, made without this program's code.
void MakeForeignDb(const std::string& path, const char* sql) {
    // sqlite3_open creates the file when it is missing and otherwise opens what is there. Callers
    // use both: they make a new foreign file, or run a statement on one that MakeStore has just
    // written.
    sqlite3* db = nullptr;
    // A failed ASSERT leaves only this helper, not the calling test, which goes on with whatever
    // file there is.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

TEST(MessageStoreTest, EveryByteComesBackAsStored) {
    TempDir dir;
    std::string everyByte;
    // The counter is an int because a char could never reach 256 and the loop would not end. The
    // first byte is NUL, so the subject survives only where lengths are carried along rather than
    // C strings.
    for (int b = 0; b < 256; ++b) everyByte += static_cast<char>(b);
    const Row row{everyByte, Czech("Jiří Šťastný <jiri@example.cz>"), Czech("Út, 3 úno 2004 10:00"),
                  Czech("Ahoj,\r\n\r\n> citace\r\nŽluťoučký kůň\r\n") + everyByte + "\r\n"};
    // The same row goes in twice, which shows that plain insertion does not drop duplicates: the
    // rows become IDs 1 and 2.
    MakeStore(dir / "bytes.db", {row, row});

    MessageStore store = MessageStore::Open(dir / "bytes.db");
    EXPECT_EQ(store.CountRecords(), 2);
    // The record takes its fields as ID, date, author, subject and mail, while a Row starts with
    // the subject, so the order of the arguments differs from that of the row above.
    const MessageRecord full{2, row.date, row.author, row.subject, row.mail};
    EXPECT_EQ(store.Fetch(2), full);
    MessageRecord header = full;
    header.mail.clear();
    // The headers come back in the places of the IDs asked for, without the mail. ID 3 does not
    // exist and yields an empty record instead of being left out, so result and request stay
    // aligned.
    EXPECT_EQ(store.FetchHeaders(std::vector<int32_t>{2, 3}),
              (std::vector<MessageRecord>{header, {}}));
    EXPECT_EQ(store.FetchSubject(1), everyByte);
    EXPECT_EQ(store.GetLastMessage().id, 2);
    EXPECT_EQ(store.GetLastMessage().text, everyByte + " [" + row.author + "]");
    // An ID without a message is no error: the record comes back in its default state, with ID 0.
    EXPECT_EQ(store.Fetch(3), MessageRecord{});
    EXPECT_EQ(store.CheckIntegrity(), "ok");
}

// A second connection is refused when another file has taken the path since the store was
// opened: it would read another database than the store's.
TEST(MessageStoreTest, AReaderIsRefusedWhenTheFileWasReplaced) {
    TempDir dir;
    MakeStore(dir / "konf.db", {});
    MakeStore(dir / "jiny.db", {});
    MessageStore store = MessageStore::Open(dir / "konf.db");
    std::filesystem::rename(dir / "jiny.db", dir / "konf.db");
    try {
        store.ReopenForReading();
        ADD_FAILURE() << "opened";
    } catch (const EngineError& failure) {
        EXPECT_EQ(failure.Fault(), EngineFault::FileReplaced);
    }
}

TEST(MessageStoreTest, NewDatabaseIsEmptyWithPagesOf32KB) {
    TempDir dir;
    MessageStore::Create(dir / "new.db");
    MessageStore store = MessageStore::Open(dir / "new.db");
    EXPECT_EQ(store.CountRecords(), 0);
    EXPECT_EQ(store.GetLastMessage().id, 0);
    EXPECT_EQ(store.GetLastMessage().text, "");
    EXPECT_TRUE(store.ListIds(SortOrder::ById).empty());
    EXPECT_TRUE(store.ListIds(SortOrder::BySubject).empty());
    EXPECT_EQ(store.Path(), dir / "new.db");
    EXPECT_EQ(store.DatabaseName(), "new");
    EXPECT_EQ(store.Db().QueryInt("PRAGMA page_size"), 32768);
}

TEST(MessageStoreTest, CreateRefusesAnyExistingFileAndLeavesItAsItWas) {
    TempDir dir;
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> cases = {
        {"ours.db",
         [](const std::string& p) {
             MakeStore(p, Subjects({"a", "b"}));
         }},
        {"text.db",
         [](const std::string& p) { testing::WriteFile(p, "From: x\r\nnot a table\r\n"); }},
        {"empty.db", [](const std::string& p) { testing::WriteFile(p, ""); }},
        {"foreign.db", [](const std::string& p) { MakeForeignDb(p, "CREATE TABLE other (x)"); }},
    };
    for (const auto& [name, make] : cases) {
        const std::string path = dir / name;
        make(path);
        const FileSnapshot before = FileSnapshot::Of(path);
        EXPECT_EQ(ErrorOf([&] { MessageStore::Create(path); }),
                  Failure(FailureCode::DatabaseNotCreated, path))
            << name;
        EXPECT_EQ(FileSnapshot::Of(path), before) << name;
    }
}

// Another file's write-ahead log under the new name would be read into the new file.
TEST(MessageStoreTest, CreateRefusesANameWithAWriteAheadLogBesideIt) {
    TempDir dir;
    const std::string path = dir / "new.db";
    testing::WriteFile(path + "-wal", "not ours");
    EXPECT_EQ(ErrorOf([&] { MessageStore::Create(path); }),
              Failure(FailureCode::DatabaseNotCreated, path));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(std::filesystem::file_size(path + "-wal"), 8u);
}

TEST(MessageStoreTest, CreateInAMissingFolderSaysSo) {
    TempDir dir;
    const std::string path = dir / "missing/new.db";
    EXPECT_EQ(ErrorOf([&] { MessageStore::Create(path); }),
              Failure(FailureCode::FolderMissing, path));
    // The missing parent folder must not be created as a side effect of the failed call.
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

TEST(MessageStoreTest, OpenOfAMissingFileNamesIt) {
    TempDir dir;
    const std::string path = dir / "nowhere.db";
    EXPECT_EQ(ErrorOf([&] { MessageStore::Open(path); }),
              Failure(FailureCode::DatabaseMissing, path));
    EXPECT_EQ(ErrorOf([] { MessageStore::Open(""); }), Failure(FailureCode::DatabaseMissing));
    // SQLite's default way of opening creates a missing file. Open must not do that, or a mistyped
    // path would leave an empty database behind.
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MessageStoreTest, OpenRefusesFilesThatAreNotOursAndNeverChangesThem) {
    TempDir dir;
    const FailureCode notOurs = FailureCode::DatabaseForeign;
    struct Case {
        std::string name;
        std::function<void(const std::string&)> make;
        FailureCode reason;
    };
    const std::vector<Case> cases = {
        {"text.db", [](const std::string& p) { testing::WriteFile(p, "Hello\r\nworld\r\n"); },
         notOurs},
        {"empty.db", [](const std::string& p) { testing::WriteFile(p, ""); }, notOurs},
        {"short.db",
         [](const std::string& p) {
             testing::WriteFile(p, std::string("SQLite format 3\0xx", 18));
         },
         notOurs},
        // Even a table of the same name and columns does not make another program's file ours.
        {"foreign.db",
         [](const std::string& p) {
             MakeForeignDb(
                 p,
                 "CREATE TABLE messages (ID INTEGER PRIMARY KEY AUTOINCREMENT, DATUM TEXT,"
                 " AUTOR TEXT, SUBJECT TEXT, MAIL TEXT);"
                 "INSERT INTO messages (SUBJECT) VALUES ('x')");
         },
         notOurs},
        {"newer.db",
         [](const std::string& p) {
             MakeStore(p, Subjects({"a"}));
             MakeForeignDb(p, "PRAGMA user_version = 99");
         },
         FailureCode::DatabaseNewer},
    };
    for (const Case& c : cases) {
        const std::string path = dir / c.name;
        c.make(path);
        const FileSnapshot before = FileSnapshot::Of(path);
        EXPECT_EQ(ErrorOf([&] { MessageStore::Open(path); }), Failure(c.reason, path)) << c.name;
        EXPECT_EQ(FileSnapshot::Of(path), before) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << c.name;
    }
}

TEST(MessageStoreTest, OpenOfAnUnreadableFileSaysSo) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
    TempDir dir;
    const std::string path = dir / "locked.db";
    MakeStore(path, Subjects({"a"}));
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    const std::filesystem::file_time_type modified = std::filesystem::last_write_time(path);
    EXPECT_EQ(ErrorOf([&] { MessageStore::Open(path); }),
              Failure(FailureCode::DatabaseUnreadable, path));
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(std::filesystem::last_write_time(path), modified);
}

// Rows removed by another program leave gaps, and a row inserted under a chosen ID may stand
// far beyond the others: the ID order lists exactly the rows there are, whatever their IDs.
TEST(MessageStoreTest, TheIdOrderListsTheRowsThereAreWithOrWithoutGaps) {
    TempDir dir;
    MakeStore(dir / "konf.db", Subjects({"e", "d", "c", "b", "a"}));
    MessageStore store = MessageStore::Open(dir / "konf.db");
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{1, 2, 3, 4, 5}));
    store.Db().Execute("DELETE FROM messages WHERE ID IN (1, 3)");
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{2, 4, 5}));
    store.Db().Execute(
        "INSERT INTO messages (ID, SUBJECT, AUTOR, DATUM, MAIL, SUBJECT_KEY)"
        " VALUES (1000, 'f', 'a', 'd', 'm', x'01')");
    store.Db().Execute("DELETE FROM messages WHERE ID = 2");
    // Three rows again, from 4 to 1000.
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{4, 5, 1000}));
    store.Db().Execute("DELETE FROM messages");
    EXPECT_TRUE(store.ListIds(SortOrder::ById).empty());
}

// The ID order is listed again once the file changed, through this connection or another.
TEST(MessageStoreTest, TheIdOrderFollowsWhatIsAddedAnywhere) {
    TempDir dir;
    MakeStore(dir / "konf.db", Subjects({"a", "b"}));
    MessageStore store = MessageStore::Open(dir / "konf.db");
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{1, 2}));
    {
        MessageStore other = MessageStore::Open(dir / "konf.db");
        MessageWriter writer(other);
        writer.Insert("c", "autor", "datum", "mail\r\n");
        writer.Commit();
    }
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{1, 2, 3}));
    store.Db().Execute("DELETE FROM messages WHERE ID = 2");
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{1, 3}));
}

TEST(MessageStoreTest, PresentIdsKeepsTheHeldOnesOnceInTheirOrder) {
    TempDir dir;
    std::vector<std::string> subjects(150, "s");
    MakeStore(dir / "konf.db", Subjects(subjects));
    MessageStore store = MessageStore::Open(dir / "konf.db");
    store.Db().Execute("DELETE FROM messages WHERE ID = 70");
    std::vector<int32_t> asked{0, 1, 1, 2, 69, 70, 71};
    for (int32_t id = 100; id <= 160; ++id) asked.push_back(id);
    std::vector<int32_t> expected{1, 2, 69, 71};
    for (int32_t id = 100; id <= 150; ++id) expected.push_back(id);
    EXPECT_EQ(store.PresentIds(asked), expected);
    EXPECT_TRUE(store.PresentIds({}).empty());
}

TEST(MessageStoreTest, RenamedFileStillOpens) {
    TempDir dir;
    MakeStore(dir / "before.db", Subjects({"a", "b", "c"}));
    std::filesystem::rename(dir / "before.db", dir / "after.db");
    MessageStore store = MessageStore::Open(dir / "after.db");
    EXPECT_EQ(store.DatabaseName(), "after");
    EXPECT_EQ(store.CountRecords(), 3);
    EXPECT_EQ(store.Fetch(3).subject, "c");
}

TEST(MessageStoreTest, SubjectOrderIsForPeopleWithTiesById) {
    TempDir dir;
    // IDs 1 to 15 in this order.
    const std::vector<std::string> subjects = {"čaj",   "Caj",   "cajovna", "caj",  "Čaj",
                                               "caj",   "dům",   "Ahoj",    "ahoj", "Žába",
                                               "zebra", "Zebra", "",        "abc",  "Dum"};
    std::vector<std::string> stored;
    for (const std::string& s : subjects) stored.push_back(testing::Stored(s));
    MakeStore(dir / "order.db", Subjects(stored));

    MessageStore store = MessageStore::Open(dir / "order.db");
    EXPECT_EQ(store.ListIds(SortOrder::BySubject),
              (std::vector<int32_t>{13, 14, 8, 9, 2, 4, 6, 5, 1, 3, 15, 7, 10, 12, 11}));
    EXPECT_EQ(store.ListIds(SortOrder::ById),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
}

// The IDs 1, 2, ... of the subjects in the order people expect: CompareForSorting, and equal
// subjects by ID.
std::vector<int32_t> ExpectedSubjectOrder(const std::vector<std::string>& subjects) {
    std::vector<int32_t> ids;
    for (size_t i = 0; i < subjects.size(); ++i) ids.push_back(static_cast<int32_t>(i + 1));
    // The IDs start out ascending and a stable sort keeps equal elements in that order, which
    // gives the tie rule without comparing IDs. ID a belongs to subjects[a - 1], so ID 1 reads
    // index 0.
    std::stable_sort(ids.begin(), ids.end(), [&](int32_t a, int32_t b) {
        return cp1250::CompareForSorting(subjects[a - 1], subjects[b - 1]) < 0;
    });
    return ids;
}

// Every row of a query on a plain connection, each column as text.
std::vector<std::vector<std::string>> PlainQuery(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::vector<std::vector<std::string>> rows;
    // The function returns a value, and ASSERT works only in functions returning void. So the
    // failure is recorded with EXPECT and the next line leaves by hand, since there is no
    // statement to step.
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sql << ": " << sqlite3_errmsg(db);
    if (statement == nullptr) return rows;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
            // The blob is fetched before its size: for a number, such as count(*), this call
            // converts the value to text, and the byte count below then measures that text. A NULL
            // or empty value gives a null pointer, replaced by an empty string of length 0.
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
            row.emplace_back(bytes ? bytes : "",
                             static_cast<size_t>(sqlite3_column_bytes(statement, i)));
        }
    }
    // The loop also ends on an error, such as a damaged page. Only SQLITE_DONE says that all rows
    // were read, so callers may ignore the result and still have the query checked.
    EXPECT_EQ(step, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
    // A statement left open would keep sqlite3_close from closing the connection.
    sqlite3_finalize(statement);
    return rows;
}

// A database this version makes needs nothing of the program: a plain connection, without the
// program's collation or functions, counts and sorts the messages, reads every row of every
// table as a dump does and checks the indexes; the subject order is there as plain bytes.
TEST(MessageStoreTest, ANewDatabaseIsReadByAPlainSqliteConnection) {
    TempDir dir;
    const std::string path = dir / "plain.db";
    const std::vector<std::string> subjects = TrickySubjects();
    std::vector<std::string> stored;
    for (const std::string& subject : subjects)
        stored.push_back(testing::StoredFromCp1250(subject));
    MakeStore(path, Subjects(stored));
    EXPECT_TRUE(MessageStore::Open(path).HasSubjectKeys());

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(PlainQuery(db, "SELECT count(*) FROM messages"),
              (std::vector<std::vector<std::string>>{{std::to_string(subjects.size())}}));
    EXPECT_EQ(PlainQuery(db, "SELECT SUBJECT FROM messages ORDER BY SUBJECT LIMIT 3").size(), 3u);
    std::vector<int32_t> bySubjectKey;
    for (const auto& row : PlainQuery(db, "SELECT ID FROM messages ORDER BY SUBJECT_KEY, ID"))
        bySubjectKey.push_back(std::stoi(row[0]));
    // Subjects as sent are ordered without their list tags and reply prefixes.
    std::vector<std::string> compared;
    for (const std::string& subject : subjects)
        compared.emplace_back(conversation::ComparedSubject(subject));
    EXPECT_EQ(bySubjectKey, ExpectedSubjectOrder(compared));
    size_t tables = 0;
    for (const auto& object : PlainQuery(db, "SELECT type, name, sql FROM sqlite_schema")) {
        EXPECT_EQ(object[2].find("COLLATE"), std::string::npos) << object[2];
        if (object[0] != "table") continue;
        ++tables;
        PlainQuery(db, "SELECT * FROM \"" + object[1] + "\"");
    }
    // messages, sqlite_sequence of AUTOINCREMENT, the order keys' message_keys, message_links
    // and message_keys_version, originals and message_fingerprints
    EXPECT_EQ(tables, 7u);
    EXPECT_EQ(PlainQuery(db, "PRAGMA integrity_check"),
              (std::vector<std::vector<std::string>>{{"ok"}}));
    sqlite3_close(db);
}

// A database in Unicode orders its subjects as one in code page 1250 orders the same subjects;
// a letter the code page lacks stands beside its base letter ("Ø" after "O"), a Greek one after
// every Latin one. The store tells its texts' encoding.
TEST(MessageStoreTest, AUnicodeDatabaseOrdersSubjectsAsTheCodePageDid) {
    TempDir dir;
    const std::string cp1250Path = dir / "cp1250.db";
    const std::string unicodePath = dir / "unicode.db";
    std::vector<std::string> subjects;
    for (const std::string& subject : TrickySubjects())
        if (subject.find('\0') == std::string::npos) subjects.push_back(subject);
    subjects.push_back("Oresund");
    MakeStore(cp1250Path, Subjects(subjects), kFirstFormatKeepingMailWhole);
    MessageStore::Create(unicodePath, kFirstFormatInUnicode);
    {
        MessageStore store = MessageStore::Open(unicodePath);
        EXPECT_EQ(store.Texts(), TextEncoding::Utf8);
        MessageWriter writer(store);
        for (const std::string& subject : subjects)
            writer.Insert(cp1250::ToUtf8(subject), "autor", "datum", "x");
        writer.Insert("Ωmega", "autor", "datum", "x");
        writer.Insert("Øresund", "autor", "datum", "x");
    }
    MessageStore old = MessageStore::Open(cp1250Path);
    EXPECT_EQ(old.Texts(), TextEncoding::Cp1250);
    std::vector<int32_t> expected = old.ListIds(SortOrder::BySubject);
    const auto oresund = static_cast<int32_t>(subjects.size());
    expected.insert(std::find(expected.begin(), expected.end(), oresund) + 1, oresund + 2);
    expected.push_back(oresund + 1);
    EXPECT_EQ(MessageStore::Open(unicodePath).ListIds(SortOrder::BySubject), expected);
}

// Databases made before the sort keys keep their form: they open, list and take new messages
// through the collation as before, and are never turned into the new form. The subject order of
// such a database and that of one of format 2 holding the same rows are one and the same, the
// order people expect (format 3 compares subjects without their tags and prefixes).
TEST(MessageStoreTest, DatabasesMadeBeforeKeepTheirFormAndTheSameOrder) {
    TempDir dir;
    const std::string before = dir / "before.db";
    const std::string now = dir / "now.db";
    std::vector<std::string> subjects = TrickySubjects();
    MakeFormatOneStore(before, Subjects(subjects));
    testing::MakeFormatTwoStore(now, Subjects(subjects));
    // The messages table and its indexes; the order keys' tables beside them are added to files
    // of any form.
    const auto schemaOf = [](MessageStore& store) {
        std::string schema;
        Statement s(store.Db(),
                    "SELECT sql FROM sqlite_schema WHERE tbl_name = 'messages' ORDER BY name");
        while (s.Step()) schema += s.ColumnBytes(0) + ";";
        return schema + std::to_string(store.Db().QueryInt("PRAGMA user_version"));
    };
    std::string oldSchema;
    {
        MessageStore old = MessageStore::Open(before);
        oldSchema = schemaOf(old);
        EXPECT_FALSE(old.HasSubjectKeys());
        EXPECT_NE(oldSchema.find("COLLATE TOLVARO_SUBJECT"), std::string::npos);
    }

    // New messages go into both, among the old ones in the order.
    const std::vector<std::string> later = TrickySubjects();
    for (const std::string& path : {before, now}) {
        MessageStore store = MessageStore::Open(path);
        MessageWriter writer(store);
        for (const std::string& subject : later) writer.Insert(subject, "pozdeji", "datum", "x");
    }
    subjects.insert(subjects.end(), later.begin(), later.end());
    for (const std::string& path : {before, now}) {
        MessageStore store = MessageStore::Open(path);
        EXPECT_EQ(store.ListIds(SortOrder::BySubject), ExpectedSubjectOrder(subjects)) << path;
        EXPECT_EQ(store.CheckIntegrity(), "ok") << path;
    }
    MessageStore old = MessageStore::Open(before);
    EXPECT_EQ(schemaOf(old), oldSchema);
    // and the pages it was made with, whatever size a new file gets.
    EXPECT_EQ(old.Db().QueryInt("PRAGMA page_size"), 16384);
}

// The import's page cache: the setting when it holds a number within its bounds, else a share of
// the memory within the default's bounds; the writer's connection has it while the writer lives.
TEST(MessageStoreWriterTest, TheImportCacheFollowsItsSettingWithinBounds) {
    const char* kName = "TOLVARO_IMPORT_CACHE_MB";
    ::unsetenv(kName);
    const int64_t byDefault = ImportCacheKilobytes();
    EXPECT_GE(byDefault, 32 * 1024);
    EXPECT_LE(byDefault, 512 * 1024);
    const std::vector<std::pair<const char*, int64_t>> cases = {
        {"64", 64 * 1024},   {"8", 8 * 1024}, {"4096", 4096 * 1024}, {"7", byDefault},
        {"4097", byDefault}, {"", byDefault}, {"12x", byDefault},    {"-64", byDefault}};
    for (const auto& [value, kilobytes] : cases) {
        ::setenv(kName, value, 1);
        EXPECT_EQ(ImportCacheKilobytes(), kilobytes) << value;
    }

    ::setenv(kName, "40", 1);
    TempDir dir;
    MessageStore::Create(dir / "cache.db");
    MessageStore store = MessageStore::Open(dir / "cache.db");
    EXPECT_EQ(store.Db().QueryInt("PRAGMA cache_size"), -32 * 1024);
    {
        MessageWriter writer(store);
        EXPECT_EQ(store.Db().QueryInt("PRAGMA cache_size"), -40 * 1024);
    }
    EXPECT_EQ(store.Db().QueryInt("PRAGMA cache_size"), -32 * 1024);
    ::unsetenv(kName);
}

TEST(MessageStoreWriterTest, DuplicateMeansTheSameBytesOfSubjectAuthorAndDate) {
    TempDir dir;
    const std::string subject = Czech("Čaj o páté");
    const std::string author = Czech("Jan Novák <jan@novak.cz>");
    const std::string date = "Mon, 1 Jan 2001 10:00:00 +0100";
    MessageStore::Create(dir / "dup.db");
    MessageStore store = MessageStore::Open(dir / "dup.db");
    MessageWriter writer(store);
    writer.Insert(subject, author, date, "first body\r\n");
    // A message with all fields empty counts like any other, so a second such message is a
    // duplicate too.
    writer.Insert("", "", "", "");

    struct Case {
        std::string subject, author, date;
        bool duplicate;
    };
    // All three fields must match within one row. A different case or one trailing blank makes
    // another message, and so does the first row's subject and author with the empty date of the
    // second row.
    const std::vector<Case> cases = {
        {subject, author, date, true},
        {Czech("čaj o páté"), author, date, false},
        {subject, Czech("jan novák <jan@novak.cz>"), date, false},
        {subject, author, date + " ", false},
        {subject, author, "", false},
        {"", "", "", true},
    };
    for (const Case& c : cases) {
        // The two rows are not committed yet at this point, so the check has to see the writer's
        // own pending rows.
        EXPECT_EQ(writer.IsDuplicate(c.subject, c.author, c.date), c.duplicate)
            << c.subject << " | " << c.author << " | " << c.date;
    }
    writer.Commit();
    EXPECT_TRUE(writer.IsDuplicate(subject, author, date));
    // The writer stays usable after Commit. This row differs from the first only by the blank at
    // the end of its date, and becomes ID 3.
    writer.Insert(subject, author, date + " ", "third\r\n");
    writer.Commit();
    EXPECT_EQ(store.ListIds(SortOrder::ById), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(store.GetLastMessage().text, subject + " [" + author + "]");
}

TEST(MessageStoreWriterTest, OthersSeeRowsOnceCommitted) {
    TempDir dir;
    const std::string path = dir / "commit.db";
    MessageStore::Create(path);
    MessageStore store = MessageStore::Open(path);
    // A second connection to the same file stands for another program, as the first one would see
    // its own uncommitted rows.
    MessageStore other = MessageStore::Open(path);
    {
        MessageWriter writer(store);
        writer.Insert("a", "x", "d", "m");
        writer.Insert("b", "x", "d", "m");
        EXPECT_EQ(other.CountRecords(), 0);
        writer.Commit();
        EXPECT_EQ(other.CountRecords(), 2);
        // This row is left without a Commit so that the end of the block has to store it.
        writer.Insert("c", "x", "d", "m");
    }
    EXPECT_EQ(other.CountRecords(), 3);
}

TEST(MessageStoreWriterTest, KilledImportKeepsExactlyTheCommittedRows) {
    TempDir dir;
    const std::string path = dir / "killed.db";
    MessageStore::Create(path);
    constexpr int kCommitted = 150;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            MessageStore store = MessageStore::Open(path);
            // A tiny page cache makes the open transaction spill, so the kill leaves a log with
            // committed and uncommitted pages behind, the hard case.
            store.Db().Execute("PRAGMA cache_size = 5");
            MessageWriter writer(store);
            const std::string body(1500, 'x');
            for (int i = 0; i < kCommitted + 400; ++i) {
                writer.Insert(Numbered("subject ", i), "autor", "datum", body);
                if (i + 1 == kCommitted) writer.Commit();
            }
            ::kill(::getpid(), SIGKILL);
        } catch (...) {
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the child did not run through";
    // The writer had put the file into write-ahead-log mode, and the kill left the log.
    ASSERT_TRUE(std::filesystem::exists(path + "-wal"));

    MessageStore store = MessageStore::Open(path);
    EXPECT_EQ(store.CountRecords(), kCommitted);
    EXPECT_EQ(store.GetLastMessage().id, kCommitted);
    EXPECT_EQ(store.CheckIntegrity(), "ok");
    EXPECT_EQ(store.ListIds(SortOrder::BySubject).size(), static_cast<size_t>(kCommitted));
}

// A writer whose transaction has spilled into the file (which takes the file's exclusive lock in
// the rollback-journal mode) keeps no reader waiting: the reader sees what was committed. Once
// the last connection closes, the file is one file again.
TEST(MessageStoreWriterTest, ReadersReadTheCommittedStateWhileAWriterWrites) {
    TempDir dir;
    const std::string path = dir / "busy.db";
    MessageStore::Create(path);
    constexpr int kCommitted = 20;
    {
        MessageStore writing = MessageStore::Open(path);
        writing.Db().Execute("PRAGMA cache_size = 5");
        MessageWriter writer(writing);
        const std::string body(1500, 'x');
        for (int i = 0; i < kCommitted + 400; ++i) {
            writer.Insert(Numbered("subject ", i), "autor", "datum", body);
            if (i + 1 == kCommitted) writer.Commit();
        }
        ASSERT_TRUE(std::filesystem::exists(path + "-wal"));

        // Without waiting: a lock held by the writer would fail the read at once.
        auto reading = Connection::Open(path, SQLITE_OPEN_READONLY);
        sqlite3_busy_timeout(reading.Handle(), 0);
        EXPECT_EQ(reading.QueryInt("SELECT count(*) FROM messages"), kCommitted);
        MessageStore viewer = MessageStore::Open(path);
        EXPECT_EQ(viewer.CountRecords(), kCommitted);
        EXPECT_EQ(viewer.ListIds(SortOrder::BySubject).size(), static_cast<size_t>(kCommitted));
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    auto plain = Connection::Open(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(plain.QueryInt("SELECT count(*) FROM messages"), kCommitted + 400);
    Statement mode(plain, "PRAGMA journal_mode");
    ASSERT_TRUE(mode.Step());
    EXPECT_EQ(mode.ColumnView(0), "delete");
}

// Another writer holds the file: the writer waits for as long as it is asked to, and gives up
// with the engine's failure when told to.
TEST(MessageStoreWriterTest, AWriterWaitsForAnotherOneAsLongAsItIsAsked) {
    TempDir dir;
    const std::string path = dir / "two.db";
    MessageStore::Create(path);
    auto other = Connection::Open(path, SQLITE_OPEN_READWRITE);
    MessageStore store = MessageStore::Open(path);
    {
        other.Execute("BEGIN IMMEDIATE");
        MessageWriter writer(store);
        std::vector<int> attempts;
        writer.WaitForOtherWriters([&](int attempt) {
            attempts.push_back(attempt);
            // The other writer ends at the third look.
            if (attempt == 2) other.Execute("ROLLBACK");
            return true;
        });
        writer.Insert("a", "autor", "datum", "text");
        writer.Commit();
        EXPECT_EQ(attempts, (std::vector<int>{0, 1, 2}));
    }
    EXPECT_EQ(store.CountRecords(), 1);

    other.Execute("BEGIN IMMEDIATE");
    MessageWriter writer(store);
    writer.WaitForOtherWriters([](int attempt) { return attempt < 1; });
    EXPECT_THROW(writer.Insert("b", "autor", "datum", "text"), EngineError);
    other.Execute("ROLLBACK");
}

// Whatever the order of the IDs asked for (the field reader steps along the table for IDs a
// little ahead and seeks for any other), each read gives exactly the stored fields of that ID.
TEST(MessageFieldReaderTest, ReadsTheFieldsOfAnyIdInAnyOrder) {
    TempDir dir;
    const std::string path = dir / "fields.db";
    std::vector<Row> rows;
    for (int i = 1; i <= 12; ++i) {
        rows.push_back({Numbered(Czech("Předmět "), i), Numbered("autor ", i),
                        Numbered("datum ", i), Numbered(Czech("Žluťoučký kůň\r\n"), i)});
    }
    // Row 3 has no mail, so a reader that kept the mail of row 2 in its buffer would be caught.
    rows[2].mail.clear();
    MakeStore(path, rows);
    // Rows 4, 5 and 9 gone, as from a file edited by another program.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_create_collation(
        db, "TOLVARO_SUBJECT", SQLITE_UTF8, nullptr,
        [](void*, int sizeA, const void* a, int sizeB, const void* b) {
            return cp1250::CompareForSorting(
                std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
                std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
        });
    EXPECT_EQ(
        sqlite3_exec(db, "DELETE FROM messages WHERE ID IN (4, 5, 9)", nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);

    MessageStore store = MessageStore::Open(path);
    MessageFieldReader reader(store);
    // The order mixes steps to the next ID, a repeat (3, 3), a step over the gap (3 to 6), missing
    // IDs (4, 9, 5), jumps back (13 to 8), an ID past the end (13), and values no row has: 0, a
    // negative one and the largest int32_t.
    const std::vector<int32_t> order = {1,  2, 3,  3, 6, 4,  7,          12, 13, 8,
                                        10, 9, 11, 1, 0, -5, 2147483647, 6,  5,  12};
    for (const int32_t id : order) {
        // Fetch looks each ID up on its own and serves as the reference. For a missing ID it
        // returns the empty record, so the reader's fields must be empty as well and not those of
        // the message read before.
        const MessageRecord stored = store.Fetch(id);
        EXPECT_EQ(reader.Read(id), stored.id != 0) << id;
        EXPECT_EQ(reader.Subject(), stored.subject) << id;
        EXPECT_EQ(reader.Author(), stored.author) << id;
        EXPECT_EQ(reader.Date(), stored.date) << id;
        EXPECT_EQ(reader.Mail(), stored.mail) << id;
    }
}

TEST(MessageFieldReaderTest, HoldsAReadTransactionOnlyWhenNoneIsOpen) {
    TempDir dir;
    const std::string path = dir / "reading.db";
    MakeStore(path, {{"a"}});
    MessageStore store = MessageStore::Open(path);
    const auto inTransaction = [&store] {
        // SQLite leaves autocommit mode while a transaction is open, so 0 means that one is.
        return sqlite3_get_autocommit(store.Db().Handle()) == 0;
    };
    {
        // The reader opens the transaction when it is constructed, before the first Read, and ends
        // it when destroyed.
        MessageFieldReader reader(store);
        EXPECT_TRUE(inTransaction());
        EXPECT_TRUE(reader.Read(1));
    }
    EXPECT_FALSE(inTransaction());

    // Inside the import's open transaction the reader sees the rows not yet committed and
    // leaves the transaction to its owner.
    MessageWriter writer(store);
    writer.Insert("b", "x", "d", "pending\r\n");
    {
        MessageFieldReader reader(store);
        EXPECT_TRUE(reader.Read(2));
        EXPECT_EQ(reader.Mail(), "pending\r\n");
    }
    // The inner reader is gone, yet the writer's transaction must still be open; had the reader
    // ended it, the pending row would no longer be the writer's to commit.
    EXPECT_TRUE(inTransaction());
    writer.Commit();
    EXPECT_FALSE(inTransaction());
    // A fresh connection counts the rows, which shows that the second one reached the file and not
    // just this store's view.
    EXPECT_EQ(MessageStore::Open(path).CountRecords(), 2);
}

}  // namespace
}  // namespace tolvaro::store
