#include "core/search/IndexPrefilter.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/search/MessageJudge.h"
#include "core/search/SearchRun.h"
#include "core/store/StoreTestSupport.h"
#include "core/store/SubstringIndex.h"

namespace tolvaro::search {
namespace {

using store::SortOrder;
using store::testing::Czech;
using store::testing::MakeStore;
using store::testing::Row;
using store::testing::TempDir;

using Ids = std::vector<int32_t>;
using Kind = IndexNarrowing::Kind;

// Keywords have to be replaced before parsing, or AND, OR and NOT would stay part of the words.
// The error flag is dropped, as the tests here look at the tokens alone.
TokenList Tokens(const std::string& utf8) {
    std::string expression = Czech(utf8);
    ReplaceKeywords(expression);
    TokenList tokens;
    bool syntaxError = false;
    ParseExpression(expression, tokens, syntaxError);
    return tokens;
}

// Whatever two bytes a comparison of the search takes for equal, the index folds alike: the
// index then holds every trigram of every text a word is found in.
TEST(IndexPrefilterTest, TheIndexFoldsCoarserThanEveryComparison) {
    for (const bool caseSensitive : {false, true}) {
        for (const bool ignoreDiacritics : {false, true}) {
            const WordMatcher::ByteMap table = ComparisonTable(caseSensitive, ignoreDiacritics);
            for (int a = 0; a < 256; ++a) {
                for (int b = 0; b < 256; ++b) {
                    // The reverse is not required: bytes that the index merges but the search
                    // tells apart just add candidates for the search to reject.
                    if (table[a] != table[b]) continue;
                    EXPECT_EQ(store::IndexFoldByte(static_cast<unsigned char>(a)),
                              store::IndexFoldByte(static_cast<unsigned char>(b)))
                        << a << " " << b << " " << caseSensitive << ignoreDiacritics;
                }
            }
        }
    }
}

TEST(IndexPrefilterTest, NarrowsWhatTheExpressionRequires) {
    // A word needs three bytes to hold a trigram, so "ko" cannot narrow anything. For "&" one
    // usable side is enough, as each match must contain it. For "|" both sides must be usable,
    // since a message may match through "ko" alone. A negation matches messages without the word,
    // and the index cannot list those.
    const struct {
        const char* expression;
        Kind kind;
    } cases[] = {
        {"kočka", Kind::Query},
        {"ko", Kind::Everything},
        {"kočka & ko", Kind::Query},
        {"kočka | ko", Kind::Everything},
        {"kočka OR pes", Kind::Query},
        {"NOT kočka", Kind::Everything},
        {"pes AND NOT kočka", Kind::Query},
        {"!(kočka | pes)", Kind::Everything},
        {"", Kind::Nothing},
        {"   ", Kind::Nothing},
        {"& kočka", Kind::Nothing},   // a missing operand is false
        {"| kočka", Kind::Query},     // and leaves the other alone
        {"kočka pes ", Kind::Query},  // one word with a space
    };
    for (const auto& c : cases) {
        SearchRequest request;
        request.Expression = Czech(c.expression);
        EXPECT_EQ(NarrowingOf(Tokens(c.expression), request).kind, c.kind) << c.expression;
    }
}

TEST(IndexPrefilterTest, TheExtendedModeNarrowsByTheSubjectCondition) {
    SearchRequest request;
    request.Extended = true;
    // In this mode an empty expression sets no condition, whereas in the simple mode it matches
    // nothing.
    EXPECT_EQ(NarrowingOf({}, request).kind, Kind::Everything);
    request.SubjectText = "Auto";
    EXPECT_EQ(NarrowingOf({}, request).kind, Kind::Query);
    // A negated condition holds for messages that lack the text, so the index cannot help.
    request.SubjectMode = ConditionMode::Not;
    EXPECT_EQ(NarrowingOf({}, request).kind, Kind::Everything);
    request.SubjectMode = ConditionMode::And;
    // Two bytes are too short for a trigram.
    request.SubjectText = "Au";
    EXPECT_EQ(NarrowingOf({}, request).kind, Kind::Everything);
    // The token list is empty here as well; the text in the request is what tells a blank
    // expression, which matches nothing, from an empty one.
    request.Expression = "   ";
    EXPECT_EQ(NarrowingOf({}, request).kind, Kind::Nothing);
}

// A corpus where most words are rare: message n holds "common", "word<n % 7>" and "rare<n>".
std::vector<Row> RareWordRows(int count) {
    // With 700 rows each "word<k>" occurs in exactly 100 messages, "common" in all of them and
    // each full "rare<n>" text at least once.
    std::vector<Row> rows;
    for (int n = 1; n <= count; ++n) {
        rows.push_back(
            {"s" + std::to_string(n), "a", "d",
             "common word" + std::to_string(n % 7) + " rare" + std::to_string(n) + "\r\n"});
    }
    return rows;
}

class IndexPrefilterStoreTest : public ::testing::Test {
  protected:
    // Has to run first in each test: Positions() uses the store and the ids the cursor lists.
    void Open(bool withIndex) {
        MakeStore(dir_ / "konf.db", RareWordRows(700));
        store_.emplace(store::MessageStore::Open(dir_ / "konf.db"));
        if (withIndex) store::BuildSubstringIndex(*store_, {});
        cursor_.Open(*store_, SortOrder::ById);
    }
    // No value means that every message must be read; an empty list means that none can match. The
    // expression goes into the request unconverted, so it should be plain ASCII, which is the same
    // in both encodings.
    std::optional<std::vector<uint32_t>> Positions(const std::string& expression, IndexUse use) {
        SearchRequest request;
        request.Expression = expression;
        return CandidatePositions(Tokens(expression), request, *store_, cursor_.ListedIds(), use);
    }

    TempDir dir_;
    std::optional<store::MessageStore> store_;
    store::MessageCursor cursor_;
};

TEST_F(IndexPrefilterStoreTest, FallsBackToEveryMessageWhenTheIndexCannotHelp) {
    Open(true);
    EXPECT_EQ(Positions("rare15", IndexUse::WhenSelective),
              (std::vector<uint32_t>{14, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158}));
    EXPECT_EQ(Positions("rare15 & rare150", IndexUse::WhenSelective), (std::vector<uint32_t>{149}));
    EXPECT_EQ(Positions("absent", IndexUse::WhenSelective), std::vector<uint32_t>());
    EXPECT_EQ(Positions("", IndexUse::WhenSelective), std::vector<uint32_t>());
    // Short words, negations, words in more than a fifth of the messages.
    for (const char* expression :
         {"ra", "NOT rare15", "rare15 | ra", "common", "word", "rare15 | word1 | word2"}) {
        EXPECT_EQ(Positions(expression, IndexUse::WhenSelective), std::nullopt) << expression;
    }
    EXPECT_EQ(Positions("word3", IndexUse::WhenSelective)->size(), 100u);
    EXPECT_EQ(Positions("rare15 | word1 | word2", IndexUse::Always)->size(), 208u);
    EXPECT_EQ(Positions("common", IndexUse::Always)->size(), 700u);
    EXPECT_EQ(Positions("rare15", IndexUse::Never), std::nullopt);
    // Deep nesting narrows as the same expression written flat.
    std::string deep = "rare15";
    for (int i = 0; i < 400; ++i) deep = "(" + deep + (i % 2 == 0 ? " & " : " | ") + "rare1)";
    EXPECT_EQ(Positions(deep, IndexUse::Always), Positions("rare1", IndexUse::Always));
    // Beyond 4,096 tokens the index is not asked at all.
    std::string huge = "rare15";
    for (int i = 0; i < 2100; ++i) huge = "(" + huge + " & rare1)";
    EXPECT_EQ(Positions(huge, IndexUse::Always), std::nullopt);
}

TEST_F(IndexPrefilterStoreTest, ADatabaseWithoutTheIndexReadsEveryMessage) {
    // Even Always falls back to the scan when there is no index to ask.
    Open(false);
    EXPECT_EQ(Positions("rare15", IndexUse::Always), std::nullopt);
}

TEST_F(IndexPrefilterStoreTest, AnIncompleteIndexIsNotUsed) {
    Open(true);
    // Inserted after the index was built, so the index does not cover this row.
    store_->Db().Execute(
        "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL) VALUES ('s', 'a', 'd', 'rare15')");
    // Opened again so that the list of ids includes the new row.
    cursor_.Open(*store_, SortOrder::ById);
    EXPECT_EQ(Positions("rare15", IndexUse::Always), std::nullopt);
    SearchState state;
    SearchRequest request;
    request.Expression = "rare150 | rare15";
    // Messages 15 and 150 to 159 make 11, and the new row is the twelfth. A search through the
    // outdated index would miss it.
    EXPECT_EQ(SearchMessages(state, request, *store_, cursor_, {}).found, 12);
}

// The index holds no authors: a request that scans them adds the messages whose author holds one
// of its words, whatever the index says of the rest.
TEST(IndexPrefilterAuthorTest, AuthorsThatHoldAWordAreCandidates) {
    TempDir dir;
    std::vector<Row> rows = RareWordRows(700);
    rows[2].author = "Petr Zeman";
    rows[40].author = "zeman@example.cz";
    MakeStore(dir / "konf.db", rows);
    auto store = store::MessageStore::Open(dir / "konf.db");
    store::BuildSubstringIndex(store, {});
    store::MessageCursor cursor;
    cursor.Open(store, SortOrder::ById);
    auto positions = [&](const std::string& expression, bool authorToo) {
        SearchRequest request;
        request.Expression = expression;
        request.AuthorToo = authorToo;
        return CandidatePositions(Tokens(expression), request, store, cursor.ListedIds(),
                                  IndexUse::WhenSelective);
    };
    EXPECT_EQ(positions("ZEMAN", false), std::vector<uint32_t>());
    EXPECT_EQ(positions("ZEMAN", true), (std::vector<uint32_t>{2, 40}));
    EXPECT_EQ(positions("rare15 & zeman", true),
              (std::vector<uint32_t>{2, 40}));  // a superset: the judge decides
    EXPECT_EQ(positions("rare150 & petr", true), (std::vector<uint32_t>{2}));
    EXPECT_EQ(positions("rare15", true), positions("rare15", false));
    SearchState state;
    SearchRequest request;
    request.Expression = "zeman & rare41";
    request.AuthorToo = true;
    EXPECT_EQ(SearchMessages(state, request, store, cursor, {}).found, 1);
    EXPECT_EQ(state.found.Ids(), Ids{41});
}

TEST_F(IndexPrefilterStoreTest, ProgressCountsTheCandidatesAndStopWorks) {
    Open(true);
    SearchState state;
    SearchRequest request;
    request.Expression = "rare1";  // 1, 10 to 19, 100 to 199: 111 messages
    std::vector<SearchProgress> seen;
    SearchHooks hooks;
    hooks.progress = [&](const SearchProgress& progress) {
        seen.push_back(progress);
        return false;
    };
    EXPECT_EQ(SearchMessages(state, request, *store_, cursor_, hooks).found, 111);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].processed, 100);
    EXPECT_EQ(seen[2].found, 100);
    EXPECT_EQ(seen[2].total, 111);
    EXPECT_TRUE(cursor_.AtEnd());

    hooks.progress = [&](const SearchProgress& progress) { return progress.processed == 50; };
    EXPECT_EQ(SearchMessages(state, request, *store_, cursor_, hooks).found, 50);
    EXPECT_EQ(state.found.Ids().back(), 138);
    // The cursor stands on the candidate where the run stopped.
    EXPECT_EQ(cursor_.CurrentId(), 139);
}

// Messages removed by another program leave gaps among the IDs, and a selection may name
// messages the file does not hold: the run without a cursor visits exactly the messages the
// cursor lists, which a request of conditions alone shows (an absent row would pass them).
TEST_F(IndexPrefilterStoreTest, TheRunWithoutACursorVisitsWhatTheCursorLists) {
    Open(true);
    store_->Db().Execute("DELETE FROM messages WHERE ID IN (3, 150, 699)");
    store_->Db().Execute("UPDATE substring_postings_state SET last_id = 700");
    cursor_.Open(*store_, SortOrder::ById);
    SearchRequest conditions;
    conditions.Extended = true;
    conditions.AuthorText = "nikdo";
    conditions.AuthorMode = ConditionMode::Not;
    SearchRequest rare;
    rare.Expression = "rare15";
    for (SearchRequest request : {conditions, rare}) {
        for (const SearchMethod method :
             {SearchMethod::All, SearchMethod::WithinFound, SearchMethod::Continue}) {
            request.Method = method;
            SearchState withCursor, without;
            withCursor.found = without.found = FoundSet({0, 2, 3, 15, 150, 151, 699, 900});
            const SearchOutcome expected =
                SearchMessages(withCursor, request, *store_, cursor_, {});
            const SearchOutcome outcome = SearchMessagesById(without, request, *store_, {});
            EXPECT_EQ(outcome.found, expected.found);
            EXPECT_EQ(without.found.Ids(), withCursor.found.Ids());
            cursor_.SetFilter({});
        }
    }
}

// Long messages hold the trigrams of words they lack, so that they are candidates for them; the
// judges then share them by their bytes (more than a scan of thousands of short messages takes
// the threads) and find what the scan finds, in either kind of run.
TEST(IndexedLongMessagesTest, LongCandidatesSharedByTheirBytesFindWhatTheScanFinds) {
    std::vector<Row> rows;
    std::mt19937 random(7);
    for (int n = 1; n <= 200; ++n) {
        std::string mail;
        if (n % 2 == 0) {
            while (mail.size() < 180'000) {
                mail += random() % 2000 == 0 ? "kocka1 " : "vodka1 kocka2 kocka3 ";
                if (random() % 10 == 0) mail += "\r\n";
            }
        } else {
            mail = n % 3 == 0 ? "kocka1 pes\r\n" : "kocka2\r\n";
        }
        rows.push_back({std::string(1, 's').append(std::to_string(n)), "a", "d", mail});
    }
    TempDir dir;
    MakeStore(dir / "konf.db", rows);
    store::MessageStore store = store::MessageStore::Open(dir / "konf.db");
    ASSERT_EQ(store::BuildSubstringIndex(store, {}), store::IndexBuildResult::Built);
    ASSERT_EQ(store::LongTexts(store.Db()).size(), 100u);
    store::MessageCursor cursor;
    cursor.Open(store, SortOrder::ById);
    for (const char* expression : {"kocka1", "kocka1 & pes", "kocka1 | kocka3"}) {
        SearchRequest request;
        request.Expression = expression;
        std::vector<Ids> found;
        for (const IndexUse use : {IndexUse::Never, IndexUse::Always}) {
            SearchState state;
            state.indexUse = use;
            SearchMessages(state, request, store, cursor, {});
            found.push_back(state.found.Ids());
            SearchState unlisted;
            unlisted.indexUse = use;
            SearchMessagesById(unlisted, request, store, {});
            found.push_back(unlisted.found.Ids());
        }
        for (const Ids& ids : found) EXPECT_EQ(ids, found[0]) << expression;
        EXPECT_FALSE(found[0].empty()) << expression;
    }
}

// The property: a run with the index finds exactly what a run without it finds, for random
// requests over random texts, every option and method, in both orders.
class IndexedSearchPropertyTest : public ::testing::Test {
  protected:
    // Holds pairs that differ in case or diacritics alone, such as "Řeka" and "ŘEKA" or "život"
    // and "zivot", and words too short for a trigram.
    static constexpr const char* kWordsUtf8[] = {
        "kočka",     "pes",   "tiskárna", "nastavení", "počítač", "síť",  "děkuji", "život",
        "Žluťoučký", "kůň",   "úpěl",     "ďábelské",  "ódy",     "Řeka", "ŘEKA",   "ŠUMAVA",
        "sit",       "zivot", "Linux",    "a",         "je",      "ß",    "Łódź",   "dotaz"};

    std::string RandomText(size_t words) {
        // The empty separator runs two words together, and the line breaks let a stored piece
        // reach across lines.
        static constexpr const char* kSeparators[] = {" ", " ", ", ", ".\r\n", "\r\n> ",
                                                      "-", "",  "\t", "  "};
        std::string text;
        for (size_t i = 0; i < words; ++i) {
            text += Czech(kWordsUtf8[Pick(std::size(kWordsUtf8))]);
            text += kSeparators[Pick(std::size(kSeparators))];
        }
        return text;
    }

    // A word of the vocabulary, a piece of a stored text (across words and line ends), or a
    // short or absent word, in any case and with or without its diacritics.
    std::string RandomWord() {
        std::string word;
        // Two in six are whole words, two are pieces of a stored text, one is a short start of a
        // word and one is absent from the vocabulary.
        switch (Pick(6)) {
            case 0:
            case 1:
                word = Czech(kWordsUtf8[Pick(std::size(kWordsUtf8))]);
                break;
            case 2:
            case 3: {
                // Needs rows_ to be filled already, with texts that are not empty.
                const std::string& text = rows_[Pick(rows_.size())].mail;
                const size_t length = 1 + Pick(9);
                const size_t at = Pick(text.size());
                word = text.substr(at, length);
                break;
            }
            case 4:
                // Cut after the conversion, when a letter is one byte: one or two letters, too few
                // for a trigram.
                word = Czech(kWordsUtf8[Pick(std::size(kWordsUtf8))]).substr(0, 1 + Pick(2));
                break;
            default:
                word = "xq" + std::to_string(Pick(10));
        }
        // Operators and parentheses would change the expression; spaces at the ends are trimmed.
        for (char& c : word) {
            if (c == '|' || c == '&' || c == '!' || c == '(' || c == ')') c = 'x';
        }
        if (Pick(3) == 0) word = cp1250::Upper(word);
        if (Pick(3) == 0) word = cp1250::Lower(word);
        if (Pick(4) == 0) word = cp1250::FoldDiacritics(word);
        return word;
    }

    // The depth bounds the recursion: three levels give at most eight words. One time in three a
    // branch ends early with a word.
    std::string RandomExpression(int depth) {
        if (depth == 0 || Pick(3) == 0) return RandomWord();
        switch (Pick(5)) {
            case 0:
                return "(" + RandomExpression(depth - 1) + ") & (" + RandomExpression(depth - 1) +
                       ")";
            case 1:
                // Written without parentheses, so the parser decides the grouping: if the right
                // side is "x OR y", then "p AND x OR y" is read as "(p AND x) OR y". That does no
                // harm, as every side searches for the same text.
                return RandomExpression(depth - 1) + " AND " + RandomExpression(depth - 1);
            case 2:
                return "(" + RandomExpression(depth - 1) + ") | (" + RandomExpression(depth - 1) +
                       ")";
            case 3:
                return RandomExpression(depth - 1) + " OR " + RandomExpression(depth - 1);
            default:
                return "NOT (" + RandomExpression(depth - 1) + ")";
        }
    }

    SearchRequest RandomRequest() {
        SearchRequest r;
        r.Expression = Pick(20) == 0 ? "" : RandomExpression(3);
        r.CaseSensitive = Pick(2) == 0;
        r.IgnoreDiacritics = Pick(2) == 0;
        r.SubjectToo = Pick(3) != 0;
        r.Extended = Pick(4) == 0;
        // The conditions on subject and author and the limit are drawn for extended requests
        // alone; the others keep their initial values.
        if (r.Extended) {
            if (Pick(2) == 0) r.SubjectText = RandomWord();
            r.SubjectMode = Pick(3) == 0 ? ConditionMode::Not : ConditionMode::And;
            if (Pick(3) == 0) r.AuthorText = Pick(2) == 0 ? "Nov" : "eva";
            r.AuthorMode = Pick(3) == 0 ? ConditionMode::Not : ConditionMode::And;
            r.Limit = Pick(2) == 0 ? 0 : static_cast<int32_t>(1 + Pick(30));
        }
        // Draws 0, 1 or 2, so a method added behind these would go untested until the number is
        // raised.
        r.Method = static_cast<SearchMethod>(Pick(3));
        return r;
    }

    // n must be at least 1: for 0 the upper bound n - 1 would wrap to the largest size_t.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    // The fixed seed makes a failing round repeatable with the same standard library. One more or
    // one fewer draw anywhere changes all the requests after it.
    std::mt19937 random_{20261215};
    std::vector<Row> rows_;
};

struct Side {
    std::optional<store::MessageStore> store;
    store::MessageCursor cursor;
    SearchState state;
};

TEST_F(IndexedSearchPropertyTest, TheIndexChangesNoSearchResult) {
    for (int n = 0; n < 300; ++n) {
        rows_.push_back({RandomText(1 + Pick(6)), Czech(Pick(2) == 0 ? "Jan Novák" : "Eva"),
                         std::string("d").append(std::to_string(n)), RandomText(5 + Pick(60))});
    }
    TempDir dir;
    MakeStore(dir / "plain.db", rows_);
    MakeStore(dir / "indexed.db", rows_);
    // The scan without an index; the index always used; the index as the program uses it.
    Side sides[3];
    sides[0].store.emplace(store::MessageStore::Open(dir / "plain.db"));
    sides[1].store.emplace(store::MessageStore::Open(dir / "indexed.db"));
    ASSERT_EQ(store::BuildSubstringIndex(*sides[1].store, {}), store::IndexBuildResult::Built);
    sides[2].store.emplace(store::MessageStore::Open(dir / "indexed.db"));
    sides[1].state.indexUse = IndexUse::Always;
    sides[2].state.indexUse = IndexUse::WhenSelective;

    // The same runs without a cursor, in ID order, over the same stores.
    SearchState unlisted[3];
    for (int i = 0; i < 3; ++i) unlisted[i].indexUse = sides[i].state.indexUse;

    int narrowed = 0;
    int unlistedRounds = 0;
    for (int round = 0; round < 400; ++round) {
        const SortOrder order = round % 50 < 25 ? SortOrder::ById : SortOrder::BySubject;
        if (round % 25 == 0) {
            for (Side& side : sides) side.cursor.Open(*side.store, order);
        }
        const SearchRequest request = RandomRequest();
        SCOPED_TRACE("round " + std::to_string(round) + ": " + cp1250::ToUtf8(request.Expression));
        TokenList tokens = Tokens(cp1250::ToUtf8(request.Expression));
        if (NarrowingOf(tokens, request).kind != Kind::Everything) ++narrowed;

        const FoundSet before = sides[0].state.found;
        // Within the found set the cursor searches the view it shows, which a run that found
        // something leaves to its caller to show anew.
        const bool viewAsFound = !sides[0].cursor.Filtered();
        std::optional<SearchOutcome> expected;
        for (Side& side : sides) {
            const SearchOutcome outcome =
                SearchMessages(side.state, request, *side.store, side.cursor, {});
            if (!expected) {
                expected = outcome;
                continue;
            }
            ASSERT_EQ(outcome.status, expected->status);
            ASSERT_EQ(outcome.found, expected->found);
            ASSERT_EQ(side.state.found.Ids(), sides[0].state.found.Ids());
            ASSERT_EQ(side.cursor.Filtered(), sides[0].cursor.Filtered());
            ASSERT_EQ(side.cursor.Position(), sides[0].cursor.Position());
            ASSERT_EQ(side.cursor.AtEnd(), sides[0].cursor.AtEnd());
        }
        if (order != SortOrder::ById) continue;
        if (request.Method == SearchMethod::WithinFound && !viewAsFound) continue;
        ++unlistedRounds;
        for (int i = 0; i < 3; ++i) {
            unlisted[i].found = before;
            const SearchOutcome outcome =
                SearchMessagesById(unlisted[i], request, *sides[i].store, {});
            ASSERT_EQ(outcome.status, expected->status) << i;
            ASSERT_EQ(outcome.found, expected->found) << i;
            ASSERT_EQ(unlisted[i].found.Ids(), sides[0].state.found.Ids()) << i;
        }
    }
    // The random requests do exercise the index, and the runs without a cursor.
    EXPECT_GT(narrowed, 150);
    EXPECT_GT(unlistedRounds, 150);
}

}  // namespace
}  // namespace tolvaro::search
