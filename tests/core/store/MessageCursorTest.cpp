/*
 * Drives a MessageCursor over small databases and checks where it stands after each call. The
 * fixture's Make writes a list of subjects into a new database and opens it; a test then opens the
 * cursor in a sort order, moves, filters or searches, and reads back the position, the two end
 * flags and the current record. IDs follow the order of insertion from 1, which is what the
 * expected numbers rest on. A filter belongs to the cursor and outlasts a new Open, so it may be
 * set before or after opening. One test runs two cursors side by side over databases of two
 * formats.
 */
#include "core/store/MessageCursor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/store/StoreFormat.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::store {
namespace {

using testing::MakeFormatOneStore;
using testing::MakeStore;
using testing::Numbered;
using testing::Subjects;
using testing::TempDir;
using testing::TrickySubjects;

// A database and a cursor over it.
class MessageCursorTest : public ::testing::Test {
  protected:
    // The subjects in the encoding of a new database.
    void Make(const std::vector<std::string>& subjectsUtf8) {
        std::vector<std::string> subjects;
        for (const std::string& s : subjectsUtf8) subjects.push_back(Stored(s));
        MakeStore(dir_ / "t.db", Subjects(subjects));
        // The store can be opened only once MakeStore has written the file, hence the optional.
        store_.emplace(MessageStore::Open(dir_ / "t.db"));
    }
    // Search keys have to pass through here too when they hold letters beyond ASCII, or their
    // bytes would not match those in the database.
    static std::string Stored(std::string_view utf8) {
        return text::FromUtf8(utf8, EncodingOfFormat(kCreatedFormat));
    }
    // Reads the list row by row through RecordCount and RowAt, so that both are checked against
    // the expected IDs. The cursor has a ListedIds of its own, which this does not use.
    std::vector<int32_t> ListedIds() {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < cursor_.RecordCount(); ++i) ids.push_back(cursor_.RowAt(i).id);
        return ids;
    }

    // Members are destroyed in reverse order: the cursor goes before the store it was opened on,
    // and the store before the directory holding its file.
    TempDir dir_;
    std::optional<MessageStore> store_;
    MessageCursor cursor_;
};

TEST_F(MessageCursorTest, MovesAndSetsAtStartAndAtEnd) {
    enum Op { kOpen, kFirst, kLast, kNext, kPrevious, kMoveTo1, kMoveTo99 };
    // What is expected after the operation. The steps of a case share one cursor, so each starts
    // from the state the previous one left.
    struct Step {
        Op op;
        int32_t position;
        // Flags of their own, not derived from the position. Next from row 1 to row 2 of three
        // leaves atEnd false, and one more Next stays on row 2 and sets it; Last sets it at once.
        // Previous and First mirror this at the start. With no rows both are true and the position
        // is -1.
        bool atStart, atEnd;
    };
    struct Case {
        int rows;
        std::vector<Step> steps;
    };
    // MoveTo keeps within the list: 99 in three rows lands on row 2 with neither flag set, and in
    // an empty list the position stays -1. After Next has run against the end, Previous goes
    // straight from row 2 to row 1; the flag does not cost a step.
    const std::vector<Case> cases = {
        {0,
         {{kOpen, -1, true, true},
          {kFirst, -1, true, true},
          {kNext, -1, true, true},
          {kPrevious, -1, true, true},
          {kLast, -1, true, true},
          {kMoveTo1, -1, true, true}}},
        {1,
         {{kOpen, 0, true, false},
          {kNext, 0, false, true},
          {kNext, 0, false, true},
          {kPrevious, 0, true, false},
          {kPrevious, 0, true, false},
          {kLast, 0, false, true},
          {kFirst, 0, true, false},
          {kMoveTo99, 0, false, false}}},
        {3,
         {{kOpen, 0, true, false},
          {kPrevious, 0, true, false},
          {kNext, 1, false, false},
          {kNext, 2, false, false},
          {kNext, 2, false, true},
          {kNext, 2, false, true},
          {kPrevious, 1, false, false},
          {kLast, 2, false, true},
          {kPrevious, 1, false, false},
          {kPrevious, 0, false, false},
          {kPrevious, 0, true, false},
          {kMoveTo1, 1, false, false},
          {kMoveTo99, 2, false, false},
          {kFirst, 0, true, false}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::vector<std::string> subjects;
        for (int i = 0; i < c.rows; ++i) subjects.push_back(Numbered("s", i));
        MakeStore(dir / "nav.db", Subjects(subjects));
        MessageStore store = MessageStore::Open(dir / "nav.db");
        MessageCursor cursor;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            switch (step.op) {
                case kOpen:
                    cursor.Open(store, SortOrder::ById);
                    break;
                case kFirst:
                    cursor.First();
                    break;
                case kLast:
                    cursor.Last();
                    break;
                case kNext:
                    cursor.Next();
                    break;
                case kPrevious:
                    cursor.Previous();
                    break;
                case kMoveTo1:
                    cursor.MoveTo(1);
                    break;
                case kMoveTo99:
                    cursor.MoveTo(99);
                    break;
            }
            const std::string where = std::to_string(c.rows) + " rows, step " + std::to_string(i);
            EXPECT_EQ(cursor.Position(), step.position) << where;
            EXPECT_EQ(cursor.AtStart(), step.atStart) << where;
            EXPECT_EQ(cursor.AtEnd(), step.atEnd) << where;
            // In ID order the row at position p has ID p + 1. This holds for the empty list as
            // well: position -1 gives ID 0, the ID of an empty record.
            EXPECT_EQ(cursor.CurrentId(), step.position + 1) << where;
            EXPECT_EQ(cursor.Current().id, step.position + 1) << where;
        }
    }
}

TEST_F(MessageCursorTest, CurrentRowCarriesTheMessage) {
    TempDir dir;
    // The rows are given as subject, author, date, mail, while the records below list ID, date,
    // author, subject, mail.
    MakeStore(dir / "m.db", {{"a", "x", "d", "one\r\n"}, {"b", "y", "e", "two\r\n"}});
    MessageStore store = MessageStore::Open(dir / "m.db");
    MessageCursor cursor;
    cursor.Open(store, SortOrder::ById);
    cursor.Next();
    EXPECT_EQ(cursor.Current(), (MessageRecord{2, "e", "y", "b", "two\r\n"}));
    // RowAt leaves the mail empty even though the message has one; Current brings it along.
    EXPECT_EQ(cursor.RowAt(0), (MessageRecord{1, "d", "x", "a", ""}));
    // With two rows, position 2 is the first one past the end. RowAt throws there, unlike MoveTo,
    // which stays within the list.
    EXPECT_THROW(cursor.RowAt(2), std::out_of_range);
    // A closed cursor may still be asked: it answers with no rows and an empty record instead of
    // failing.
    cursor.Close();
    EXPECT_FALSE(cursor.IsOpen());
    EXPECT_EQ(cursor.RecordCount(), 0);
    EXPECT_EQ(cursor.Current(), MessageRecord{});
}

TEST_F(MessageCursorTest, FilterCountsExactlyAndSurvivesReSorting) {
    Make({"e", "d", "c", "b", "a", "f"});
    // No message has ID 42, so the count must be 3 and not the size of the set.
    const std::set<int32_t> found = {2, 5, 6, 42};
    cursor_.Open(*store_, SortOrder::ById);
    // Moves off the first row, so that the position 0 checked below shows that setting a filter
    // returns to the start.
    cursor_.Next();
    cursor_.SetFilter([&found](int32_t id) { return found.count(id) > 0; });
    EXPECT_TRUE(cursor_.Filtered());
    EXPECT_EQ(cursor_.Position(), 0);
    EXPECT_TRUE(cursor_.AtStart());
    EXPECT_EQ(cursor_.RecordCount(), 3);
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{2, 5, 6}));

    // Opens in another order without setting the filter again. By subject the rows are 5 a, 4 b, 3
    // c, 2 d, 1 e, 6 f, of which 5, 2 and 6 pass.
    cursor_.Open(*store_, SortOrder::BySubject);
    EXPECT_EQ(cursor_.RecordCount(), 3);
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{5, 2, 6}));

    // An empty function removes the filter, and the whole list returns in the order last opened.
    cursor_.SetFilter({});
    EXPECT_FALSE(cursor_.Filtered());
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{5, 4, 3, 2, 1, 6}));

    // A filter set on a closed cursor waits for the next Open.
    cursor_.Close();
    cursor_.SetFilter([](int32_t id) { return id > 4; });
    cursor_.Open(*store_, SortOrder::ById);
    EXPECT_EQ(ListedIds(), (std::vector<int32_t>{5, 6}));
}

TEST_F(MessageCursorTest, FindNearestById) {
    Make({"d", "c", "b", "a", "e", "f", "g"});
    const std::set<int32_t> found = {2, 4, 6};
    struct Case {
        SortOrder order;
        bool filtered;
        // Looks for the smallest listed ID not below the key, whatever the sort order. By subject
        // under the filter the list is 4, 2, 6, and key 1 must find 2, although 4 comes first in
        // the list and is not below 1 either. If no ID is large enough, the result is false and
        // the cursor stands on the last row.
        int32_t key;
        bool found;
        int32_t id;
    };
    // In subject order the rows are 4 a, 3 b, 2 c, 1 d, 5 e, 6 f, 7 g.
    const std::vector<Case> cases = {
        {SortOrder::ById, false, 5, true, 5},        {SortOrder::ById, false, 0, true, 1},
        {SortOrder::ById, false, 8, false, 7},       {SortOrder::ById, true, 3, true, 4},
        {SortOrder::ById, true, 7, false, 6},        {SortOrder::BySubject, false, 3, true, 3},
        {SortOrder::BySubject, false, 99, false, 7}, {SortOrder::BySubject, true, 5, true, 6},
        {SortOrder::BySubject, true, 1, true, 2},
    };
    for (const Case& c : cases) {
        // The lambda is wrapped explicitly because the two branches of the conditional need a
        // common type, and a capturing lambda has none with nullptr. Unfiltered cases pass an
        // empty function, since the filter of the case before would otherwise stay in force.
        cursor_.SetFilter(c.filtered ? std::function<bool(int32_t)>(
                                           [&found](int32_t id) { return found.count(id) > 0; })
                                     : nullptr);
        cursor_.Open(*store_, c.order);
        const std::string what = std::to_string(static_cast<int>(c.order)) + " " +
                                 std::to_string(c.filtered) + " " + std::to_string(c.key);
        EXPECT_EQ(cursor_.FindNearest(c.key), c.found) << what;
        EXPECT_EQ(cursor_.CurrentId(), c.id) << what;
        // A failed search counts as having run off the end, so AtEnd is set exactly when nothing
        // was found.
        EXPECT_EQ(cursor_.AtEnd(), !c.found) << what;
    }
}

TEST_F(MessageCursorTest, FindNearestBySubject) {
    // IDs 1 to 8; in subject order: 6 Ahoj, 3 Caj, 5 caj, 2 Čaj, 1 čaj, 7 cajovna, 4 Dům, 8 zebra.
    Make({"čaj", "Čaj", "Caj", "Dům", "caj", "Ahoj", "cajovna", "zebra"});
    // The row found is the first in the list whose subject is not smaller than the key: "b" passes
    // 6 Ahoj and stops at 3 Caj, and "caja" passes the four spellings of caj and stops at 7
    // cajovna. When each subject is smaller, as with "zz", the result is false and the cursor is
    // on the last row.
    struct Case {
        SortOrder order;
        std::string key;
        bool found;
        int32_t id;
    };
    const std::vector<Case> cases = {
        {SortOrder::BySubject, "", true, 6},
        {SortOrder::BySubject, "ahoj", true, 6},
        {SortOrder::BySubject, "b", true, 3},
        // Case and diacritics do not matter: every spelling finds the first of its kind.
        {SortOrder::BySubject, "čaj", true, 3},
        {SortOrder::BySubject, "CAJ", true, 3},
        {SortOrder::BySubject, "caja", true, 7},
        {SortOrder::BySubject, "dum", true, 4},
        {SortOrder::BySubject, "zebra", true, 8},
        {SortOrder::BySubject, "zz", false, 8},
        // In ID order: the first row of the list whose subject is not smaller.
        {SortOrder::ById, "D", true, 4},
        {SortOrder::ById, "a", true, 1},
        {SortOrder::ById, "zebra", true, 8},
        {SortOrder::ById, "zz", false, 8},
    };
    for (const Case& c : cases) {
        cursor_.Open(*store_, c.order);
        EXPECT_EQ(cursor_.FindNearest(Stored(c.key)), c.found) << c.key;
        EXPECT_EQ(cursor_.CurrentId(), c.id) << c.key;
    }
}

TEST_F(MessageCursorTest, FindNearestBySubjectOverManyRows) {
    // Enough rows for a real binary search; every subject is found as the first of its run.
    std::vector<std::string> subjects;
    // 37 and 500 share no factor, so each of the 500 numbers occurs exactly twice, 500 insertions
    // apart and out of order: i = 0 and i = 500 both give 1000, i = 1 gives 1037. With four digits
    // throughout, the order of the texts is that of the numbers.
    for (int i = 0; i < 1000; ++i) subjects.push_back(Numbered("s", 1000 + (i * 37) % 500));
    Make(subjects);
    cursor_.Open(*store_, SortOrder::BySubject);
    for (int n = 1000; n < 1500; n += 7) {
        const std::string key = Numbered("s", n);
        ASSERT_TRUE(cursor_.FindNearest(key)) << key;
        EXPECT_EQ(cursor_.RowAt(cursor_.Position()).subject, key);
        // The row before must be smaller, which shows that the search stopped on the first of the
        // two equal subjects and not on the second.
        EXPECT_TRUE(cursor_.Position() == 0 || cursor_.RowAt(cursor_.Position() - 1).subject < key)
            << key;
    }
}

// Quick search and find-nearest behave alike in a database made before the sort keys and in a
// new one holding the same rows: the same rows listed, and the same row found for every key.
TEST_F(MessageCursorTest, FindNearestAlikeInDatabasesMadeBeforeAndNow) {
    const std::vector<std::string> subjects = TrickySubjects();
    MakeFormatOneStore(dir_ / "before.db", Subjects(subjects));
    testing::MakeFormatTwoStore(dir_ / "now.db", Subjects(subjects));
    MessageStore before = MessageStore::Open(dir_ / "before.db");
    MessageStore now = MessageStore::Open(dir_ / "now.db");
    // Keys at the edges: the empty one, some that sort late, and a control character.
    std::vector<std::string> keys = {"", "zz", "\xFF\xFF", "\x01"};
    for (const std::string& subject : subjects) {
        // Cuts each subject at every byte, from the empty key to the whole subject, to land
        // between neighbouring rows as typing in the quick search does. The lower-case key is made
        // from the upper-case one just added, not from the original piece.
        for (size_t size = 0; size <= subject.size(); ++size) {
            keys.push_back(subject.substr(0, size));
            keys.push_back(cp1250::Upper(keys.back()));
            keys.push_back(cp1250::Lower(keys.back()));
        }
    }
    MessageCursor other;
    for (const SortOrder order : {SortOrder::BySubject, SortOrder::ById}) {
        cursor_.Open(before, order);
        other.Open(now, order);
        // An assertion that ends the test: if the lists differed, comparing the rows found in them
        // would say nothing.
        ASSERT_EQ(std::vector<int32_t>(cursor_.ListedIds().begin(), cursor_.ListedIds().end()),
                  std::vector<int32_t>(other.ListedIds().begin(), other.ListedIds().end()));
        for (const std::string& key : keys) {
            EXPECT_EQ(cursor_.FindNearest(key), other.FindNearest(key)) << key;
            EXPECT_EQ(cursor_.CurrentId(), other.CurrentId()) << key;
        }
        // Runs from 0, below the first ID, to one past the last, so that the failing search is
        // compared too.
        for (int32_t id = 0; id <= static_cast<int32_t>(subjects.size()) + 1; ++id) {
            EXPECT_EQ(cursor_.FindNearest(id), other.FindNearest(id)) << id;
            EXPECT_EQ(cursor_.CurrentId(), other.CurrentId()) << id;
        }
    }
}

TEST_F(MessageCursorTest, RowChangesAreNotified) {
    Make({"a", "b", "c"});
    int calls = 0;
    cursor_.SetRowChanged([&calls] { ++calls; });
    struct Step {
        std::function<void()> action;
        // The running total since the start, not the calls made by this step; a repeated number
        // means that the step must not notify.
        int calls;
    };
    // Notified is a change of the current row, not each call: FindNearest(3) is silent because the
    // cursor already stands on ID 3, while FindNearest(1) moves and counts. SetFilter, Open and
    // Close do notify here, even when the filter lets each row through.
    const std::vector<Step> steps = {
        {[&] { cursor_.Open(*store_, SortOrder::ById); }, 1},
        {[&] { cursor_.Next(); }, 2},
        {[&] { cursor_.Last(); }, 3},
        {[&] { cursor_.Next(); }, 3},  // stays on the last row: AtEnd only
        {[&] { cursor_.Last(); }, 3},
        {[&] { cursor_.FindNearest(3); }, 3},
        {[&] { cursor_.FindNearest(1); }, 4},
        {[&] { cursor_.MoveTo(2); }, 5},
        {[&] { cursor_.SetFilter([](int32_t) { return true; }); }, 6},
        {[&] { cursor_.Open(*store_, SortOrder::BySubject); }, 7},
        {[&] { cursor_.Close(); }, 8},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        steps[i].action();
        EXPECT_EQ(calls, steps[i].calls) << "step " << i;
    }
}

TEST_F(MessageCursorTest, RowAtReadsThroughABoundedCache) {
    // More than three times what the cache holds, so rows have to be dropped and read again during
    // the passes below.
    const int32_t rows = MessageCursor::kCachedRows * 3 + 17;
    std::vector<std::string> subjects;
    for (int32_t i = 0; i < rows; ++i) subjects.push_back(Numbered("row ", i + 1));
    Make(subjects);
    cursor_.Open(*store_, SortOrder::ById);
    std::vector<int32_t> order;
    for (int32_t i = 0; i < rows; ++i) order.push_back(i);
    for (int32_t i = rows - 1; i >= 0; --i) order.push_back(i);
    // After a pass forwards and one backwards, a third one jumps through the list in strides
    // wrapped around at its end, so it does not simply follow the neighbouring rows.
    for (int32_t i = 0; i < rows; ++i) order.push_back((i * 7919) % rows);
    for (const int32_t position : order) {
        const MessageRecord row = cursor_.RowAt(position);
        // Checked for each read, because a cache that mixed up its slots would return a valid row
        // of another position.
        ASSERT_EQ(row.id, position + 1);
        ASSERT_EQ(row.subject, Numbered("row ", position + 1));
        ASSERT_TRUE(row.mail.empty());
    }
}

}  // namespace
}  // namespace tolvaro::store
