#include "core/store/SubstringIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"

namespace tolvaro::store {

namespace {

constexpr const char* kTokenizerName = "tolvaro_trigram";

// Contentless (the texts stay in the messages table only), without positions or column sizes:
// the index answers which messages hold a trigram, nothing more, which keeps it small.
constexpr const char* kCreateIndex =
    "CREATE VIRTUAL TABLE substring_index USING fts5(subject, text, content='', columnsize=0,"
    " detail=none, tokenize='tolvaro_trigram')";
// The engine gathers what a transaction adds to the index in memory and writes it out as a new
// segment whenever this much is pending, segments that it merges later: with its default of 1 MB
// the build spends a third of its time merging. The setting stays with the index, so an import
// holds up to this much more memory between its commits.
constexpr const char* kPendingSize =
    "INSERT INTO substring_index (substring_index, rank) VALUES ('hashsize', 33554432)";
constexpr const char* kMergeNever =
    "INSERT INTO substring_index (substring_index, rank) VALUES ('automerge', 0)";
constexpr const char* kMergeCrisisNever =
    "INSERT INTO substring_index (substring_index, rank) VALUES ('crisismerge', 100000)";
constexpr const char* kMergeDefault =
    "INSERT INTO substring_index (substring_index, rank) VALUES ('automerge', 4)";
constexpr const char* kMergeCrisisDefault =
    "INSERT INTO substring_index (substring_index, rank) VALUES ('crisismerge', 16)";
constexpr const char* kFindIndex =
    "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'substring_index'";
constexpr const char* kIndexSize =
    "SELECT coalesce(sum(pgsize), 0) FROM dbstat('main', 1) WHERE name IN"
    " ('substring_index_data', 'substring_index_idx', 'substring_index_config',"
    " 'substring_index_state')";
// The ID of the last message indexed: a message written by a program that does not keep the
// index (an older build) makes the index incomplete, which this tells.
constexpr const char* kCreateState =
    "CREATE TABLE substring_index_state (id INTEGER PRIMARY KEY, last_id INTEGER NOT NULL);"
    "INSERT INTO substring_index_state (id, last_id) VALUES (1, 0)";
constexpr const char* kHasState =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'substring_index_state'";
constexpr const char* kIndexCurrent =
    "SELECT (SELECT last_id FROM substring_index_state) ="
    " (SELECT coalesce(max(ID), 0) FROM messages)";
// One row by its key: a statement that may change several rows opens a savepoint, at which the
// full-text engine writes out what it holds in memory, a new segment for every message.
constexpr const char* kSetLastId = "UPDATE substring_index_state SET last_id = ? WHERE id = 1";
constexpr const char* kSetLastIdToLast =
    "UPDATE substring_index_state SET last_id = (SELECT coalesce(max(ID), 0) FROM messages)"
    " WHERE id = 1";
constexpr const char* kInsert =
    "INSERT INTO substring_index (rowid, subject, text) VALUES (?, ?, ?)";
constexpr const char* kMatch = "SELECT rowid FROM substring_index WHERE substring_index MATCH ?";

const std::array<unsigned char, 256>& FoldTable() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) {
            t[b] = cp1250::FoldDiacriticsByte(cp1250::UpperByte(static_cast<unsigned char>(b)));
        }
        return t;
    }();
    return table;
}

using TokenCallback = int (*)(void*, int, const char*, int, int, int);

// One tokenizer for each index table a connection opens. A text's trigrams are handed to the
// engine once each: a set of every possible trigram (2 MB of bits) remembers those of the text
// at hand and is cleared through the list of what it marked.
class TrigramTokenizer {
  public:
    int Tokenize(int flags, const char* text, int size, void* context, TokenCallback token) {
        if ((flags & FTS5_TOKENIZE_QUERY) != 0)
            return TokenizeQueryTerm(text, size, context, token);
        const auto& fold = FoldTable();
        const auto* bytes = reinterpret_cast<const unsigned char*>(text);
        if (seen_.empty()) seen_.assign(size_t{1} << 18, 0);
        int rc = SQLITE_OK;
        uint32_t key = 0;
        for (int i = 0; i < size && rc == SQLITE_OK; ++i) {
            key = ((key << 8) | fold[bytes[i]]) & 0xFFFFFF;
            if (i < 2) continue;
            uint64_t& word = seen_[key >> 6];
            const uint64_t bit = uint64_t{1} << (key & 63);
            if ((word & bit) != 0) continue;
            word |= bit;
            marked_.push_back(key);
            const char trigram[3] = {static_cast<char>(key >> 16), static_cast<char>(key >> 8),
                                     static_cast<char>(key)};
            rc = token(context, 0, trigram, 3, i - 2, i + 1);
        }
        for (const uint32_t k : marked_) seen_[k >> 6] = 0;
        marked_.clear();
        return rc;
    }

  private:
    // A query's term is one trigram written as six hexadecimal digits (IndexQuery writes them).
    static int TokenizeQueryTerm(const char* text, int size, void* context, TokenCallback token) {
        if (size != 6) return SQLITE_ERROR;
        char trigram[3];
        for (int i = 0; i < 3; ++i) {
            const int high = HexValue(text[2 * i]);
            const int low = HexValue(text[2 * i + 1]);
            if (high < 0 || low < 0) return SQLITE_ERROR;
            trigram[i] = static_cast<char>(high * 16 + low);
        }
        return token(context, 0, trigram, 3, 0, size);
    }
    static int HexValue(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    std::vector<uint64_t> seen_;
    std::vector<uint32_t> marked_;
};

int CreateTokenizer(void*, const char**, int, Fts5Tokenizer** out) {
    *out = reinterpret_cast<Fts5Tokenizer*>(new (std::nothrow) TrigramTokenizer());
    return *out != nullptr ? SQLITE_OK : SQLITE_NOMEM;
}

void DeleteTokenizer(Fts5Tokenizer* tokenizer) {
    delete reinterpret_cast<TrigramTokenizer*>(tokenizer);
}

int Tokenize(Fts5Tokenizer* tokenizer, void* context, int flags, const char* text, int size,
             TokenCallback token) {
    try {
        return reinterpret_cast<TrigramTokenizer*>(tokenizer)->Tokenize(flags, text, size, context,
                                                                        token);
    } catch (const std::bad_alloc&) {
        return SQLITE_NOMEM;
    }
}

fts5_api* Fts5Api(Connection& db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* handle = nullptr;
    // The module hands its interface out through a pointer parameter of the engine's own type,
    // which Statement does not bind.
    if (sqlite3_prepare_v2(db.Handle(), "SELECT fts5(?1)", -1, &handle, nullptr) != SQLITE_OK)
        throw EngineError(db.LastError());
    sqlite3_bind_pointer(handle, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
    sqlite3_step(handle);
    sqlite3_finalize(handle);
    if (api == nullptr) throw EngineError("the engine has no full-text module");
    return api;
}

void AppendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
}

}  // namespace

unsigned char IndexFoldByte(unsigned char byte) {
    return FoldTable()[byte];
}

void RegisterSubstringTokenizer(Connection& db) {
    fts5_api* api = Fts5Api(db);
    fts5_tokenizer tokenizer{&CreateTokenizer, &DeleteTokenizer, &Tokenize};
    if (api->xCreateTokenizer(api, kTokenizerName, nullptr, &tokenizer, nullptr) != SQLITE_OK)
        throw EngineError(db.LastError());
}

bool HasSubstringIndex(Connection& db) {
    Statement find(db, kFindIndex);
    return find.Step() && find.ColumnView(0) == kCreateIndex && db.QueryInt(kHasState) == 1;
}

bool SubstringIndexComplete(Connection& db) {
    return HasSubstringIndex(db) && db.QueryInt(kIndexCurrent) == 1;
}

int64_t SubstringIndexSize(Connection& db) {
    if (!HasSubstringIndex(db)) return 0;
    return db.QueryInt(kIndexSize);
}

IndexBuildResult BuildSubstringIndex(MessageStore& store, const IndexBuildHook& hook) {
    Connection& db = store.Db();
    Transaction transaction(db);
    db.Execute("DROP TABLE IF EXISTS substring_index");
    db.Execute("DROP TABLE IF EXISTS substring_index_state");
    db.Execute(kCreateIndex);
    db.Execute(kCreateState);
    db.Execute(kPendingSize);
    // No merging while the messages go in: the segments are merged once, at the end.
    db.Execute(kMergeNever);
    db.Execute(kMergeCrisisNever);
    IndexBuildProgress progress{0, db.QueryInt("SELECT count(*) FROM messages")};
    SubstringIndexWriter writer(db, false);
    Statement rows(db, "SELECT ID, SUBJECT, MAIL FROM messages ORDER BY ID");
    for (;;) {
        if (progress.messages % kIndexProgressEvery == 0 && hook && hook(progress))
            return IndexBuildResult::Stopped;
        if (!rows.Step()) break;
        writer.Add(rows.ColumnInt64(0), rows.ColumnView(1), rows.ColumnView(2));
        ++progress.messages;
    }
    rows.Reset();
    db.Execute(kSetLastIdToLast);
    // One segment instead of the many the build leaves: a query then reads one list a trigram.
    db.Execute("INSERT INTO substring_index (substring_index) VALUES ('optimize')");
    // The engine's own merging again for what imports add later.
    db.Execute(kMergeDefault);
    db.Execute(kMergeCrisisDefault);
    transaction.Commit();
    return IndexBuildResult::Built;
}

bool DropSubstringIndex(MessageStore& store) {
    Connection& db = store.Db();
    Transaction transaction(db);
    if (db.QueryInt("SELECT count(*) FROM sqlite_schema WHERE name = 'substring_index'") == 0)
        return false;
    db.Execute("DROP TABLE substring_index");
    db.Execute("DROP TABLE IF EXISTS substring_index_state");
    transaction.Commit();
    return true;
}

SubstringIndexWriter::SubstringIndexWriter(Connection& db, bool keepLastId) : insert_(db, kInsert) {
    if (keepLastId) lastId_ = Statement(db, kSetLastId);
}

void SubstringIndexWriter::Add(int64_t id, std::string_view subject, std::string_view mail) {
    ResetOnExit reset(insert_);
    insert_.BindInt(1, id);
    insert_.BindText(2, subject);
    insert_.BindText(3, mail);
    insert_.Step();
    if (!lastId_.IsPrepared()) return;
    ResetOnExit resetLast(lastId_);
    lastId_.BindInt(1, id);
    lastId_.Step();
}

std::optional<IndexQuery> IndexQuery::Word(std::string_view word) {
    if (word.size() < 3) return std::nullopt;
    const auto& fold = FoldTable();
    std::vector<uint32_t> keys;
    std::string text = "(";
    // Trigrams that cover the word without overlapping, and the last one: a text holding them
    // all rarely lacks the word, and each trigram left out is a list the query need not read.
    for (size_t i = 2; i < word.size(); ++i) {
        if ((i - 2) % 3 != 0 && i + 1 != word.size()) continue;
        uint32_t key = 0;
        for (size_t k = i - 2; k <= i; ++k)
            key = (key << 8) | fold[static_cast<unsigned char>(word[k])];
        bool repeated = false;
        for (const uint32_t seen : keys) repeated = repeated || seen == key;
        if (repeated) continue;
        keys.push_back(key);
        if (text.size() > 1) text += " AND ";
        text += '"';
        for (int shift = 16; shift >= 0; shift -= 8)
            AppendHex(text, static_cast<unsigned char>(key >> shift));
        text += '"';
    }
    return IndexQuery(text + ")");
}

IndexQuery IndexQuery::And(const IndexQuery& a, const IndexQuery& b) {
    return IndexQuery("(" + a.text_ + " AND " + b.text_ + ")");
}

IndexQuery IndexQuery::Or(const IndexQuery& a, const IndexQuery& b) {
    return IndexQuery("(" + a.text_ + " OR " + b.text_ + ")");
}

std::optional<std::vector<int32_t>> IndexCandidates(Connection& db, const IndexQuery& query,
                                                    size_t maxCount, int64_t highestId) {
    Statement match(db, kMatch);
    match.BindText(1, query.Text());
    std::vector<int32_t> ids;
    const size_t checkAt = highestId > 0 ? std::max<size_t>(maxCount / 4, 1) : 0;
    while (match.Step()) {
        if (ids.size() >= maxCount) return std::nullopt;
        ids.push_back(match.ColumnInt(0));
        // IDs come in ascending order: a quarter of the allowance spent on a small part of the
        // IDs foretells far more candidates than allowed.
        if (ids.size() == checkAt && static_cast<double>(checkAt) * static_cast<double>(highestId) /
                                             static_cast<double>(std::max(ids.back(), 1)) >
                                         2.0 * static_cast<double>(maxCount)) {
            return std::nullopt;
        }
    }
    return ids;
}

}  // namespace tolvaro::store
