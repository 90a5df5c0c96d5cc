// What the date, author and thread orders read, kept beside the messages in two tables of their
// own in the same file, so that an order never has to visit the rows with their texts:
//
//   message_keys  (ID, SORT_TIME, AUTHOR_KEY, THREAD_KEY, REPLY), one row per message: the sort
//                 time read from DATUM (UTC seconds, NULL when the date cannot be read), the sort
//                 key of the author (the subject order's folding: cp1250::SortKey, in a file of
//                 UTF-8 texts unicode::SortKey) with the index IAuthor on it, the subject key
//                 the threads join by (conversation::SubjectKeyOf), and whether the subject as
//                 sent carried a reply prefix (1, 0; NULL where the import took prefixes off);
//   message_links (ID, MESSAGE_ID, IN_REPLY_TO, REFS), only for messages of mail files that name
//                 any: their own Message-ID, the parent In-Reply-To names and the References, the
//                 ids without brackets, REFS separated by blanks, oldest first;
//   message_keys_version (VERSION), the version of the rules the keys were computed by (those
//                 of UTF-8 texts numbered apart from those of code page 1250's).
//
// The import fills both with each message. The messages table is left exactly as it was, so a
// version of the program that knows nothing of these tables reads and imports into the file as
// before, and any SQLite tool reads it; what such a version adds lacks its keys, which are
// computed the first time an order needs them (FillOrderKeys), as for a file made before the
// tables existed. Messages imported without their links (by such a version, or before) thread
// by their subjects and dates.
//
// A file that may not be written gets its keys in temporary tables of the connection, computed
// again each time it is opened.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversation/ThreadOrder.h"
#include "core/conversation/Threading.h"
#include "core/store/Sqlite.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::store {

// The thread fields of one message of a mail file, as stored.
struct MessageLinks {
    std::string messageId;   // its own Message-ID; "" for none
    std::string inReplyTo;   // the parent's id as In-Reply-To names it; "" for none
    std::string references;  // the References ids, oldest first, separated by blanks
    bool Empty() const { return messageId.empty() && inReplyTo.empty() && references.empty(); }
    bool operator==(const MessageLinks&) const = default;
};

// The links of the header fields as they stand (with brackets, comments, folds).
MessageLinks LinksOfFields(std::string_view messageIdField, std::string_view inReplyToField,
                           std::string_view referencesField);

// The keys of one message, computed from its stored fields in the encoding of their file. Where
// a file keeps subjects as they were sent (MailIdentity.h), the thread key compares them without
// list tags and reply prefixes. Texts of code page 1250's characters give the same order in
// either encoding; the keys themselves differ, so a file keeps the keys of its own encoding.
struct OrderKeys {
    std::optional<int64_t> sortTime;
    std::string authorKey;
    std::string threadKey;
    conversation::ReplyMark reply = conversation::ReplyMark::Unknown;
};
OrderKeys OrderKeysOf(std::string_view subject, std::string_view author, std::string_view date,
                      bool subjectsAsSent = false, TextEncoding encoding = TextEncoding::Cp1250);

// The key of the author order: the author's display name (mail/AuthorName.h), then the whole
// stored field, each with its blanks trimmed and collapsed, under the subject order's folding
// (letters without case, accented letters beside their base ones). So "Andrea Arcangeli
// <andrea@…>" stands under A, and "ripley at stats.ox.ac.uk (Prof Brian Ripley)" under P.
std::string AuthorSortKey(std::string_view author, TextEncoding encoding = TextEncoding::Cp1250);

// Makes both tables and the index when they are missing. Throws EngineError.
void CreateOrderTables(Connection& db);

// Whether the file's keys were computed by another version's rules (message_keys_version); such
// keys count as missing, and the next computation or import replaces them all.
bool OrderKeysOfAnotherVersion(Connection& db);

// How many messages lack their keys: 0 when the orders can be read at once.
int64_t MessagesWithoutOrderKeys(Connection& db);

struct OrderKeyProgress {
    int64_t messages = 0;  // computed so far
    int64_t total = 0;     // lacking their keys when the computation began
};
// Before the first message and after every kOrderKeyBatch messages: true stops the computation.
using OrderKeyHook = std::function<bool(const OrderKeyProgress&)>;
constexpr int64_t kOrderKeyBatch = 20000;

enum class OrderKeyResult { Complete, Stopped };

// Computes the keys of every message that lacks them, committing after each batch, so that a
// stop, an error or a killed process keeps the batches done and the next computation does only
// the rest. In a file that may not be written, into temporary tables. Throws EngineError.
OrderKeyResult FillOrderKeys(Connection& db, bool writable, const OrderKeyHook& hook);

// Adds one message's keys and links, for the import, in the transaction that inserts it.
class OrderKeyWriter {
  public:
    // Makes the tables when the file lacks them. Throws EngineError.
    explicit OrderKeyWriter(Connection& db);
    void Add(int64_t id, std::string_view subject, std::string_view author, std::string_view date,
             const MessageLinks& links);

  private:
    Statement keys_;
    Statement links_;
    bool subjectsAsSent_ = false;
    TextEncoding texts_ = TextEncoding::Cp1250;
};

// One message's keys as stored, for counting them: the views point into the engine's buffers
// and are valid during the visit only.
struct StoredOrderKeys {
    int32_t id = 0;
    std::optional<int64_t> sortTime;
    std::string_view authorKey;
    std::string_view threadKey;
};
// Hands visit the keys of the messages of the IDs (ascending, each once), in ID order, until it
// returns false; an ID without keys is passed over. Many IDs are read in one walk of the table,
// a few looked up one by one. Throws EngineError.
void VisitOrderKeys(Connection& db, std::span<const int32_t> ascendingIds,
                    const std::function<bool(const StoredOrderKeys&)>& visit);

// The same for every message with keys.
void VisitAllOrderKeys(Connection& db, const std::function<bool(const StoredOrderKeys&)>& visit);

// The part of an author key (AuthorSortKey) that tells letters apart by their upper case only,
// of the whole field: equal for exactly the authors whose stored texts differ in case and blanks
// at most. Keys of
// both encodings have their levels ended by 0 bytes.
std::string_view UpperCaseLevelOf(std::string_view authorKey);

// Whether any message has its Message-ID, In-Reply-To or References stored. Throws EngineError.
bool HasMessageLinks(Connection& db);

// The stored links of one message; empty ones for a message without any. Throws EngineError.
MessageLinks StoredLinksOf(Connection& db, int32_t id);

// The orders, read from the keys alone (every message must have its keys). By date: known times
// first, ascending, then the messages of unknown date; ties by ID. By author: the author key,
// ties by ID.
std::vector<int32_t> IdsByDate(Connection& db);
std::vector<int32_t> IdsByAuthor(Connection& db);
// Threads over the links, subject keys and sort times (conversation::BuildThreads).
conversation::ThreadOrder ReadThreadOrder(Connection& db);

}  // namespace tolvaro::store
