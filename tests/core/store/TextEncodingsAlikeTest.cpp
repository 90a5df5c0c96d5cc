// A database of UTF-8 texts orders, threads, counts and jumps to a typed subject as a database
// of code page 1250 does when both hold the same messages; and what only UTF-8 can hold is
// ordered and grouped by the Unicode folds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/stats/ArchiveStats.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/Cp1250.h"

namespace tolvaro::store {
namespace {

using testing::TempDir;
using testing::TrickySubjects;

struct Message {
    std::string subject, author, date;  // code page 1250
    MessageLinks links;
};

std::vector<std::string> InCodePage(std::initializer_list<const char*> utf8) {
    std::vector<std::string> texts;
    for (const char* text : utf8) texts.push_back(cp1250::FromUtf8(text));
    return texts;
}

std::string MessageIdOf(size_t n) {
    std::string id = testing::Numbered("m", static_cast<int64_t>(n));
    id += "@x";
    return id;
}

// Subjects that order and join in many ways, authors in several spellings of one name and of
// names close to each other, dates in the forms whose month and zone names carry diacritics;
// every third message answers an earlier one, when links are wanted.
std::vector<Message> Messages(bool withLinks) {
    std::vector<std::string> subjects = TrickySubjects();
    for (const std::string& subject : InCodePage({"Re: Čaj", "[list] RE: čaj", "Fwd: Dům",
                                                  "Re: Re: ŘEKA", "Odp: žába", "  Žába  a  čaj ",
                                                  "zaba\xc2\xa0"
                                                  "a caj",
                                                  "Łódź", "None"}))
        subjects.push_back(subject);
    const std::vector<std::string> authors =
        InCodePage({"Jan Novák <jan@x.cz>", "jan  NOVÁK <JAN@x.cz>", " Jan Novák   <jan@x.cz>",
                    "Žofie", "zofie", "ŽOFIE", "Řehoř", "Rehor", "Łukasz", "ß", "ss", "Ähm", "eva",
                    "Eva", "", "\t", "Čeněk <c@x.cz>", "None"});
    const std::vector<std::string> dates =
        InCodePage({"Mon, 10 Mar 2025 09:00:00 +0100", "2. ledna 2006 15:04", "2. ÚNORA 2006",
                    "9. září 2006 (SELČ)", "Út, 4 čvc 2006 10:00:00 CEST", "nevím kdy",
                    "3. března 2006", "15.1.2003", "2006-01-02", "7. ČERVENCE 2006", "None",
                    "2. ledna 2006 15:04", "Čt, 12 říj 2006 8:00 SEČ"});
    std::vector<Message> messages;
    for (size_t i = 0; i < subjects.size(); ++i) {
        Message& m = messages.emplace_back();
        m.subject = subjects[i];
        m.author = authors[i % authors.size()];
        m.date = dates[(i * 7) % dates.size()];
        if (withLinks) {
            m.links.messageId = MessageIdOf(i);
            if (i % 3 == 2) m.links.inReplyTo = MessageIdOf(i / 2);
        }
    }
    return messages;
}

// The same messages in a database of each encoding.
class TextEncodingsAlikeTest : public ::testing::Test {
  protected:
    // keysByImport: the import writes the keys; otherwise the first order computes them.
    void Make(bool withLinks, bool keysByImport) {
        const std::vector<Message> messages = Messages(withLinks);
        for (const int32_t format : {kFirstFormatKeepingMailWhole, kFirstFormatInUnicode}) {
            const std::string path = dir_ / (format == kFirstFormatInUnicode ? "f4.db" : "f3.db");
            MessageStore::Create(path, format);
            MessageStore store = MessageStore::Open(path);
            {
                MessageWriter writer(store, keysByImport);
                for (const Message& m : messages) {
                    writer.Insert(Stored(m.subject, format), Stored(m.author, format),
                                  Stored(m.date, format), "text\r\n", m.links);
                }
            }
            (format == kFirstFormatInUnicode ? utf8_ : cp1250_).emplace(std::move(store));
        }
        ASSERT_EQ(utf8_->Texts(), TextEncoding::Utf8);
        ASSERT_EQ(cp1250_->Texts(), TextEncoding::Cp1250);
    }

    static std::string Stored(const std::string& cp1250, int32_t format) {
        return format == kFirstFormatInUnicode ? cp1250::ToUtf8(cp1250) : cp1250;
    }

    // The figures of the code page 1250 database with its texts in UTF-8.
    static stats::CollectedStats InUtf8(stats::CollectedStats collected) {
        for (stats::AuthorCount& author : collected.stats.authors)
            author.author = cp1250::ToUtf8(author.author);
        for (stats::MessageThread& thread : collected.threads)
            thread.subject = cp1250::ToUtf8(thread.subject);
        return collected;
    }

    static void ExpectAlike(const stats::CollectedStats& utf8,
                            const stats::CollectedStats& cp1250) {
        const stats::CollectedStats converted = InUtf8(cp1250);
        EXPECT_EQ(utf8.stats, converted.stats);
        EXPECT_EQ(utf8.threads, converted.threads);
        EXPECT_EQ(utf8.places, converted.places);
        EXPECT_EQ(utf8.grouping, converted.grouping);
    }

    TempDir dir_;
    std::optional<MessageStore> cp1250_, utf8_;
};

TEST_F(TextEncodingsAlikeTest, OrdersThreadsAndFigures) {
    for (const bool withLinks : {false, true}) {
        for (const bool keysByImport : {true, false}) {
            SCOPED_TRACE(std::string(withLinks ? "links" : "no links") +
                         (keysByImport ? ", keys by the import" : ", keys computed later"));
            Make(withLinks, keysByImport);
            for (const SortOrder order : {SortOrder::ById, SortOrder::BySubject, SortOrder::ByDate,
                                          SortOrder::ByAuthor, SortOrder::ByThreads}) {
                EXPECT_EQ(utf8_->ListIds(order), cp1250_->ListIds(order))
                    << static_cast<int>(order);
            }
            const conversation::ThreadOrder& utf8Threads = utf8_->Threads();
            const conversation::ThreadOrder& cp1250Threads = cp1250_->Threads();
            EXPECT_TRUE(std::ranges::equal(utf8Threads.Depths(), cp1250Threads.Depths()));
            EXPECT_EQ(utf8Threads.ThreadCount(), cp1250Threads.ThreadCount());

            const std::vector<int32_t> ids = cp1250_->ListIds(SortOrder::ById);
            ExpectAlike(stats::CollectStatsOfAll(*utf8_), stats::CollectStatsOfAll(*cp1250_));
            ExpectAlike(stats::CollectStatsByReading(*utf8_, ids),
                        stats::CollectStatsByReading(*cp1250_, ids));
            // The keys give the figures of the reading in UTF-8 too.
            const stats::CollectedStats keyed = stats::CollectStatsFromKeys(*utf8_, ids);
            const stats::CollectedStats read = stats::CollectStatsByReading(*utf8_, ids);
            EXPECT_EQ(keyed.stats, read.stats);
            EXPECT_EQ(keyed.places, read.places);
            if (!withLinks) {
                EXPECT_EQ(keyed.threads, read.threads);
            }
            cp1250_.reset();
            utf8_.reset();
            std::filesystem::remove_all(dir_ / "f3.db");
            std::filesystem::remove_all(dir_ / "f4.db");
        }
    }
}

// Every start of every subject, in either case, typed into either database, jumps to the same
// message, in the subject order (a binary search) and in the ID order (a walk).
TEST_F(TextEncodingsAlikeTest, TypedSubjectsJumpAlike) {
    Make(false, true);
    std::vector<std::string> typed = {"", "zz", "\xFF\xFF", "\x01", "~", "\x80"};
    for (const Message& m : Messages(false)) {
        for (size_t size = 0; size <= m.subject.size(); ++size) {
            typed.push_back(m.subject.substr(0, size));
            typed.push_back(cp1250::Upper(typed.back()));
            typed.push_back(cp1250::Lower(typed.back()));
        }
    }
    MessageCursor inCp1250, inUtf8;
    for (const SortOrder order : {SortOrder::BySubject, SortOrder::ById}) {
        inCp1250.Open(*cp1250_, order);
        inUtf8.Open(*utf8_, order);
        for (const std::string& text : typed) {
            EXPECT_EQ(inUtf8.FindNearest(cp1250::ToUtf8(text)), inCp1250.FindNearest(text)) << text;
            EXPECT_EQ(inUtf8.CurrentId(), inCp1250.CurrentId()) << text;
        }
    }
}

// Texts only UTF-8 holds.
class Utf8DatabaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MessageStore::Create(path_, kFirstFormatInUnicode);
        store_.emplace(MessageStore::Open(path_));
        MessageWriter writer(*store_);
        for (const auto& [subject, author, date] : kMessages)
            writer.Insert(subject, author, date, "text\r\n");
    }

    static constexpr struct {
        const char* subject;
        const char* author;
        const char* date;
    } kMessages[] = {
        {"Привет мир", "Jørgen Ωmega <j@x.no>", "2. ledna 2006"},        // 1
        {"日本語のテスト", "jorgen alfa", "3. února 2006"},              // 2
        {"Re: ПРИВЕТ  МИР", "JØRGEN ωMEGA <J@x.no>", "4. března 2006"},  // 3
        {"Zebra", "Jorgen Zeta", "Пн, 5 Mar 2006 10:00 +0300"},          // 4
        {"[list] Re: 日本語のテスト", "Åsa", "6 Mar 2006"},              // 5
        {"Čaj", "Ωmega", "7 Mar 2006"},                                  // 6
        {"privet", "Ásgeir", "8 Mar 2006"},                              // 7
    };

    TempDir dir_;
    std::string path_ = dir_ / "u.db";
    std::optional<MessageStore> store_;
};

TEST_F(Utf8DatabaseTest, OrdersByTheUnicodeFolds) {
    // Latin letters without their diacritics first, by their base letters; other scripts after
    // them in the order of their code points; blanks are not collapsed ("ПРИВЕТ  МИР" first),
    // equal subjects by their IDs.
    EXPECT_EQ(store_->ListIds(SortOrder::BySubject), (std::vector<int32_t>{6, 7, 4, 3, 1, 2, 5}));
    // "Åsa" and "Ásgeir" beside "A"; the two spellings of one Jørgen after the other Jorgens
    // ("Ω" after "Z"), the capital "Ø" first among them; "Ωmega" last.
    EXPECT_EQ(store_->ListIds(SortOrder::ByAuthor), (std::vector<int32_t>{5, 7, 2, 4, 3, 1, 6}));
    EXPECT_EQ(store_->ListIds(SortOrder::ByDate), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(Utf8DatabaseTest, RepliesJoinTheirThreadsAndAuthorsTheirSpellings) {
    const conversation::ThreadOrder& order = store_->Threads();
    EXPECT_EQ(order.ThreadOfRow(*order.RowOf(1)), order.ThreadOfRow(*order.RowOf(3)));
    EXPECT_EQ(order.ThreadOfRow(*order.RowOf(2)), order.ThreadOfRow(*order.RowOf(5)));
    EXPECT_NE(order.ThreadOfRow(*order.RowOf(1)), order.ThreadOfRow(*order.RowOf(7)));

    for (const bool fromKeys : {true, false}) {
        SCOPED_TRACE(fromKeys ? "from the keys" : "by reading");
        const std::vector<int32_t> ids = store_->ListIds(SortOrder::ById);
        const stats::CollectedStats collected = fromKeys
                                                    ? stats::CollectStatsFromKeys(*store_, ids)
                                                    : stats::CollectStatsByReading(*store_, ids);
        ASSERT_EQ(collected.grouping, stats::ThreadGrouping::BySubject);
        ASSERT_GE(collected.threads.size(), 2u);
        EXPECT_EQ(collected.threads[0], (stats::MessageThread{"Привет мир", {1, 3}, 1}));
        EXPECT_EQ(collected.threads[1], (stats::MessageThread{"日本語のテスト", {2, 5}, 2}));
        ASSERT_EQ(collected.stats.authors.size(), 6u);
        EXPECT_EQ(collected.stats.authors[0].author, "Jørgen Ωmega <j@x.no>");
        EXPECT_EQ(collected.stats.authors[0].messages, 2);
        // Equal counts by the subject order's order of people.
        std::vector<std::string> others;
        for (size_t i = 1; i < collected.stats.authors.size(); ++i)
            others.push_back(collected.stats.authors[i].author);
        EXPECT_EQ(others, (std::vector<std::string>{"Åsa", "Ásgeir", "jorgen alfa", "Jorgen Zeta",
                                                    "Ωmega"}));
    }
    EXPECT_EQ(stats::AuthorKeyOf(" jørgen\t ωmega ", TextEncoding::Utf8), "JØRGEN ΩMEGA");
}

TEST_F(Utf8DatabaseTest, TypedSubjectsJumpAsTheSubjectOrderCompares) {
    const struct {
        const char* typed;
        int32_t inSubjectOrder;  // 0: none, the cursor at the end
        int32_t inIdOrder;
    } cases[] = {
        {"caj", 6, 1},
        {"PRIV", 7, 1},
        {"прив", 3, 1},
        {"ПРИВЕТ М", 1, 1},
        {"привет н", 2, 2},
        {"日本", 2, 2},
        {"日本語のテスト!", 0, 0},
        {"z", 4, 1},
        {"Ω", 3, 1},
    };
    MessageCursor cursor;
    for (const SortOrder order : {SortOrder::BySubject, SortOrder::ById}) {
        cursor.Open(*store_, order);
        for (const auto& c : cases) {
            const int32_t expected = order == SortOrder::BySubject ? c.inSubjectOrder : c.inIdOrder;
            EXPECT_EQ(cursor.FindNearest(c.typed), expected != 0) << c.typed;
            if (expected != 0) {
                EXPECT_EQ(cursor.CurrentId(), expected) << c.typed;
            }
        }
    }
}

}  // namespace
}  // namespace tolvaro::store
