#include "core/store/SubstringIndex.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <unordered_map>

#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "core/util/Cp1250.h"
#include "core/util/UnicodeFold.h"
#include "core/util/UnicodeFoldRules.h"
#include "core/util/Utf8.h"

namespace tolvaro::store {

namespace {

// The tokenizer of the first versions' full-text index, which the engine needs to drop it.
constexpr const char* kTokenizerName = "tolvaro_trigram";

// For every trigram, the IDs of the messages that hold it, ascending, in chunks of a few
// kilobytes. A chunk's key holds the trigram in its upper bits and the chunk's first ID in the
// lower 32, so a trigram's chunks lie together in ID order and a query reads them in one range;
// the count and the last ID let a query skip a chunk without decoding it. The IDs after the
// first are stored as differences from the one before, seven bits a byte.
constexpr const char* kCreatePostings =
    "CREATE TABLE substring_postings (key INTEGER PRIMARY KEY, count INTEGER NOT NULL,"
    " last_id INTEGER NOT NULL, ids BLOB NOT NULL)";
// The ID of the last message whose trigrams are stored: a message written by a program that does
// not keep the index (an older build) makes the index incomplete, which this tells, and the
// messages a writer holds in memory until its commit are the ones after it.
constexpr const char* kCreateState =
    "CREATE TABLE substring_postings_state (id INTEGER PRIMARY KEY, last_id INTEGER NOT NULL);"
    "INSERT INTO substring_postings_state (id, last_id) VALUES (1, 0)";
// The messages whose subject and text hold kLongText bytes or more, with those bytes: a search's
// judges share their candidates by the bytes they read, and the few long messages are most of
// them. Only that: a message missing here (written by a program that does not keep the table)
// is judged as any other, and the search finds the same.
constexpr const char* kCreateLongTexts =
    "CREATE TABLE substring_long_texts (id INTEGER PRIMARY KEY, bytes INTEGER NOT NULL)";
constexpr const char* kHasLongTexts =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'substring_long_texts'";
constexpr const char* kAddLongText =
    "INSERT OR REPLACE INTO substring_long_texts (id, bytes) VALUES (?, ?)";
constexpr const char* kLongTexts = "SELECT id, bytes FROM substring_long_texts ORDER BY id";
constexpr const char* kFindPostings =
    "SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'substring_postings'";
constexpr const char* kHasState =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'substring_postings_state'";
// The index of the program's first versions: a full-text table of the engine, which this program
// no longer keeps current; it is dropped with the next build.
constexpr const char* kHasFullTextIndex =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'substring_index'";
constexpr const char* kIndexCurrent =
    "SELECT (SELECT last_id FROM substring_postings_state) ="
    " (SELECT coalesce(max(ID), 0) FROM messages)";
constexpr const char* kLastIndexed = "SELECT last_id FROM substring_postings_state";
constexpr const char* kHighestId = "SELECT coalesce(max(ID), 0) FROM messages";
constexpr const char* kSetLastId = "UPDATE substring_postings_state SET last_id = ? WHERE id = 1";
constexpr const char* kSetLastIdToLast =
    "UPDATE substring_postings_state SET last_id = (SELECT coalesce(max(ID), 0) FROM messages)"
    " WHERE id = 1";
constexpr const char* kInsertChunk =
    "INSERT INTO substring_postings (key, count, last_id, ids) VALUES (?, ?, ?, ?)";
constexpr const char* kLastChunk =
    "SELECT key, count, last_id, ids FROM substring_postings WHERE key BETWEEN ? AND ?"
    " ORDER BY key DESC LIMIT 1";
constexpr const char* kUpdateChunk =
    "UPDATE substring_postings SET count = ?, last_id = ?, ids = ? WHERE key = ?";
constexpr const char* kChunkCounts =
    "SELECT coalesce(sum(count), 0) FROM substring_postings WHERE key BETWEEN ? AND ?";
constexpr const char* kChunks =
    "SELECT key, last_id, ids FROM substring_postings WHERE key BETWEEN ? AND ?";
// In its aggregate rows dbstat gives a b-tree's pages in pageno and their bytes in pgsize, which
// the engine (3.40) sums in 32 bits: an index above 2 GiB would come out negative. The pages
// times the page size do not wrap.
constexpr const char* kIndexPages =
    "SELECT coalesce(sum(pageno), 0)"
    " FROM dbstat('main', 1) WHERE name IN"
    " ('substring_postings', 'substring_postings_state', 'substring_long_texts',"
    " 'substring_postings_pages', "
    "'substring_index_data',"
    " 'substring_index_idx', 'substring_index_config', 'substring_index_state')";

// The index's pages as counted when the index last changed, and the last message indexed then: a
// build counts them once (through dbstat, which reads every page), every writer's flush adds the
// pages its writes took, so that the size is told without reading the index. A program that
// keeps the index but not this count moves the state's last ID past the count's: the size is
// then read through dbstat again.
constexpr const char* kCreatePages =
    "CREATE TABLE substring_postings_pages (id INTEGER PRIMARY KEY, pages INTEGER NOT NULL,"
    " last_id INTEGER NOT NULL)";
constexpr const char* kHasPages =
    "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'substring_postings_pages'";
constexpr const char* kCountedPages =
    "SELECT p.pages FROM substring_postings_pages p, substring_postings_state s"
    " WHERE p.id = 1 AND p.last_id = s.last_id";
constexpr const char* kSetPages =
    "INSERT OR REPLACE INTO substring_postings_pages (id, pages, last_id)"
    " VALUES (1, ?, (SELECT last_id FROM substring_postings_state))";
constexpr const char* kAddPages =
    "UPDATE substring_postings_pages SET pages = pages + ?,"
    " last_id = (SELECT last_id FROM substring_postings_state) WHERE id = 1";

constexpr uint32_t kTrigrams = uint32_t{1} << 24;
// A chunk is closed at this many bytes of differences: small enough to be skipped when it holds
// no candidate, large enough that the rows cost little beside the IDs.
constexpr size_t kChunkBytes = 4000;
// What a writer holds in memory before it writes it out, also inside a transaction.
constexpr size_t kPendingBytes = size_t{64} << 20;
// Judging a candidate (a seek in the table and the matcher over its text) costs about as much
// as decoding this many IDs of a list: a list is read while it is expected to drop more
// candidates than this share of its length.
constexpr double kReadsPerCandidate = 512;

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

// The fold of UTF-8 text: the one coarser than every comparison of the search.
constexpr unicode::Folds kUnicodeIndexFolds = unicode::kFoldCase | unicode::kFoldDiacritics;

// A UTF-8 text is folded before it is cut, and its bytes are then taken as they are.
const std::array<unsigned char, 256>& SameBytes() {
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b) t[b] = static_cast<unsigned char>(b);
        return t;
    }();
    return table;
}

// Folded(text, folds) for a short text (a word, a character or two), by the same rules
// character by character and composed as Folded composes, but without the table of each
// combination of folds that Folded fills at its first use: that costs a short command more than
// its whole query. Each byte of invalid UTF-8 becomes U+FFFD, as in Folded.
std::string FoldedFew(std::u32string_view characters, unicode::Folds folds) {
    std::u32string folded;
    for (const char32_t ch : characters) folded += unicode::FoldCharacter(ch, folds);
    std::string bytes;
    for (const char32_t ch : folded) utf8::Append(bytes, ch);
    if (std::any_of(folded.begin(), folded.end(), unicode::MayChangeWhenComposed))
        unicode::Compose(bytes);
    return bytes;
}

std::string FoldedFew(std::string_view text, unicode::Folds folds) {
    std::u32string characters;
    for (size_t at = 0; at < text.size();) {
        const size_t from = at;
        const std::optional<char32_t> ch = utf8::Decode(text, at);
        if (!ch) at = from + 1;
        characters += ch ? *ch : U'\uFFFD';
    }
    return FoldedFew(std::u32string_view(characters), folds);
}

std::string Utf8Of(std::u32string_view characters) {
    std::string bytes;
    for (const char32_t ch : characters) utf8::Append(bytes, ch);
    return bytes;
}

// Characters that composition may join to the one before them though no fold drops them as
// marks: the vowels and finals of Hangul's jamo, some vowel signs of Indic scripts. Between two
// such a mark may stand that the index's fold drops, so that the index's text composes them
// where the compared form of the search does not ("\u1100\u0301\u1161" holds "\u1161" for the
// search, while the index sees "\uAC00").
const std::u32string& LaterHalvesOfCompositions() {
    static const std::u32string halves = [] {
        std::u32string found;
        for (const char32_t ch : unicode::CharactersThatMayChangeWhenComposed()) {
            if (ch >= 0xD800 && ch <= 0xDFFF) continue;
            const std::u32string_view character(&ch, 1);
            // Replaced by composition even alone: never in a folded text.
            if (FoldedFew(character, unicode::kFoldNothing) != Utf8Of(character)) continue;
            if (FoldedFew(character, unicode::kFoldDiacritics).empty()) continue;
            found += ch;
        }
        return found;
    }();
    return halves;
}

std::optional<char32_t> OneCharacter(std::string_view text) {
    size_t at = 0;
    const auto ch = utf8::Decode(text, at);
    if (!ch || at != text.size()) return std::nullopt;
    return *ch;
}

bool IsLaterHalf(std::string_view character) {
    const std::optional<char32_t> ch = OneCharacter(character);
    return ch && LaterHalvesOfCompositions().find(*ch) != std::u32string::npos;
}

bool ComposesWithALaterHalf(std::string_view character) {
    const std::optional<char32_t> ch = OneCharacter(character);
    if (!ch) return false;
    for (const char32_t half : LaterHalvesOfCompositions()) {
        const char32_t pair[2] = {*ch, half};
        const std::u32string_view both(pair, 2);
        if (FoldedFew(both, unicode::kFoldNothing) != Utf8Of(both)) return true;
    }
    return false;
}

size_t FirstCharacterLength(std::string_view text) {
    size_t at = 0;
    if (!utf8::Decode(text, at)) return 1;
    return at;
}

size_t LastCharacterStart(std::string_view text) {
    size_t start = text.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    return start;
}

// A folded word without the characters at its ends that composition may join to the text
// around it (see LaterHalvesOfCompositions): the trigrams of what is left are in every text the
// search finds the word in.
std::string_view WithoutComposableEnds(std::string_view folded) {
    while (!folded.empty() && IsLaterHalf(folded.substr(0, FirstCharacterLength(folded))))
        folded.remove_prefix(FirstCharacterLength(folded));
    while (!folded.empty() && ComposesWithALaterHalf(folded.substr(LastCharacterStart(folded))))
        folded.remove_suffix(folded.size() - LastCharacterStart(folded));
    return folded;
}

TextEncoding TextsOf(Connection& db) {
    return EncodingOfFormat(db.QueryInt("PRAGMA user_version"));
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
    if (api == nullptr) throw EngineError(EngineFault::NoFullTextModule);
    return api;
}

void PutVarint(std::string& out, uint32_t value) {
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
}

int64_t KeyOf(uint32_t trigram, int32_t firstId) {
    return (static_cast<int64_t>(trigram) << 32) | static_cast<int64_t>(firstId);
}

struct FreeDeleter {
    void operator()(uint32_t* p) const { std::free(p); }
};

}  // namespace

// The last stored chunk of a trigram, grown by the IDs of a new chunk that follows it.
class StoredTails {
  public:
    explicit StoredTails(Connection& db) : last_(db, kLastChunk), update_(db, kUpdateChunk) {}

    // False when the last stored chunk is missing or too full: the new one is then written
    // as a chunk of its own.
    bool AppendTo(int64_t key, int32_t count, int32_t lastId, std::string_view ids) {
        const auto firstId = static_cast<int32_t>(key & 0xFFFFFFFF);
        ResetOnExit resetLast(last_);
        last_.BindInt(1, key & ~int64_t{0xFFFFFFFF});
        last_.BindInt(2, key - 1);
        if (!last_.Step()) return false;
        const std::string_view stored = last_.ColumnView(3);
        const int32_t storedLast = last_.ColumnInt(2);
        if (storedLast >= firstId || stored.size() + ids.size() + 5 > kChunkBytes) return false;
        merged_.assign(stored);
        PutVarint(merged_, static_cast<uint32_t>(firstId - storedLast));
        merged_.append(ids);
        const int64_t storedKey = last_.ColumnInt64(0);
        const int64_t storedCount = last_.ColumnInt64(1);
        last_.Reset();
        ResetOnExit resetUpdate(update_);
        update_.BindInt(1, storedCount + count);
        update_.BindInt(2, lastId);
        update_.BindBlob(3, merged_);
        update_.BindInt(4, storedKey);
        update_.Step();
        return true;
    }

  private:
    Statement last_;
    Statement update_;
    std::string merged_;
};

// The messages' trigrams gathered in memory, list by list, until they are written out in the
// order of the keys, which appends to each trigram's run of chunks.
class PostingBuffer {
  public:
    PostingBuffer() : slotOf_(static_cast<uint32_t*>(std::calloc(kTrigrams, sizeof(uint32_t)))) {
        if (!slotOf_) throw std::bad_alloc();
    }

    // IDs come ascending; the subject and the text of a message are added under one stamp, so
    // a trigram in both lists the message once. The texts are cut separately, as the matcher
    // reads each from its start. Each byte is taken through the fold.
    void Add(int32_t id, std::string_view text, uint32_t stamp,
             const std::array<unsigned char, 256>& fold) {
        uint32_t* slotOf = slotOf_.get();
        uint32_t key = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            key = ((key << 8) | fold[static_cast<unsigned char>(text[i])]) & (kTrigrams - 1);
            if (i < 2) continue;
            uint32_t& slot = slotOf[key];
            if (slot == 0) {
                lists_.emplace_back();
                lists_.back().trigram = key;
                slot = static_cast<uint32_t>(lists_.size());
            }
            OpenList& list = lists_[slot - 1];
            if (list.stamp == stamp) continue;
            list.stamp = stamp;
            if (list.count == 0) {
                list.firstId = id;
                pending_ += 32;
            } else {
                const size_t before = list.ids.size();
                PutVarint(list.ids, static_cast<uint32_t>(id - list.lastId));
                pending_ += list.ids.size() - before;
            }
            list.lastId = id;
            ++list.count;
            if (list.ids.size() >= kChunkBytes) Close(list);
        }
    }

    size_t PendingBytes() const { return pending_; }

    // Writes every chunk, the open ones closed, in key order. With `tails`, a trigram's first
    // chunk here is appended to the trigram's last stored chunk while both fit in one: an
    // import commits often, and without this every commit would leave a small chunk for each
    // trigram it touched.
    void WriteTo(Statement& insert, StoredTails* tails) {
        for (OpenList& list : lists_) {
            if (list.count > 0) Close(list);
        }
        std::sort(closed_.begin(), closed_.end(),
                  [](const Chunk& a, const Chunk& b) { return a.key < b.key; });
        int64_t previousTrigram = -1;
        for (const Chunk& chunk : closed_) {
            const int64_t trigram = chunk.key >> 32;
            const bool first = trigram != previousTrigram;
            previousTrigram = trigram;
            if (tails && first && tails->AppendTo(chunk.key, chunk.count, chunk.lastId, chunk.ids))
                continue;
            ResetOnExit reset(insert);
            insert.BindInt(1, chunk.key);
            insert.BindInt(2, chunk.count);
            insert.BindInt(3, chunk.lastId);
            insert.BindBlob(4, chunk.ids);
            insert.Step();
        }
        closed_.clear();
        pending_ = 0;
    }

    // Forgets what was gathered (a rolled-back transaction took its messages away).
    void Discard() {
        for (OpenList& list : lists_) {
            list.count = 0;
            list.ids.clear();
        }
        closed_.clear();
        pending_ = 0;
    }

  private:
    struct OpenList {
        uint32_t trigram = 0;
        uint32_t stamp = 0;
        int32_t firstId = 0;
        int32_t lastId = 0;
        int32_t count = 0;
        std::string ids;
    };
    struct Chunk {
        int64_t key;
        int32_t count;
        int32_t lastId;
        std::string ids;
    };

    void Close(OpenList& list) {
        closed_.push_back(
            {KeyOf(list.trigram, list.firstId), list.count, list.lastId, std::move(list.ids)});
        list.ids = std::string();
        list.count = 0;
    }

    std::unique_ptr<uint32_t, FreeDeleter> slotOf_;  // a trigram's list in lists_, from 1
    std::vector<OpenList> lists_;
    std::vector<Chunk> closed_;
    size_t pending_ = 0;
};

namespace {

// The stored lists, read for a query.
class StoredLists {
  public:
    explicit StoredLists(Connection& db) : counts_(db, kChunkCounts), chunks_(db, kChunks) {}

    int64_t Count(uint32_t trigram) {
        ResetOnExit reset(counts_);
        counts_.BindInt(1, KeyOf(trigram, 0));
        counts_.BindInt(2, KeyOf(trigram, INT32_MAX));
        return counts_.Step() ? counts_.ColumnInt64(0) : 0;
    }

    // The trigram's IDs; with `within` (ascending) only those in it, and chunks holding none of
    // it are not decoded.
    std::vector<int32_t> Read(uint32_t trigram, const std::vector<int32_t>* within) {
        std::vector<int32_t> ids;
        ResetOnExit reset(chunks_);
        chunks_.BindInt(1, KeyOf(trigram, 0));
        chunks_.BindInt(2, KeyOf(trigram, INT32_MAX));
        size_t next = 0;  // the first of `within` not yet passed
        int64_t previousLast = 0;
        while (chunks_.Step()) {
            const auto first = static_cast<int32_t>(chunks_.ColumnInt64(0) & 0xFFFFFFFF);
            const int64_t storedLast = chunks_.ColumnInt64(1);
            // IDs ascend within a trigram's list, which the intersections rely on; a damaged
            // file that breaks this is refused (the search then reads every message).
            if (first <= previousLast || storedLast < first || storedLast > INT32_MAX)
                throw EngineError(EngineFault::SubstringIndexDamaged);
            previousLast = storedLast;
            const auto last = static_cast<int32_t>(storedLast);
            if (within) {
                while (next < within->size() && (*within)[next] < first) ++next;
                if (next == within->size()) break;
                if ((*within)[next] > last) continue;
            }
            const std::string_view bytes = chunks_.ColumnView(2);
            int32_t id = first;
            size_t at = 0;
            for (;;) {
                if (!within) {
                    ids.push_back(id);
                } else {
                    while (next < within->size() && (*within)[next] < id) ++next;
                    if (next < within->size() && (*within)[next] == id) ids.push_back(id);
                }
                if (at >= bytes.size()) break;
                uint32_t delta = 0;
                for (int shift = 0; at < bytes.size(); shift += 7) {
                    const auto byte = static_cast<unsigned char>(bytes[at++]);
                    delta |= static_cast<uint32_t>(byte & 0x7F) << shift;
                    if ((byte & 0x80) == 0 || shift >= 28) break;
                }
                if (delta == 0 || delta > static_cast<uint32_t>(last - id))
                    throw EngineError(EngineFault::SubstringIndexDamaged);
                id += static_cast<int32_t>(delta);
            }
            if (id != last) throw EngineError(EngineFault::SubstringIndexDamaged);
        }
        return ids;
    }

  private:
    Statement counts_;
    Statement chunks_;
};

std::vector<int32_t> Intersection(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> out;
    std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

std::vector<int32_t> Union(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    std::vector<int32_t> out;
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

// A query's evaluation: the messages, the counts of its trigrams read once.
class Evaluation {
  public:
    Evaluation(Connection& db, int64_t messages)
        : lists_(db), messages_(std::max<int64_t>(messages, 1)) {}

    int64_t CountOf(uint32_t trigram) {
        const auto known = counts_.find(trigram);
        if (known != counts_.end()) return known->second;
        return counts_[trigram] = lists_.Count(trigram);
    }

    // How many messages the node would give if its trigrams fell independently: a guess, low
    // where a word's trigrams go together, used only to give up early on a query that would
    // give far more candidates than allowed.
    double Estimate(const IndexQuery::Node& node) {
        if (node.anyOf) {
            double sum = 0;
            for (const IndexQuery::Node& part : node.parts) sum += Estimate(part);
            return std::min(sum, static_cast<double>(messages_));
        }
        double share = 1;
        for (const uint32_t trigram : node.trigrams)
            share *= static_cast<double>(CountOf(trigram)) / static_cast<double>(messages_);
        for (const IndexQuery::Node& part : node.parts)
            share *= Estimate(part) / static_cast<double>(messages_);
        return share * static_cast<double>(messages_);
    }

    // The node's IDs, or nothing as soon as an OR at the top has more than `most`: its parts
    // only add to it, and the largest (by the estimate) are read first, so that a request the
    // index cannot narrow costs the prefilter little beside the scan it falls back to.
    std::optional<std::vector<int32_t>> IdsAtMost(const IndexQuery::Node& node, size_t most) {
        if (!node.anyOf) return Ids(node);
        std::vector<std::pair<double, const IndexQuery::Node*>> parts;
        for (const IndexQuery::Node& part : node.parts) parts.push_back({Estimate(part), &part});
        std::sort(parts.begin(), parts.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<int32_t> ids;
        for (const auto& [estimate, part] : parts) {
            ids = Union(ids, Ids(*part));
            if (ids.size() > most) return std::nullopt;
        }
        return ids;
    }

    std::vector<int32_t> Ids(const IndexQuery::Node& node) {
        if (node.anyOf) {
            std::vector<int32_t> ids;
            for (const IndexQuery::Node& part : node.parts) ids = Union(ids, Ids(part));
            return ids;
        }
        std::vector<std::vector<int32_t>> parts;
        for (const IndexQuery::Node& part : node.parts) parts.push_back(Ids(part));
        std::sort(parts.begin(), parts.end(),
                  [](const auto& a, const auto& b) { return a.size() < b.size(); });
        // The rarest trigrams first: each later list is read only among the candidates left.
        std::vector<std::pair<int64_t, uint32_t>> trigrams;
        for (const uint32_t trigram : node.trigrams)
            trigrams.push_back({CountOf(trigram), trigram});
        std::sort(trigrams.begin(), trigrams.end());
        std::optional<std::vector<int32_t>> ids;
        size_t nextPart = 0;
        if (!parts.empty() &&
            (trigrams.empty() || static_cast<int64_t>(parts[0].size()) <= trigrams[0].first)) {
            ids = std::move(parts[0]);
            nextPart = 1;
        }
        for (const auto& [count, trigram] : trigrams) {
            if (ids && !Worth(ids->size(), count)) break;
            ids = lists_.Read(trigram, ids ? &*ids : nullptr);
            if (ids->empty()) return {};
        }
        for (; nextPart < parts.size(); ++nextPart) ids = Intersection(*ids, parts[nextPart]);
        return ids ? std::move(*ids) : std::vector<int32_t>();
    }

  private:
    bool Worth(size_t candidates, int64_t count) const {
        const double dropped = static_cast<double>(candidates) *
                               static_cast<double>(messages_ - std::min(count, messages_)) /
                               static_cast<double>(messages_);
        return dropped * kReadsPerCandidate > static_cast<double>(count);
    }

    StoredLists lists_;
    int64_t messages_;
    std::unordered_map<uint32_t, int64_t> counts_;
};

bool HasPostings(Connection& db) {
    Statement find(db, kFindPostings);
    return find.Step() && find.ColumnView(0) == kCreatePostings && db.QueryInt(kHasState) == 1;
}

bool HasFullTextIndex(Connection& db) {
    return db.QueryInt(kHasFullTextIndex) == 1;
}

void DropEveryForm(Connection& db) {
    db.Execute("DROP TABLE IF EXISTS substring_long_texts");
    db.Execute("DROP TABLE IF EXISTS substring_postings_pages");
    db.Execute("DROP TABLE IF EXISTS substring_postings");
    db.Execute("DROP TABLE IF EXISTS substring_postings_state");
    db.Execute("DROP TABLE IF EXISTS substring_index");
    db.Execute("DROP TABLE IF EXISTS substring_index_state");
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
    return HasPostings(db) || HasFullTextIndex(db);
}

bool SubstringIndexOutdated(Connection& db) {
    return !HasPostings(db) && HasFullTextIndex(db);
}

bool SubstringIndexComplete(Connection& db) {
    return HasPostings(db) && db.QueryInt(kIndexCurrent) == 1;
}

int64_t SubstringIndexSize(Connection& db) {
    if (!HasSubstringIndex(db)) return 0;
    std::optional<int64_t> pages;
    if (HasPostings(db) && db.QueryInt(kHasPages) == 1) {
        Statement counted(db, kCountedPages);
        if (counted.Step()) pages = counted.ColumnInt64(0);
    }
    if (!pages) pages = db.QueryInt(kIndexPages);
    return *pages * db.QueryInt("PRAGMA page_size");
}

IndexBuildResult BuildSubstringIndex(MessageStore& store, const IndexBuildHook& hook) {
    // A search elsewhere reads the messages as they were while the index is written.
    store.LetReadersGoOn();
    Connection& db = store.Db();
    Transaction transaction(db);
    DropEveryForm(db);
    db.Execute(kCreatePostings);
    db.Execute(kCreateState);
    db.Execute(kCreateLongTexts);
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
    writer.Flush();
    db.Execute(kSetLastIdToLast);
    // Pointer maps (auto-vacuum) would be counted with the index's pages as they grow.
    if (db.QueryInt("PRAGMA auto_vacuum") == 0) {
        db.Execute(kCreatePages);
        Statement setPages(db, kSetPages);
        setPages.BindInt(1, db.QueryInt(kIndexPages));
        setPages.Step();
    }
    transaction.Commit();
    return IndexBuildResult::Built;
}

bool DropSubstringIndex(MessageStore& store) {
    Connection& db = store.Db();
    Transaction transaction(db);
    if (db.QueryInt("SELECT count(*) FROM sqlite_schema WHERE name IN ('substring_postings',"
                    " 'substring_index')") == 0)
        return false;
    DropEveryForm(db);
    transaction.Commit();
    return true;
}

SubstringIndexWriter::SubstringIndexWriter(Connection& db, bool appendToStored) {
    // A database holding only the first versions' index gets nothing: that index is no longer
    // kept, and its own record of its last message tells those versions it is incomplete.
    if (!HasPostings(db)) return;
    buffer_ = std::make_unique<PostingBuffer>();
    insert_ = Statement(db, kInsertChunk);
    lastId_ = Statement(db, kSetLastId);
    if (appendToStored) tails_ = std::make_unique<StoredTails>(db);
    if (db.QueryInt(kHasLongTexts) == 1) addLongText_ = Statement(db, kAddLongText);
    if (db.QueryInt(kHasPages) == 1) addPages_ = Statement(db, kAddPages);
    db_ = &db;
    // An index already missing messages stays marked so: the messages added now would move its
    // record past the missing ones.
    intact_ = db.QueryInt(kIndexCurrent) == 1;
    lastAdded_ = db.QueryInt(kLastIndexed);
    texts_ = TextsOf(db);
}

SubstringIndexWriter::~SubstringIndexWriter() = default;

void SubstringIndexWriter::Add(int64_t id, std::string_view subject, std::string_view mail) {
    if (!buffer_) return;
    // IDs only grow, but for the messages of a transaction rolled back: the next ones take
    // their IDs again, and what was gathered of them is gone.
    if (id <= lastAdded_) {
        buffer_->Discard();
        longTexts_.clear();
    }
    lastAdded_ = id;
    if (subject.size() + mail.size() >= kLongText)
        longTexts_.push_back({id, static_cast<int64_t>(subject.size() + mail.size())});
    gathered_ = true;
    ++stamp_;
    if (texts_ == TextEncoding::Utf8) {
        unicode::FoldInto(folded_, subject, kUnicodeIndexFolds);
        buffer_->Add(static_cast<int32_t>(id), folded_, stamp_, SameBytes());
        unicode::FoldInto(folded_, mail, kUnicodeIndexFolds);
        buffer_->Add(static_cast<int32_t>(id), folded_, stamp_, SameBytes());
    } else {
        buffer_->Add(static_cast<int32_t>(id), subject, stamp_, FoldTable());
        buffer_->Add(static_cast<int32_t>(id), mail, stamp_, FoldTable());
    }
    if (buffer_->PendingBytes() >= kPendingBytes) Flush();
}

namespace {

// The pages of the file in use: every page but the free ones and the one the engine keeps for its
// locks (at 1 GiB), which belongs to no table.
int64_t UsedPages(Connection& db) {
    const int64_t pages = db.QueryInt("PRAGMA page_count");
    const int64_t lockPage = (int64_t{1} << 30) / db.QueryInt("PRAGMA page_size") + 1;
    return pages - db.QueryInt("PRAGMA freelist_count") - (pages >= lockPage ? 1 : 0);
}

}  // namespace

void SubstringIndexWriter::Flush() {
    if (!buffer_ || !gathered_) return;
    // Between the two counts only the index is written: what the file's pages in use grew by is
    // what the index took.
    const int64_t usedBefore = addPages_.IsPrepared() ? UsedPages(*db_) : 0;
    buffer_->WriteTo(insert_, tails_.get());
    gathered_ = false;
    if (addLongText_.IsPrepared()) {
        for (const auto& [id, bytes] : longTexts_) {
            ResetOnExit reset(addLongText_);
            addLongText_.BindInt(1, id);
            addLongText_.BindInt(2, bytes);
            addLongText_.Step();
        }
    }
    longTexts_.clear();
    if (intact_) {
        ResetOnExit reset(lastId_);
        lastId_.BindInt(1, lastAdded_);
        lastId_.Step();
    }
    if (addPages_.IsPrepared()) {
        ResetOnExit reset(addPages_);
        addPages_.BindInt(1, UsedPages(*db_) - usedBefore);
        addPages_.Step();
    }
}

std::optional<IndexQuery> IndexQuery::Word(std::string_view word, TextEncoding encoding) {
    std::string folded;
    if (encoding == TextEncoding::Utf8) {
        folded = FoldedFew(word, kUnicodeIndexFolds);
        word = WithoutComposableEnds(folded);
    }
    if (word.size() < 3) return std::nullopt;
    const auto& fold = encoding == TextEncoding::Utf8 ? SameBytes() : FoldTable();
    Node node;
    for (size_t i = 2; i < word.size(); ++i) {
        uint32_t key = 0;
        for (size_t k = i - 2; k <= i; ++k)
            key = (key << 8) | fold[static_cast<unsigned char>(word[k])];
        if (std::find(node.trigrams.begin(), node.trigrams.end(), key) == node.trigrams.end())
            node.trigrams.push_back(key);
    }
    return IndexQuery(std::move(node));
}

IndexQuery IndexQuery::And(const IndexQuery& a, const IndexQuery& b) {
    Node node;
    for (const Node* side : {&a.root_, &b.root_}) {
        if (side->anyOf) {
            node.parts.push_back(*side);
        } else {
            node.trigrams.insert(node.trigrams.end(), side->trigrams.begin(), side->trigrams.end());
            node.parts.insert(node.parts.end(), side->parts.begin(), side->parts.end());
        }
    }
    return IndexQuery(std::move(node));
}

IndexQuery IndexQuery::Or(const IndexQuery& a, const IndexQuery& b) {
    Node node;
    node.anyOf = true;
    for (const Node* side : {&a.root_, &b.root_}) {
        if (side->anyOf) {
            node.parts.insert(node.parts.end(), side->parts.begin(), side->parts.end());
        } else {
            node.parts.push_back(*side);
        }
    }
    return IndexQuery(std::move(node));
}

std::optional<std::vector<int32_t>> IndexCandidates(Connection& db, const IndexQuery& query,
                                                    size_t maxCount) {
    const int64_t highest = db.QueryInt(kHighestId);
    const int64_t lastIndexed = std::min(db.QueryInt(kLastIndexed), highest);
    Evaluation evaluation(db, highest);
    if (maxCount < static_cast<size_t>(highest) &&
        evaluation.Estimate(query.Root()) > 2.0 * static_cast<double>(maxCount))
        return std::nullopt;
    std::optional<std::vector<int32_t>> found = evaluation.IdsAtMost(query.Root(), maxCount);
    if (!found) return std::nullopt;
    std::vector<int32_t>& ids = *found;
    // Messages a writer still holds in memory (or that a program without the index wrote) are
    // not in the lists: each may answer.
    for (int64_t id = lastIndexed + 1; id <= highest && ids.size() <= maxCount; ++id)
        ids.push_back(static_cast<int32_t>(id));
    if (ids.size() > maxCount) return std::nullopt;
    return std::move(ids);
}

std::vector<LongText> LongTexts(Connection& db) {
    std::vector<LongText> texts;
    if (!HasPostings(db) || db.QueryInt(kHasLongTexts) != 1) return texts;
    Statement rows(db, kLongTexts);
    while (rows.Step()) texts.push_back({rows.ColumnInt(0), rows.ColumnInt64(1)});
    return texts;
}

SubstringIndexInfo SubstringIndexInfoOf(Connection& db) {
    SubstringIndexInfo info;
    info.present = HasSubstringIndex(db);
    if (!info.present) return info;
    info.bytes = SubstringIndexSize(db);
    info.outdated = SubstringIndexOutdated(db);
    info.complete = SubstringIndexComplete(db);
    return info;
}

}  // namespace tolvaro::store
