// The date, author and thread orders over a small database, and databases made before them
// (or filled by a version that knows nothing of them) gaining their keys once.
#include "core/store/OrderKeys.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/store/ListedOrder.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "core/store/StoreTestSupport.h"
#include "core/store/StoredThreadOrder.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::store {
namespace {

using testing::Czech;
using testing::FileSnapshot;
using testing::MakeFormatOneStore;
using testing::Numbered;
using testing::Row;
using testing::TempDir;

struct Message {
    Row row;
    MessageLinks links;
};

// A list's conversation, IDs 1 to 7 in this order:
//   1 "Čaj" by Jan, 10 Mar 08:00 UTC, <a@x>
//   2 its answer's answer, arriving first: 10:00 UTC, <c@x>, References <a@x> <b@x>
//   3 the answer to 1: 09:00 UTC, <b@x>, In-Reply-To <a@x>
//   4 "Auta" by Žofie, 9 Mar, no ids at all
//   5 an answer to 1 under another subject, date unreadable, In-Reply-To <a@x>
//   6 "auta" again, 11 Mar, no ids: joins 4's thread by its subject
//   7 an answer to a message not stored (<gone@x>), 12 Mar
std::vector<Message> Conversation() {
    return {
        {{Czech("Čaj"), Czech("Jan Novák <jan@x.cz>"), "Mon, 10 Mar 2025 09:00:00 +0100", "1"},
         {"a@x", "", ""}},
        {{Czech("Čaj"), "eva <eva@x.cz>", "Mon, 10 Mar 2025 11:00:00 +0100", "2"},
         {"c@x", "b@x", "a@x b@x"}},
        {{Czech("Čaj"), "Adam <adam@x.cz>", "Mon, 10 Mar 2025 04:00:00 -0500", "3"},
         {"b@x", "a@x", ""}},
        {{"Auta", Czech("Žofie <z@x.cz>"), "9.3.2025 8:00", "4"}, {}},
        {{Czech("Jiné téma"), Czech("  Čeněk   <c@x.cz>"), "nevím kdy", "5"}, {"e@x", "a@x", ""}},
        {{"auta", "Eva <eva@x.cz>", "Tue, 11 Mar 2025 08:00:00 GMT", "6"}, {}},
        {{"Kola", "Adam <adam@x.cz>", "Wed, 12 Mar 2025 08:00:00 GMT", "7"},
         {"g@x", "gone@x", "gone@x"}},
    };
}

// In a new database, its texts in the database's encoding.
void MakeConversation(const std::string& path, int32_t format = kCreatedFormat) {
    MessageStore::Create(path, format);
    MessageStore store = MessageStore::Open(path);
    MessageWriter writer(store);
    const auto stored = [&store](const std::string& cp1250) {
        return text::Converted(cp1250, TextEncoding::Cp1250, store.Texts());
    };
    for (const Message& m : Conversation()) {
        writer.Insert(stored(m.row.subject), stored(m.row.author), stored(m.row.date),
                      stored(m.row.mail), m.links);
    }
}

// Rows as a version without the order keys inserts them: into the messages table alone.
void InsertAsOlderVersion(const std::string& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL, SUBJECT_KEY)"
                                 " VALUES (?, ?, ?, ?, x'')",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    for (const Row& row : rows) {
        int column = 1;
        for (const std::string* field : {&row.subject, &row.author, &row.date, &row.mail})
            sqlite3_bind_text64(insert, column++, field->data(), field->size(), SQLITE_STATIC,
                                SQLITE_UTF8);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

std::vector<Row> RowsOf(const std::vector<Message>& messages) {
    std::vector<Row> rows;
    for (const Message& m : messages) rows.push_back(m.row);
    return rows;
}

// The rows of the cursor as "id/depth".
std::vector<std::string> Shape(MessageCursor& cursor) {
    std::vector<std::string> shape;
    for (int32_t i = 0; i < cursor.RecordCount(); ++i) {
        shape.push_back(std::to_string(cursor.ListedIds()[static_cast<size_t>(i)]) + "/" +
                        std::to_string(cursor.DepthAt(i)));
    }
    return shape;
}

const std::vector<int32_t> kByDate{4, 1, 3, 2, 6, 7, 5};
const std::vector<int32_t> kByAuthor{3, 7, 5, 6, 2, 1, 4};
const std::vector<std::string> kThreads{"4/0", "6/1", "1/0", "3/1", "2/2", "5/1", "7/0"};

TEST(OrderKeysTest, OrdersOfANewDatabase) {
    TempDir dir;
    MakeConversation(dir / "konf.db");
    MessageStore store = MessageStore::Open(dir / "konf.db");
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 0);
    EXPECT_EQ(store.ListIds(SortOrder::ByDate), kByDate);
    // Adam, Adam (by ID), Čeněk (blanks collapsed, Č beside C), Eva before eva, Jan, Žofie.
    EXPECT_EQ(store.ListIds(SortOrder::ByAuthor), kByAuthor);
    MessageCursor cursor;
    cursor.Open(store, SortOrder::ByThreads);
    EXPECT_EQ(Shape(cursor), kThreads);
    EXPECT_EQ(store.CheckIntegrity(), "ok");
}

// Authors stand under their display names, however their fields write them; one name's fields
// keep an order of their own (by the whole field), and the overview still tells them apart.
TEST(OrderKeysTest, AuthorsByTheirDisplayNames) {
    TempDir dir;
    const std::string path = dir / "konf.db";
    MessageStore::Create(path);
    {
        MessageStore store = MessageStore::Open(path);
        MessageWriter writer(store);
        for (const char* author :
             {"zeta@x.cz (Adam Alfa)", "Bohumil <a@x.cz>", "\"Cyril, Dan\" <z@x.cz>",
              "ripley at stats.ox.ac.uk (Prof Brian Ripley)", "andrea@x.cz", "Bohumil <b@x.cz>",
              "bohumil <A@X.CZ>"}) {
            writer.Insert("Dotaz", author, "Mon, 10 Mar 2025 09:00:00 +0100", "text");
        }
    }
    MessageStore store = MessageStore::Open(path);
    EXPECT_EQ(store.ListIds(SortOrder::ByAuthor), (std::vector<int32_t>{1, 5, 2, 6, 7, 3, 4}));
    std::vector<std::string> levels;
    store.VisitAllOrderKeys([&levels](const StoredOrderKeys& keys) {
        levels.emplace_back(UpperCaseLevelOf(keys.authorKey));
        return true;
    });
    ASSERT_EQ(levels.size(), 7u);
    EXPECT_EQ(levels[1], levels[6]);  // the same field but for its case
    EXPECT_NE(levels[1], levels[5]);  // the same name, another address
}

TEST(OrderKeysTest, KeysAndLinksAsStored) {
    TempDir dir;
    MakeConversation(dir / "konf.db");
    MessageStore store = MessageStore::Open(dir / "konf.db");
    Statement keys(store.Db(), "SELECT ID, SORT_TIME FROM message_keys ORDER BY ID");
    std::vector<std::string> times;
    while (keys.Step())
        times.push_back(keys.ColumnIsNull(1) ? "-" : std::to_string(keys.ColumnInt64(1)));
    EXPECT_EQ(times, (std::vector<std::string>{"1741593600", "1741600800", "1741597200",
                                               "1741507200", "-", "1741680000", "1741766400"}));
    Statement links(store.Db(), "SELECT ID, MESSAGE_ID, IN_REPLY_TO, REFS FROM message_links");
    std::vector<std::string> stored;
    while (links.Step()) {
        stored.push_back(std::to_string(links.ColumnInt(0)) + " " + links.ColumnBytes(1) + " " +
                         links.ColumnBytes(2) + " " + links.ColumnBytes(3));
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"1 a@x  ", "2 c@x b@x a@x b@x", "3 b@x a@x ",
                                                "5 e@x a@x ", "7 g@x gone@x gone@x"}));
    EXPECT_EQ(StoredLinksOf(store.Db(), 2), (MessageLinks{"c@x", "b@x", "a@x b@x"}));
    EXPECT_EQ(StoredLinksOf(store.Db(), 4), MessageLinks{});
}

TEST(OrderKeysTest, LinksOfHeaderFields) {
    EXPECT_EQ(LinksOfFields(" <a1@example.cz> (comment)", "Message from Jan <jan@x.cz> <p@x>",
                            "<r1@x>\r\n <r2@x> <r3@x>"),
              (MessageLinks{"a1@example.cz", "p@x", "r1@x r2@x r3@x"}));
    EXPECT_TRUE(LinksOfFields("", "", "").Empty());
    EXPECT_TRUE(LinksOfFields("nothing", "", "<>").Empty());
}

// Filtering (the found view, a selection) keeps the found messages in their threads at their
// depths; next and previous in a thread stay within it, in thread order and in any other.
TEST(OrderKeysTest, FoundViewAndNextInThread) {
    TempDir dir;
    MakeConversation(dir / "konf.db");
    MessageStore store = MessageStore::Open(dir / "konf.db");
    MessageCursor cursor;
    cursor.Open(store, SortOrder::ByThreads);
    cursor.SetFilter([](int32_t id) { return id != 3 && id != 4; });
    EXPECT_EQ(Shape(cursor), (std::vector<std::string>{"6/1", "1/0", "2/2", "5/1", "7/0"}));
    cursor.MoveTo(1);
    ASSERT_EQ(cursor.CurrentId(), 1);
    EXPECT_TRUE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 2);
    EXPECT_TRUE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 5);
    EXPECT_FALSE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 5);
    EXPECT_TRUE(cursor.PreviousInThread());
    EXPECT_TRUE(cursor.PreviousInThread());
    EXPECT_EQ(cursor.CurrentId(), 1);
    EXPECT_FALSE(cursor.PreviousInThread());

    // In date order: from 1 to the next of its thread listed (3 is filtered out), then 5.
    cursor.Open(store, SortOrder::ByDate);
    EXPECT_EQ(std::vector<int32_t>(cursor.ListedIds().begin(), cursor.ListedIds().end()),
              (std::vector<int32_t>{1, 2, 6, 7, 5}));
    EXPECT_EQ(cursor.DepthAt(0), 0);
    ASSERT_EQ(cursor.CurrentId(), 1);
    EXPECT_TRUE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 2);
    EXPECT_TRUE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 5);
    EXPECT_FALSE(cursor.NextInThread());
    cursor.MoveTo(2);
    ASSERT_EQ(cursor.CurrentId(), 6);
    EXPECT_FALSE(cursor.NextInThread());
    EXPECT_FALSE(cursor.PreviousInThread());  // 4 is filtered out
    EXPECT_EQ(cursor.CurrentId(), 6);
}

// A database made before the keys existed gets them the first time an order needs them, with
// progress, keeps them, and stays in its form: the messages table, its indexes and the format

// Every order either way round: descending turns the list round, except that the thread order
// puts the thread with the newest message first and keeps each thread's rows in tree order
// (7 of 12 Mar, then 4's thread whose 6 is of 11 Mar, then 1's, whose latest known is of 10 Mar).
TEST(OrderKeysTest, OrdersInBothDirections) {
    TempDir dir;
    MakeConversation(dir / "konf.db");
    MessageStore store = MessageStore::Open(dir / "konf.db");
    struct Case {
        SortOrder order;
        SortDirection direction;
        std::vector<int32_t> ids;
    };
    const Case cases[] = {
        {SortOrder::ById, SortDirection::Ascending, {1, 2, 3, 4, 5, 6, 7}},
        {SortOrder::ById, SortDirection::Descending, {7, 6, 5, 4, 3, 2, 1}},
        {SortOrder::BySubject, SortDirection::Ascending, {4, 6, 1, 2, 3, 5, 7}},
        {SortOrder::BySubject, SortDirection::Descending, {7, 5, 3, 2, 1, 6, 4}},
        {SortOrder::ByDate, SortDirection::Ascending, kByDate},
        {SortOrder::ByDate, SortDirection::Descending, {5, 7, 6, 2, 3, 1, 4}},
        {SortOrder::ByAuthor, SortDirection::Ascending, kByAuthor},
        {SortOrder::ByAuthor, SortDirection::Descending, {4, 1, 2, 6, 5, 7, 3}},
        {SortOrder::ByThreads, SortDirection::Ascending, {4, 6, 1, 3, 2, 5, 7}},
        {SortOrder::ByThreads, SortDirection::Descending, {7, 4, 6, 1, 3, 2, 5}},
    };
    MessageCursor cursor;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.order) * 2 + static_cast<int>(c.direction));
        EXPECT_EQ(ListIds(store, c.order, c.direction), c.ids);
        cursor.SetDirection(c.direction);
        cursor.Open(store, c.order);
        EXPECT_EQ(std::vector<int32_t>(cursor.ListedIds().begin(), cursor.ListedIds().end()),
                  c.ids);
        // The listing the session makes as it opens the file comes in the order's own direction.
        cursor.Open(store, c.order, store.ListIds(c.order));
        EXPECT_EQ(std::vector<int32_t>(cursor.ListedIds().begin(), cursor.ListedIds().end()),
                  c.ids);
    }
    cursor.Open(store, SortOrder::ByThreads);
    EXPECT_EQ(Shape(cursor),
              (std::vector<std::string>{"7/0", "4/0", "6/1", "1/0", "3/1", "2/2", "5/1"}));
    // Moving within a thread and the found view keep to the turned order.
    cursor.MoveTo(3);
    EXPECT_TRUE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 3);
    cursor.SetFilter([](int32_t id) { return id != 4; });
    EXPECT_EQ(Shape(cursor), (std::vector<std::string>{"7/0", "6/1", "1/0", "3/1", "2/2", "5/1"}));
}

// Folded threads list their first row alone; the current message stays, or goes to its
// thread's first row when folded away; the folds outlast the found view and a new listing.
TEST(OrderKeysTest, FoldedThreads) {
    TempDir dir;
    MakeConversation(dir / "konf.db");
    MessageStore store = MessageStore::Open(dir / "konf.db");
    MessageCursor cursor;
    const auto listed = [&cursor] {
        return std::vector<int32_t>(cursor.ListedIds().begin(), cursor.ListedIds().end());
    };
    cursor.Open(store, SortOrder::ById);
    EXPECT_FALSE(cursor.CollapseThread());
    EXPECT_FALSE(cursor.StartsThreadAt(0));

    cursor.Open(store, SortOrder::ByThreads);
    EXPECT_TRUE(cursor.StartsThreadAt(0));
    EXPECT_FALSE(cursor.CollapsedAt(0));
    EXPECT_FALSE(cursor.StartsThreadAt(6));  // 7 stands alone
    // The parent of each answer: 6 of 4, 3 of 1, 2 of 3, 5 of 1.
    const int32_t parents[] = {-1, 0, -1, 2, 3, 2, -1};
    for (int32_t position = 0; position < 7; ++position)
        EXPECT_EQ(cursor.ParentAt(position), parents[position]) << position;

    int notified = 0;
    cursor.SetRowChanged([&notified] { ++notified; });
    cursor.MoveTo(4);
    ASSERT_EQ(cursor.CurrentId(), 2);
    EXPECT_TRUE(cursor.CollapseThread());
    EXPECT_EQ(listed(), (std::vector<int32_t>{4, 6, 1, 7}));
    EXPECT_EQ(cursor.CurrentId(), 1);
    EXPECT_EQ(cursor.Position(), 2);
    EXPECT_EQ(notified, 2);
    EXPECT_TRUE(cursor.CollapsedAt(2));
    EXPECT_EQ(cursor.ThreadSizeAt(2), 4);
    EXPECT_FALSE(cursor.CollapseThread());
    EXPECT_FALSE(cursor.NextInThread());
    EXPECT_EQ(Shape(cursor), (std::vector<std::string>{"4/0", "6/1", "1/0", "7/0"}));

    cursor.Next();
    EXPECT_EQ(cursor.CurrentId(), 7);
    EXPECT_TRUE(cursor.SetAllThreadsCollapsed(true));
    EXPECT_EQ(listed(), (std::vector<int32_t>{4, 1, 7}));
    EXPECT_EQ(cursor.CurrentId(), 7);
    EXPECT_EQ(cursor.Position(), 2);
    cursor.MoveTo(0);
    EXPECT_TRUE(cursor.ExpandThread());
    EXPECT_EQ(listed(), (std::vector<int32_t>{4, 6, 1, 7}));
    EXPECT_TRUE(cursor.NextInThread());
    EXPECT_EQ(cursor.CurrentId(), 6);

    // A new listing and the found view keep the folds; a thread whose first row the filter
    // leaves out is another one.
    cursor.Open(store, SortOrder::ByThreads);
    EXPECT_EQ(listed(), (std::vector<int32_t>{4, 6, 1, 7}));
    cursor.SetFilter([](int32_t id) { return id != 4 && id != 3; });
    EXPECT_EQ(listed(), (std::vector<int32_t>{6, 1, 7}));
    EXPECT_EQ(cursor.ParentAt(0), -1);
    EXPECT_TRUE(cursor.SetAllThreadsCollapsed(false));
    EXPECT_EQ(listed(), (std::vector<int32_t>{6, 1, 2, 5, 7}));
    // 2 answers 3, which is not listed.
    EXPECT_EQ(cursor.ParentAt(2), -1);
    EXPECT_EQ(cursor.ParentAt(3), 1);

    // Newest first folds alike.
    cursor.SetFilter({});
    cursor.SetDirection(SortDirection::Descending);
    cursor.Open(store, SortOrder::ByThreads);
    cursor.MoveTo(2);
    EXPECT_TRUE(cursor.CollapseThread());
    EXPECT_EQ(listed(), (std::vector<int32_t>{7, 4, 1, 3, 2, 5}));
    EXPECT_EQ(cursor.CurrentId(), 4);

    // A move to a message folded away opens its thread first.
    EXPECT_FALSE(cursor.RevealMessage(2));
    EXPECT_FALSE(cursor.RevealMessage(99));
    EXPECT_TRUE(cursor.RevealMessage(6));
    EXPECT_EQ(listed(), (std::vector<int32_t>{7, 4, 6, 1, 3, 2, 5}));
    EXPECT_TRUE(cursor.SetAllThreadsCollapsed(true));
    EXPECT_FALSE(cursor.RevealNearest(8));
    EXPECT_TRUE(cursor.RevealNearest(5));
    EXPECT_EQ(listed(), (std::vector<int32_t>{7, 4, 1, 3, 2, 5}));
    EXPECT_TRUE(cursor.FindNearest(5));
    EXPECT_EQ(cursor.CurrentId(), 5);

    cursor.Close();
    EXPECT_FALSE(cursor.AnyThreadCollapsed());
}

// Find-nearest lands on the row the ascending order finds, also on a turned list: by ID the
// smallest ID at least the one asked for, by subject the first subject of those at least the
// letters typed.
TEST(OrderKeysTest, FindNearestOnADescendingList) {
    TempDir dir;
    MakeConversation(dir / "konf.db");
    MessageStore store = MessageStore::Open(dir / "konf.db");
    MessageCursor cursor;
    cursor.SetDirection(SortDirection::Descending);
    cursor.Open(store, SortOrder::ById);
    EXPECT_TRUE(cursor.FindNearest(3));
    EXPECT_EQ(cursor.CurrentId(), 3);
    EXPECT_TRUE(cursor.FindNearest(0));
    EXPECT_EQ(cursor.CurrentId(), 1);
    EXPECT_FALSE(cursor.FindNearest(8));
    EXPECT_TRUE(cursor.AtEnd());
    cursor.Open(store, SortOrder::BySubject);
    EXPECT_TRUE(cursor.FindNearest(std::string_view("c")));
    EXPECT_EQ(cursor.CurrentId(), 1);
    EXPECT_TRUE(cursor.FindNearest(std::string_view("k")));
    EXPECT_EQ(cursor.CurrentId(), 7);
    EXPECT_TRUE(cursor.FindNearest(std::string_view("")));
    EXPECT_EQ(cursor.CurrentId(), 4);
    EXPECT_FALSE(cursor.FindNearest(std::string_view("z")));
    EXPECT_TRUE(cursor.AtEnd());
}

// number are as they were, and the file needs nothing of the program to be read.
TEST(OrderKeysTest, DatabaseMadeBeforeGainsItsKeysOnceAndKeepsThem) {
    TempDir dir;
    const std::string path = dir / "old.db";
    MakeFormatOneStore(path, RowsOf(Conversation()));
    const auto hasAuthorIndex = [](MessageStore& store) {
        return store.Db().QueryInt("SELECT count(*) FROM sqlite_schema WHERE name = 'IAuthor'") ==
               1;
    };
    {
        // Stopped before the first message: nothing computed, and the author index the
        // computation leaves out until its end is there all the same.
        MessageStore store = MessageStore::Open(path);
        EXPECT_EQ(store.PrepareOrderKeys([](const OrderKeyProgress&) { return true; }),
                  OrderKeyResult::Stopped);
        EXPECT_TRUE(hasAuthorIndex(store));
    }
    {
        MessageStore store = MessageStore::Open(path);
        EXPECT_EQ(store.MessagesWithoutOrderKeys(), 7);
        std::vector<int64_t> seen;
        EXPECT_EQ(store.PrepareOrderKeys([&](const OrderKeyProgress& progress) {
            EXPECT_EQ(progress.total, 7);
            seen.push_back(progress.messages);
            return false;
        }),
                  OrderKeyResult::Complete);
        EXPECT_EQ(seen, (std::vector<int64_t>{0, 7}));
        EXPECT_TRUE(hasAuthorIndex(store));
        EXPECT_EQ(store.ListIds(SortOrder::ByDate), kByDate);
        EXPECT_EQ(store.ListIds(SortOrder::ByAuthor), kByAuthor);
    }
    MessageStore store = MessageStore::Open(path);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 0);
    int calls = 0;
    store.PrepareOrderKeys([&](const OrderKeyProgress& progress) {
        EXPECT_EQ(progress.total, 0);
        ++calls;
        return false;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(store.HasSubjectKeys());
    EXPECT_EQ(store.Db().QueryInt("PRAGMA user_version"), 1);
    // No ids in a database made before: the threads come from subjects and dates.
    MessageCursor cursor;
    cursor.Open(store, SortOrder::ByThreads);
    EXPECT_EQ(Shape(cursor),
              (std::vector<std::string>{"4/0", "6/1", "1/0", "3/1", "2/1", "7/0", "5/0"}));
    EXPECT_EQ(store.CheckIntegrity(), "ok");

    sqlite3* plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(plain, "SELECT count(*), min(SORT_TIME) FROM message_keys", nullptr,
                           nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(plain);
    sqlite3_close(plain);
}

// A stop keeps the batches computed; the next computation does only the rest. Messages a version
// without the keys adds later, to a file that has them, get theirs the same way.
TEST(OrderKeysTest, StopKeepsWhatWasComputedAndOlderVersionsRowsAreCaughtUp) {
    TempDir dir;
    const std::string path = dir / "konf.db";
    MakeConversation(path);
    std::vector<Row> older;
    for (int64_t i = 0; i < kOrderKeyBatch + 3; ++i)
        older.push_back({Numbered("s", i), "autor", "1.1.2000", "x"});
    InsertAsOlderVersion(path, older);

    MessageStore store = MessageStore::Open(path);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), kOrderKeyBatch + 3);
    EXPECT_EQ(store.PrepareOrderKeys([](const OrderKeyProgress& p) { return p.messages > 0; }),
              OrderKeyResult::Stopped);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 3);
    EXPECT_EQ(store.PrepareOrderKeys({}), OrderKeyResult::Complete);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 0);

    // Added by an older version once more, then listed: caught up by the order itself.
    InsertAsOlderVersion(path, {{"pozdni", "autor", "1.1.1999", "x"}});
    const std::vector<int32_t> byDate = store.ListIds(SortOrder::ByDate);
    ASSERT_EQ(byDate.size(), 7 + older.size() + 1);
    EXPECT_EQ(byDate.front(), static_cast<int32_t>(7 + older.size() + 1));
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 0);
    // Thread order sees the new message too: it is computed again when messages were added.
    MessageCursor cursor;
    cursor.Open(store, SortOrder::ByThreads);
    EXPECT_EQ(cursor.RecordCount(), static_cast<int32_t>(byDate.size()));
}

// The thread order is kept in the file once computed and read back by the next session while
// no message was added; a stored order that does not fit the messages is computed afresh.
TEST(OrderKeysTest, ThreadOrderKeptUntilMessagesAreAdded) {
    TempDir dir;
    const std::string path = dir / "konf.db";
    MakeConversation(path);
    {
        MessageStore store = MessageStore::Open(path);
        EXPECT_FALSE(store.ThreadsAtHand());
        EXPECT_EQ(store.Threads().RowCount(), 7u);
        EXPECT_TRUE(store.ThreadsAtHand());
        EXPECT_EQ(store.Db().QueryInt("SELECT count(*) FROM thread_rows"), 7);
        EXPECT_TRUE(MessageStore::Open(path).ThreadsAtHand());  // stored, for another session
    }
    const auto shapeIn = [&](const char* change) {
        MessageStore store = MessageStore::Open(path);
        if (*change) store.Db().Execute(change);
        MessageStore reopened = MessageStore::Open(path);
        MessageCursor cursor;
        cursor.Open(reopened, SortOrder::ByThreads);
        return Shape(cursor);
    };
    // Read back, not computed: a depth changed in the file shows.
    EXPECT_EQ(shapeIn("UPDATE thread_rows SET DEPTH = 1 WHERE ID = 2"),
              (std::vector<std::string>{"4/0", "6/1", "1/0", "3/1", "2/1", "5/1", "7/0"}));
    // Orders that do not fit the messages are computed afresh (and stored again).
    for (const char* damage : {
             "UPDATE thread_rows SET DEPTH = 3 WHERE ID = 2",   // two levels deeper at once
             "UPDATE thread_rows SET DEPTH = -1 WHERE ID = 5",  // negative
             "UPDATE thread_rows SET ID = 99 WHERE ID = 5",     // no such message
             "UPDATE thread_rows SET ID = 1 WHERE ID = 5",      // a message twice
             "DELETE FROM thread_rows WHERE ID = 7",            // a message missing
             "UPDATE thread_rows SET THREAD = 5 WHERE ID = 7",  // threads out of turn
             "UPDATE thread_stamp SET VERSION = 0",             // another threading
             "DELETE FROM thread_stamp",                        // no stamp
         }) {
        EXPECT_EQ(shapeIn(damage), kThreads) << damage;
    }
    // A message added: the order is computed again with it.
    {
        MessageStore store = MessageStore::Open(path);
        store.Db().Execute("UPDATE thread_rows SET DEPTH = 1 WHERE ID = 2");
        MessageWriter writer(store);
        writer.Insert("Auta", "Jan", "Wed, 12 Mar 2025 09:00:00 GMT", "8");
    }
    EXPECT_FALSE(MessageStore::Open(path).ThreadsAtHand());
    std::vector<std::string> withNew = kThreads;
    withNew.insert(withNew.begin() + 2, "8/1");
    EXPECT_EQ(shapeIn(""), withNew);
}

// Keys computed by other rules (another version's date parser, say) are computed again, with the
// thread order made from them: by the orders, by an import, and in temporary tables for a file
// that may not be written. A file whose keys carry no version has them from the first rules,
// which are not today's.
TEST(OrderKeysTest, KeysOfAnotherVersionAreComputedAgain) {
    TempDir dir;
    const std::string path = dir / "konf.db";
    MakeConversation(path, kFirstFormatKeepingMailWhole);
    const auto makeStale = [&] {
        MessageStore store = MessageStore::Open(path);
        store.Threads();
        store.Db().Execute(
            "UPDATE message_keys SET SORT_TIME = 0, THREAD_KEY = x'';"
            "CREATE TABLE IF NOT EXISTS message_keys_version (VERSION INTEGER NOT NULL);"
            "DELETE FROM message_keys_version; INSERT INTO message_keys_version VALUES (0)");
    };
    const auto threadShape = [](MessageStore& store) {
        MessageCursor cursor;
        cursor.Open(store, SortOrder::ByThreads);
        return Shape(cursor);
    };
    {
        MessageStore store = MessageStore::Open(path);
        store.Db().Execute("DROP TABLE message_keys_version");
        EXPECT_EQ(store.MessagesWithoutOrderKeys(), 7);
    }
    MessageStore::Open(path).Db().Execute("DELETE FROM message_keys");
    MessageStore::Open(path).PrepareOrderKeys({});

    makeStale();
    {
        MessageStore store = MessageStore::Open(path);
        MessageStore reading = store.ReopenForReading();
        EXPECT_EQ(reading.MessagesWithoutOrderKeys(), 7);
        EXPECT_FALSE(reading.ThreadsAtHand());
        EXPECT_EQ(reading.ListIds(SortOrder::ByDate), kByDate);
        EXPECT_EQ(threadShape(reading), kThreads);
    }
    {
        MessageStore store = MessageStore::Open(path);
        EXPECT_EQ(store.MessagesWithoutOrderKeys(), 7);
        EXPECT_FALSE(store.ThreadsAtHand());
        EXPECT_EQ(store.ListIds(SortOrder::ByDate), kByDate);
        EXPECT_EQ(threadShape(store), kThreads);
        EXPECT_EQ(store.Db().QueryInt("SELECT VERSION FROM message_keys_version"), 3);
    }
    makeStale();
    {
        MessageStore store = MessageStore::Open(path);
        MessageWriter writer(store);
        writer.Insert("Kola", "Adam <adam@x.cz>", "Thu, 13 Mar 2025 08:00:00 GMT", "8");
    }
    MessageStore store = MessageStore::Open(path);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 7);
    std::vector<int32_t> byDate = kByDate;
    byDate.insert(byDate.end() - 1, 8);
    EXPECT_EQ(store.ListIds(SortOrder::ByDate), byDate);
}

// A file whose texts were turned from code page 1250 into UTF-8 with its keys kept has them
// computed again from the UTF-8 texts, with the thread order; so has a UTF-8 file whose keys
// carry no version. The orders are those of the code page's keys.
TEST(OrderKeysTest, KeysOfTextsBeforeTheirConversionAreComputedAgain) {
    TempDir dir;
    const std::string path = dir / "konf.db";
    MakeConversation(path, kFirstFormatKeepingMailWhole);
    const auto keysOf = [](MessageStore& store) {
        std::vector<std::string> keys;
        store.VisitAllOrderKeys([&keys](const StoredOrderKeys& k) {
            keys.emplace_back(k.authorKey);
            keys.emplace_back(k.threadKey);
            return true;
        });
        return keys;
    };
    const auto converted = [&] {
        MessageStore store = MessageStore::Open(path);
        store.Threads();
        std::vector<MessageRecord> rows;
        for (const int32_t id : store.ListIds(SortOrder::ById)) rows.push_back(store.Fetch(id));
        Statement update(store.Db(),
                         "UPDATE messages SET SUBJECT = ?, AUTOR = ?, DATUM = ? WHERE ID = ?");
        for (const MessageRecord& row : rows) {
            // Bound without a copy: the texts must outlive the step.
            const std::string subject = cp1250::ToUtf8(row.subject);
            const std::string author = cp1250::ToUtf8(row.author);
            const std::string date = cp1250::ToUtf8(row.date);
            ResetOnExit reset(update);
            update.BindText(1, subject);
            update.BindText(2, author);
            update.BindText(3, date);
            update.BindInt(4, row.id);
            update.Step();
        }
        store.Db().Execute(
            ("PRAGMA user_version = " + std::to_string(kFirstFormatInUnicode)).c_str());
    };
    converted();
    MakeConversation(dir / "new.db", kFirstFormatInUnicode);
    MessageStore made = MessageStore::Open(dir / "new.db");
    {
        MessageStore store = MessageStore::Open(path);
        ASSERT_EQ(store.Texts(), TextEncoding::Utf8);
        EXPECT_EQ(store.MessagesWithoutOrderKeys(), 7);
        EXPECT_FALSE(store.ThreadsAtHand());
        EXPECT_EQ(store.ListIds(SortOrder::ByAuthor), kByAuthor);
        MessageCursor cursor;
        cursor.Open(store, SortOrder::ByThreads);
        EXPECT_EQ(Shape(cursor), kThreads);
        EXPECT_EQ(keysOf(store), keysOf(made));
        store.Db().Execute("DROP TABLE message_keys_version");
        EXPECT_EQ(store.MessagesWithoutOrderKeys(), 7);
    }
    MessageStore store = MessageStore::Open(path);
    EXPECT_EQ(store.ListIds(SortOrder::ByDate), kByDate);
    EXPECT_EQ(store.MessagesWithoutOrderKeys(), 0);
    EXPECT_EQ(keysOf(store), keysOf(made));
}

// Which thread each message is in, read back from the stored order without building it: as the
// order has it, and nothing from a stored order that does not fit the messages.
TEST(OrderKeysTest, ThreadMembershipReadBackFromTheStoredOrder) {
    TempDir dir;
    const std::string path = dir / "konf.db";
    MakeConversation(path);
    MessageStore store = MessageStore::Open(path);
    const conversation::ThreadMembership computed =
        conversation::ThreadMembership::Of(store.Threads());
    // Threads 4+6, 1+3+2+5, 7: numbered in the order's turn, each led by its first row.
    ASSERT_EQ(computed.ThreadCount(), 3u);
    EXPECT_EQ(computed.FirstIdOf(0), 4);
    EXPECT_EQ(computed.FirstIdOf(1), 1);
    EXPECT_EQ(computed.FirstIdOf(2), 7);
    const auto threadsOf = [](const conversation::ThreadMembership& membership) {
        std::vector<int32_t> threads;
        for (const int32_t id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 99})
            threads.push_back(membership.ThreadOf(id));
        return threads;
    };
    EXPECT_EQ(threadsOf(computed), (std::vector<int32_t>{-1, 1, 1, 1, 0, 1, 0, 2, -1, -1}));

    const ThreadStamp stamp = CurrentThreadStamp(store.Db());
    const auto stored = ReadStoredThreadMembership(store.Db(), stamp);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(threadsOf(*stored), threadsOf(computed));
    EXPECT_EQ(stored->FirstIdOf(1), 1);
    EXPECT_EQ(threadsOf(MessageStore::Open(path).ThreadMembership()), threadsOf(computed));

    for (const char* damage : {
             "UPDATE thread_rows SET ID = 99 WHERE ID = 5",     // no such message
             "UPDATE thread_rows SET ID = 1 WHERE ID = 5",      // a message twice
             "DELETE FROM thread_rows WHERE ID = 7",            // a message missing
             "UPDATE thread_rows SET THREAD = 5 WHERE ID = 7",  // threads out of turn
             "UPDATE thread_rows SET DEPTH = 1 WHERE ID = 4",   // a thread begun deeper
             "UPDATE thread_stamp SET VERSION = 0",             // another threading
         }) {
        TempDir copyDir;
        const std::string copy = copyDir / "kopie.db";
        std::filesystem::copy_file(path, copy);
        MessageStore damaged = MessageStore::Open(copy);
        damaged.Db().Execute(damage);
        EXPECT_FALSE(ReadStoredThreadMembership(damaged.Db(), stamp).has_value()) << damage;
        // Computed afresh instead.
        EXPECT_EQ(threadsOf(MessageStore::Open(copy).ThreadMembership()), threadsOf(computed))
            << damage;
    }
}

// A file that may not be written still gets its orders, from keys kept in temporary tables of
// the connection; the file is not touched. (A connection that only reads stands for a file the
// process may not write, which the tests, run as any user, cannot rely on making.)
TEST(OrderKeysTest, ReadOnlyFileGetsItsOrdersWithoutBeingWritten) {
    TempDir dir;
    const std::string path = dir / "old.db";
    MakeFormatOneStore(path, RowsOf(Conversation()));
    const FileSnapshot before = FileSnapshot::Of(path);
    {
        MessageStore writable = MessageStore::Open(path);
        MessageStore store = writable.ReopenForReading();
        EXPECT_EQ(store.PrepareOrderKeys({}), OrderKeyResult::Complete);
        EXPECT_EQ(store.MessagesWithoutOrderKeys(), 0);
        EXPECT_EQ(store.ListIds(SortOrder::ByDate), kByDate);
        EXPECT_EQ(store.ListIds(SortOrder::ByAuthor), kByAuthor);
        EXPECT_EQ(store.Threads().RowCount(), 7u);
    }
    EXPECT_EQ(FileSnapshot::Of(path), before);
}

}  // namespace
}  // namespace tolvaro::store
