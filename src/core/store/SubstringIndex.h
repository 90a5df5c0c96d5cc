// The optional substring index of a database: for every three consecutive bytes of a message's
// subject and text, folded (upper case by the locale's map, then diacritics removed), the
// messages that hold them. It lives in the database file as an FTS5 table without content
// whose tokenizer, registered under a name of ours on every connection, emits those folded
// trigrams; the search uses it only to narrow the messages it then reads and judges as always.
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/Sqlite.h"

namespace tolvaro::store {

class MessageStore;

// The byte as the index holds it: UpperByte, then FoldDiacriticsByte.
unsigned char IndexFoldByte(unsigned char byte);

// Makes the index's tokenizer known to the connection; the index's table cannot be read or
// written without it. Throws EngineError.
void RegisterSubstringTokenizer(Connection& db);

// Whether the database holds the index, in the form this program builds.
bool HasSubstringIndex(Connection& db);
// Whether it also holds every message: false when messages were added by a program that does
// not keep the index. The search then reads every message, until the index is built again.
bool SubstringIndexComplete(Connection& db);

// The bytes of the file the index takes (its pages), 0 without the index. Reads every page of
// the index once. Throws EngineError.
int64_t SubstringIndexSize(Connection& db);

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

// Adds a message to the index, for the import, inside the transaction that inserts it.
class SubstringIndexWriter {
  public:
    // keepLastId off leaves the index's record of its last message to the caller (the build
    // sets it once). Throws EngineError.
    explicit SubstringIndexWriter(Connection& db, bool keepLastId = true);
    // Throws EngineError.
    void Add(int64_t id, std::string_view subject, std::string_view mail);

  private:
    Statement insert_;
    Statement lastId_;
};

// A query of the index: AND and OR of words, each word standing for the trigrams that cover it
// (those at 0, 3, 6... and the last), which every text holding the word holds too. Written
// in the FTS5 query language, with every trigram as a quoted hexadecimal term that only the
// tokenizer reads back into its bytes, so no byte of the words can reach the query's syntax.
class IndexQuery {
  public:
    // The trigrams of a word of three bytes or more; nothing for a shorter one, which the index
    // cannot narrow.
    static std::optional<IndexQuery> Word(std::string_view word);
    static IndexQuery And(const IndexQuery& a, const IndexQuery& b);
    static IndexQuery Or(const IndexQuery& a, const IndexQuery& b);
    const std::string& Text() const { return text_; }

  private:
    explicit IndexQuery(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// The IDs of the messages that may answer the query, ascending; nothing when more than
// maxCount would come back (the caller reads every message then). With the highest ID of the
// messages, also nothing as soon as the first quarter of maxCount, read over the first IDs,
// foretells more than twice maxCount up to the highest. Throws EngineError, also for a query
// too deeply nested for the engine.
std::optional<std::vector<int32_t>> IndexCandidates(Connection& db, const IndexQuery& query,
                                                    size_t maxCount, int64_t highestId = 0);

}  // namespace tolvaro::store
