// The optional substring index of a database: for every three consecutive bytes of a message's
// subject and text, folded (upper case by the locale's map, then diacritics removed), the
// messages that hold them. In a database of UTF-8 texts the fold is unicode::FoldInto's with
// kFoldCase and kFoldDiacritics, and the trigrams are three bytes of the folded UTF-8; code page
// 1250 files keep their byte fold and their postings as they were. It lives in the database file as
// a table of posting lists of our own (see SubstringIndex.cpp); the search uses it only to narrow
// the messages it then reads and judges as always. The program's first versions kept it in a
// full-text table of the engine with a tokenizer of ours; such an index is recognised, reported and
// replaced by a build.
//
// Every byte counts, spaces and line ends included, and subject and text are cut into trigrams
// separately, just as the matcher reads each of them from its start. The folding is coarser
// than any comparison the search makes (with or without case, with or without diacritics), so
// a word the search finds in a text has all its folded trigrams in the text's trigrams.
//
// The index is built on request and kept current by MessageWriter; a database without it works
// as before.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/Sqlite.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::store {

class MessageStore;

// The byte as the index holds it: UpperByte, then FoldDiacriticsByte.
unsigned char IndexFoldByte(unsigned char byte);

// Makes the first versions' tokenizer known to the connection: the engine cannot drop their
// full-text index without it. Throws EngineError.
void RegisterSubstringTokenizer(Connection& db);

// Whether the database holds the index, in the form this program builds or in the full-text
// form of the program's first versions.
bool HasSubstringIndex(Connection& db);
// Whether what it holds is only the first versions' form, which this program neither reads nor
// keeps current: a build replaces it.
bool SubstringIndexOutdated(Connection& db);
// Whether it is in this program's form and holds every message: false when messages were added
// by a program that does not keep the index. The search then reads every message, until the
// index is built again.
bool SubstringIndexComplete(Connection& db);

// The bytes of the file the index takes (its pages), 0 without the index: counted as the index
// changed, or, for an index without the count or changed by a program that does not keep it,
// through every page of the index. Throws EngineError.
int64_t SubstringIndexSize(Connection& db);

// Whether the database has the index, and its size and state, as the information shows them.
struct SubstringIndexInfo {
    bool present = false;
    int64_t bytes = 0;
    bool outdated = false;
    bool complete = true;
};
SubstringIndexInfo SubstringIndexInfoOf(Connection& db);

// A message whose subject and text hold this many bytes or more is recorded with its bytes by
// the index (LongTexts).
constexpr size_t kLongText = size_t{64} << 10;
struct LongText {
    int32_t id = 0;
    int64_t bytes = 0;
};
// The long messages the index recorded, ascending by ID; none without the index or without the
// record (an index built before it). Throws EngineError.
std::vector<LongText> LongTexts(Connection& db);

struct IndexBuildProgress {
    int64_t messages = 0;  // indexed so far
    int64_t total = 0;     // in the database when the build began
};

enum class IndexBuildResult { Built, Stopped };

// Before the first message and after every kIndexProgressEvery messages: true stops the build.
using IndexBuildHook = std::function<bool(const IndexBuildProgress&)>;
constexpr int64_t kIndexProgressEvery = 1000;

// Builds the index afresh (an index there before is replaced) in one transaction: a stop, an
// error or a killed process leaves the database as it was, with the old index or none. Throws
// EngineError (the file is read-only, the disk is full).
IndexBuildResult BuildSubstringIndex(MessageStore& store, const IndexBuildHook& hook);

// Removes the index; false when there was none. Throws EngineError.
bool DropSubstringIndex(MessageStore& store);

class PostingBuffer;
class StoredTails;

// Adds messages to the index, for the import, inside the transactions that insert them. It
// gathers them in memory and writes them out with Flush, which the writer of the messages calls
// before each commit (and which it does itself when much is gathered); until then a query takes
// the messages after the last one written for candidates.
class SubstringIndexWriter {
  public:
    // Does nothing when the database has no index of this program's form. appendToStored
    // (for imports) grows the last stored chunk of a trigram instead of adding a small one
    // each commit; the build, which writes into an empty table, has nothing to append to. The
    // texts are folded for the encoding the database's format gives. Throws EngineError.
    explicit SubstringIndexWriter(Connection& db, bool appendToStored = true);
    ~SubstringIndexWriter();
    SubstringIndexWriter(const SubstringIndexWriter&) = delete;
    SubstringIndexWriter& operator=(const SubstringIndexWriter&) = delete;
    // Throws EngineError.
    void Add(int64_t id, std::string_view subject, std::string_view mail);
    // Throws EngineError.
    void Flush();

  private:
    std::unique_ptr<PostingBuffer> buffer_;
    std::unique_ptr<StoredTails> tails_;
    Statement insert_;
    Statement lastId_;
    // Prepared where the index records its long messages; those added since the last Flush.
    Statement addLongText_;
    // Prepared where the index counts its pages.
    Statement addPages_;
    Connection* db_ = nullptr;
    std::vector<std::pair<int64_t, int64_t>> longTexts_;
    bool intact_ = false;
    uint32_t stamp_ = 0;
    int64_t lastAdded_ = 0;
    bool gathered_ = false;  // messages added since the last Flush
    TextEncoding texts_ = TextEncoding::Cp1250;
    std::string folded_;  // a UTF-8 text folded, kept from message to message
};

// A query of the index: AND and OR of words, each word standing for all its trigrams, which
// every text holding the word holds too. The query reads the rarest lists first and leaves out
// those that would cost more to read than they would spare.
class IndexQuery {
  public:
    // An AND of trigrams and parts, or (anyOf) an OR of parts.
    struct Node {
        bool anyOf = false;
        std::vector<uint32_t> trigrams;
        std::vector<Node> parts;
    };

    // The trigrams of a word of three bytes or more, folded as the index folds the texts of a
    // database in the encoding; nothing for a shorter one, which the index cannot narrow.
    static std::optional<IndexQuery> Word(std::string_view word,
                                          TextEncoding encoding = TextEncoding::Cp1250);
    static IndexQuery And(const IndexQuery& a, const IndexQuery& b);
    static IndexQuery Or(const IndexQuery& a, const IndexQuery& b);
    const Node& Root() const { return root_; }

  private:
    explicit IndexQuery(Node root) : root_(std::move(root)) {}
    Node root_;
};

// The IDs of the messages that may answer the query, ascending; nothing when more than maxCount
// would come back, also when the lists' lengths foretell far more (the caller reads every
// message then). Throws EngineError.
std::optional<std::vector<int32_t>> IndexCandidates(Connection& db, const IndexQuery& query,
                                                    size_t maxCount);

}  // namespace tolvaro::store
