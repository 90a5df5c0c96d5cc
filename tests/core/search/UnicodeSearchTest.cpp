// The search over databases of both encodings: the same messages, stored in code page 1250
// (format 3) and in UTF-8 (format 4), give the same finds for every option set; UTF-8 finds what
// code page 1250 cannot hold; and the substring index of a UTF-8 database changes no result.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/search/IndexPrefilter.h"
#include "core/search/SearchRun.h"
#include "core/store/StoreFormat.h"
#include "core/store/StoreTestSupport.h"
#include "core/store/SubstringIndex.h"
#include "core/util/TextEncoding.h"
#include "core/util/UnicodeFold.h"

namespace tolvaro::search {
namespace {

using store::MessageStore;
using store::SortOrder;
using store::testing::TempDir;

using Ids = std::vector<int32_t>;

constexpr int32_t kCp1250Format = store::kFirstFormatKeepingMailWhole;
constexpr int32_t kUtf8Format = store::kFirstFormatInUnicode;

// Subject, author, date and text, written in UTF-8 here and stored in the database's encoding.
struct Message {
    std::string subject, author, date, mail;
};

void MakeStoreOf(const std::string& path, int32_t format, const std::vector<Message>& messages) {
    MessageStore::Create(path, format);
    MessageStore store = MessageStore::Open(path);
    const TextEncoding encoding = store.Texts();
    store::MessageWriter writer(store);
    for (const Message& m : messages) {
        writer.Insert(text::FromUtf8(m.subject, encoding), text::FromUtf8(m.author, encoding),
                      text::FromUtf8(m.date, encoding), text::FromUtf8(m.mail, encoding));
    }
}

// The four ways words may meet texts.
struct Options {
    bool caseSensitive;
    bool ignoreDiacritics;
};
constexpr std::array<Options, 4> kOptionSets = {
    {{false, false}, {false, true}, {true, false}, {true, true}}};

std::string Describe(const Options& o) {
    return std::string(o.caseSensitive ? "case counts" : "case ignored") +
           (o.ignoreDiacritics ? ", diacritics ignored" : ", diacritics count");
}

// A search written in UTF-8, given to a store in its encoding.
struct Query {
    std::string expression;
    std::string authorText;  // an AND condition of the extended mode when not empty
};

SearchRequest RequestFor(const Query& query, const Options& options, TextEncoding encoding) {
    SearchRequest request;
    request.Expression = text::FromUtf8(query.expression, encoding);
    request.CaseSensitive = options.caseSensitive;
    request.IgnoreDiacritics = options.ignoreDiacritics;
    if (!query.authorText.empty()) {
        request.Extended = true;
        request.AuthorText = text::FromUtf8(query.authorText, encoding);
    }
    return request;
}

// One database open for searching.
class Searched {
  public:
    explicit Searched(const std::string& path) : store_(MessageStore::Open(path)) {
        cursor_.Open(store_, SortOrder::ById);
    }

    Ids Find(const SearchRequest& request, IndexUse use) {
        SearchState state;
        state.indexUse = use;
        cursor_.SetFilter({});
        const SearchOutcome outcome = SearchMessages(state, request, store_, cursor_, {});
        EXPECT_EQ(outcome.status, SearchStatus::Ran) << request.Expression;
        return state.found.Ids();
    }
    Ids Find(const Query& query, const Options& options, IndexUse use = IndexUse::Never) {
        return Find(RequestFor(query, options, store_.Texts()), use);
    }

    MessageStore& Store() { return store_; }

  private:
    MessageStore store_;
    store::MessageCursor cursor_;
};

// A query and what it finds under each of kOptionSets.
struct FindCase {
    Query query;
    std::array<Ids, 4> found;
};

// Every case, on every option set: as expected, the same through the index as without it.
void ExpectFinds(Searched& searched, const std::vector<FindCase>& cases) {
    for (const FindCase& c : cases) {
        for (size_t o = 0; o < kOptionSets.size(); ++o) {
            SCOPED_TRACE(c.query.expression + " / " + c.query.authorText + " / " +
                         Describe(kOptionSets[o]));
            EXPECT_EQ(searched.Find(c.query, kOptionSets[o]), c.found[o]);
            EXPECT_EQ(searched.Find(c.query, kOptionSets[o], IndexUse::Always), c.found[o]);
        }
    }
}

// Messages code page 1250 holds, IDs 1 to 7.
std::vector<Message> CodePageMessages() {
    return {
        {"Kočka na zahradě", "Jan Novák", "Mon, 1 Jan 2003", "KOČKA leží.\r\n"},
        {"Pes", "Eva Dvořák", "Tue, 2 Jan 2003", "pes štěká, kočka utíká\r\n"},
        {"Dotaz", "jan novák", "Wed, 3 Feb 2003", "Mám dotaz na psa.\r\n"},
        {"Kočka", "Petr", "Thu, 4 Feb 2003", "nic\r\n"},
        {"Řeka", "Łukasz", "Fri, 5 Mar 2003", "Žluťoučký kůň úpěl\r\n"},
        {"Straße", "Müller", "Sat, 6 Mar 2003", "Größe ß\r\n"},
        {"Cena", "Petr", "Sun, 7 Mar 2003", "100\u00A0Kč a 100 Kc\r\n"},
    };
}

// Under: case ignored; case ignored and diacritics too; case counts; case counts, diacritics
// ignored.
std::vector<FindCase> CodePageCases() {
    return {
        {{"kočka", ""}, {Ids{1, 2, 4}, Ids{1, 2, 4}, Ids{2}, Ids{2}}},
        {{"KOCKA", ""}, {Ids{}, Ids{1, 2, 4}, Ids{}, Ids{1}}},
        {{"ZLUTOUCKY", ""}, {Ids{}, Ids{5}, Ids{}, Ids{}}},
        {{"ß", ""}, {Ids{6}, Ids{6}, Ids{6}, Ids{6}}},
        {{"STRASSE", ""}, {Ids{}, Ids{}, Ids{}, Ids{}}},
        {{"größe", ""}, {Ids{6}, Ids{6}, Ids{}, Ids{}}},
        {{"100 Kč", ""}, {Ids{}, Ids{7}, Ids{}, Ids{7}}},
        {{"100\u00A0Kč", ""}, {Ids{7}, Ids{7}, Ids{7}, Ids{7}}},
        {{"dotaz | řeka", ""}, {Ids{3, 5}, Ids{3, 5}, Ids{3}, Ids{3}}},
        {{"pes & !kočka", ""}, {Ids{}, Ids{}, Ids{}, Ids{}}},
        {{"kočka & !pes", ""}, {Ids{1, 4}, Ids{1, 4}, Ids{}, Ids{}}},
        {{"", "novák"}, {Ids{1, 3}, Ids{1, 3}, Ids{1, 3}, Ids{1, 3}}},
        {{"", "lukasz"}, {Ids{}, Ids{5}, Ids{}, Ids{5}}},
        {{"kočka", "NOVAK"}, {Ids{}, Ids{1}, Ids{}, Ids{}}},
    };
}

TEST(UnicodeSearchTest, BothEncodingsFindTheSameMessages) {
    TempDir dir;
    MakeStoreOf(dir / "cp1250.db", kCp1250Format, CodePageMessages());
    MakeStoreOf(dir / "utf8.db", kUtf8Format, CodePageMessages());
    for (const char* name : {"cp1250.db", "utf8.db"}) {
        Searched searched(dir / name);
        ASSERT_EQ(store::BuildSubstringIndex(searched.Store(), {}), store::IndexBuildResult::Built);
        SCOPED_TRACE(name);
        ExpectFinds(searched, CodePageCases());
    }
}

TEST(UnicodeSearchTest, Utf8FindsWhatCodePage1250CannotHold) {
    TempDir dir;
    MakeStoreOf(dir / "utf8.db", kUtf8Format,
                {
                    {"Jøran", "a", "d", "Hej Jøran, hvordan går det?\r\n"},
                    {"řecky", "a", "d", "το ΩMEGA\r\n"},
                    {"čas", "a", "d", "Začátek v 10:30\u202FPM\r\n"},
                    {"東京", "a", "d", "会議は東京で\r\n"},
                    {"emoji", "a", "d", "Díky 👍🏽 a 🎉\r\n"},
                    {"ulice", "a", "d", "Die Straße ist lang\r\n"},
                    {"kavárna", "a", "d", "cafe\u0301 ok\r\n"},
                    {"Σίσυφος", "Ωmega Ltd.", "d", "ΣΊΣΥΦΟΣ\r\n"},
                    {"jamo", "a", "d", "\u1100\u0301\u1161xyz\r\n"},
                });
    Searched searched(dir / "utf8.db");
    ASSERT_EQ(store::BuildSubstringIndex(searched.Store(), {}), store::IndexBuildResult::Built);
    ExpectFinds(searched, {
                              {{"joran", ""}, {Ids{}, Ids{1}, Ids{}, Ids{}}},
                              {{"Jøran", ""}, {Ids{1}, Ids{1}, Ids{1}, Ids{1}}},
                              {{"ωmega", ""}, {Ids{2}, Ids{2}, Ids{}, Ids{}}},
                              {{"10:30\u202FPM", ""}, {Ids{3}, Ids{3}, Ids{3}, Ids{3}}},
                              {{"10:30\u00A0pm", ""}, {Ids{}, Ids{3}, Ids{}, Ids{}}},
                              {{"10:30 PM", ""}, {Ids{}, Ids{}, Ids{}, Ids{}}},
                              {{"東京", ""}, {Ids{4}, Ids{4}, Ids{4}, Ids{4}}},
                              {{"東京で | 京都", ""}, {Ids{4}, Ids{4}, Ids{4}, Ids{4}}},
                              {{"👍", ""}, {Ids{5}, Ids{5}, Ids{5}, Ids{5}}},
                              {{"👍🏽 a 🎉", ""}, {Ids{5}, Ids{5}, Ids{5}, Ids{5}}},
                              {{"DÍKY 👍", ""}, {Ids{5}, Ids{5}, Ids{}, Ids{}}},
                              {{"straße", ""}, {Ids{6}, Ids{6}, Ids{}, Ids{}}},
                              {{"STRAẞE", ""}, {Ids{6}, Ids{6}, Ids{}, Ids{}}},
                              {{"strasse", ""}, {Ids{}, Ids{}, Ids{}, Ids{}}},
                              {{"café", ""}, {Ids{7}, Ids{7}, Ids{7}, Ids{7}}},
                              {{"cafe", ""}, {Ids{}, Ids{7}, Ids{}, Ids{7}}},
                              {{"σίσυφος", ""}, {Ids{8}, Ids{8}, Ids{}, Ids{}}},
                              {{"ΣΙΣΥΦΟΣ", ""}, {Ids{}, Ids{8}, Ids{}, Ids{8}}},
                              {{"", "ΩMEGA"}, {Ids{8}, Ids{8}, Ids{8}, Ids{8}}},
                              {{"\u1161xyz", ""}, {Ids{9}, Ids{}, Ids{9}, Ids{}}},
                          });
}

// The word limits as the user is told them: 200 characters, whatever their bytes.
TEST(UnicodeSearchTest, WordLimitsCountCharacters) {
    TempDir dir;
    MakeStoreOf(dir / "utf8.db", kUtf8Format, {{"s", "a", "d", "m\r\n"}});
    Searched searched(dir / "utf8.db");
    auto repeated = [](std::string_view character, size_t times) {
        std::string word;
        for (size_t i = 0; i < times; ++i) word += character;
        return word;
    };
    const struct {
        std::string expression;
        SearchStatus status;
    } cases[] = {
        {repeated("ř", 200), SearchStatus::Ran},
        {repeated("東", 200), SearchStatus::Ran},
        {repeated("🎉", 200), SearchStatus::Ran},
        {repeated("ř", 201), SearchStatus::WordTooLong},
        {repeated("🎉", 256), SearchStatus::WordTooLong},
        {repeated("ř", 120) + " | " + repeated("ž", 120), SearchStatus::WordsDoNotFit},
        {repeated("ř", 150) + " | " + repeated("ř", 100) + "x", SearchStatus::Ran},
    };
    for (const auto& c : cases) {
        SearchRequest request;
        request.Expression = c.expression;
        SearchState state;
        store::MessageCursor cursor;
        cursor.Open(searched.Store(), SortOrder::ById);
        EXPECT_EQ(SearchMessages(state, request, searched.Store(), cursor, {}).status, c.status)
            << c.expression.size() << " bytes";
    }
}

// The property: over random texts of many scripts a run with the index finds exactly what a run
// without it finds, under every option set: the index's fold is coarser than each comparison's,
// so a word found has all its folded trigrams among the text's.
class UnicodeIndexPropertyTest : public ::testing::Test {
  protected:
    static constexpr const char* kPieces[] = {
        "kočka",   "Pes",    "ŘEKA",         "úpěl",  "Žluťoučký", "ø",       "Jøran",
        "ß",       "ẞ",      "STRAßE",       "ωμέγα", "ΩMEGA",     "Σίσυφος", "ς",
        "ΐ",       "東京",   "会議",         "は",    "👍🏽",  "🎉",       "e\u0301",
        "a\u0308", "\u0301", "\u0323\u0302", "ﬁ",     "İ",         "ı",       "ᄀ",
        "ᅡ",      "ᆨ",     "가",           "ெ",     "ா",         "Linux",   "a",
        "x",       "\u00A0", "\u202F",       "10:30", "Ǆ",         "Æ",       "ǅ"};

    std::string RandomText(size_t pieces) {
        static constexpr const char* kSeparators[] = {" ", "", "", ", ", "\r\n", "-", "\t"};
        std::string text;
        for (size_t i = 0; i < pieces; ++i) {
            text += kPieces[Pick(std::size(kPieces))];
            text += kSeparators[Pick(std::size(kSeparators))];
        }
        return text;
    }

    // A piece, a cut of a stored text (not always at a character's start), or a short word,
    // sometimes upper-cased or without its diacritics.
    std::string RandomWord() {
        std::string word;
        switch (Pick(5)) {
            case 0:
            case 1:
                word = std::string(kPieces[Pick(std::size(kPieces))]) +
                       kPieces[Pick(std::size(kPieces))];
                break;
            case 2:
            case 3: {
                const std::string& text = texts_[Pick(texts_.size())];
                word = text.substr(Pick(text.size()), 1 + Pick(12));
                break;
            }
            default:
                word = kPieces[Pick(std::size(kPieces))];
        }
        for (char& c : word) {
            if (c == '|' || c == '&' || c == '!' || c == '(' || c == ')') c = 'x';
        }
        if (Pick(3) == 0) word = unicode::Folded(word, unicode::kFoldCase);
        if (Pick(4) == 0) word = unicode::Folded(word, unicode::kFoldDiacritics);
        return word;
    }

    std::string RandomExpression(int depth) {
        if (depth == 0 || Pick(3) == 0) return RandomWord();
        switch (Pick(3)) {
            case 0:
                return "(" + RandomExpression(depth - 1) + ") & (" + RandomExpression(depth - 1) +
                       ")";
            case 1:
                return "(" + RandomExpression(depth - 1) + ") | (" + RandomExpression(depth - 1) +
                       ")";
            default:
                return "NOT (" + RandomExpression(depth - 1) + ")";
        }
    }

    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

    std::mt19937 random_{20270104};
    std::vector<std::string> texts_;
};

TEST_F(UnicodeIndexPropertyTest, TheIndexChangesNoResultOfAUtf8Search) {
    std::vector<Message> messages;
    for (int n = 0; n < 300; ++n) {
        messages.push_back({RandomText(1 + Pick(5)), "a", "d", RandomText(3 + Pick(40))});
        texts_.push_back(messages.back().subject);
        texts_.push_back(messages.back().mail);
    }
    TempDir dir;
    MakeStoreOf(dir / "utf8.db", kUtf8Format, messages);
    Searched searched(dir / "utf8.db");
    ASSERT_EQ(store::BuildSubstringIndex(searched.Store(), {}), store::IndexBuildResult::Built);

    int found = 0;
    for (int round = 0; round < 300; ++round) {
        SearchRequest request;
        request.Expression = RandomExpression(2);
        request.SubjectToo = Pick(3) != 0;
        if (Pick(4) == 0) {
            request.Extended = true;
            request.SubjectText = RandomWord();
        }
        for (const Options& options : kOptionSets) {
            request.CaseSensitive = options.caseSensitive;
            request.IgnoreDiacritics = options.ignoreDiacritics;
            SCOPED_TRACE("round " + std::to_string(round) + ": " + request.Expression + " / " +
                         request.SubjectText + " / " + Describe(options));
            const Ids scanned = searched.Find(request, IndexUse::Never);
            ASSERT_EQ(searched.Find(request, IndexUse::Always), scanned);
            found += scanned.empty() ? 0 : 1;
        }
    }
    // The random requests do find messages.
    EXPECT_GT(found, 300);
}

}  // namespace
}  // namespace tolvaro::search
