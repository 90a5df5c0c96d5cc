// The message database: one SQLite file holding one table of messages. Rows are only ever
// added (by the import, through MessageWriter); the viewer reads them through MessageCursor.
//
// All text columns hold the texts exactly as they were stored: code page 1250 bytes in the files
// of the first formats, UTF-8 from format 4 on (StoreFormat.h); Texts() tells which. The file
// carries a fixed table name inside it, so a renamed file still opens, and is marked as ours by its
// application id; a file that is not ours is never written to. A file made by this version
// needs nothing of the program to be read (no collation, no function): any SQLite tool reads
// it. Files made before keep the form they were made in (MessageStore.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/conversation/ThreadMembership.h"
#include "core/conversation/ThreadOrder.h"
#include "core/store/OrderKeys.h"
#include "core/store/Sqlite.h"
#include "core/store/StoreFormat.h"

namespace tolvaro::store {

struct MessageRecord {
    int32_t id = 0;
    std::string date, author, subject, mail;
    bool operator==(const MessageRecord&) const = default;
};

// The newest message: text is SUBJECT + " [" + AUTOR + "]"; id 0 and "" for an empty table.
struct LastMessage {
    int32_t id = 0;
    std::string text;
};

// By date: known dates first, oldest first, then the messages whose date cannot be read; ties
// by ID. By author: the author's name under the subject order's folding; ties by ID. By
// threads: conversation::BuildThreads over the links, subjects and dates, each row with its depth.
enum class SortOrder { ById, BySubject, ByDate, ByAuthor, ByThreads };

// Whether the order reads the keys kept beside the messages (OrderKeys.h).
constexpr bool NeedsOrderKeys(SortOrder order) {
    return order == SortOrder::ByDate || order == SortOrder::ByAuthor ||
           order == SortOrder::ByThreads;
}

class SubstringIndexWriter;
class OriginalWriter;
struct PackedOriginal;

// How long a statement waits for a lock another program holds on the file before it fails with
// the engine's "database is locked": 5 s, or TOLVARO_BUSY_TIMEOUT_MS milliseconds when that holds
// a number from 0 to 600,000 (tests and scripts that lock a file on purpose wait less).
int BusyTimeoutMilliseconds();

// The page cache of an import's connection, in KB: TOLVARO_IMPORT_CACHE_MB megabytes when that
// holds a number from 8 to 4,096, else a quarter of the memory the system has available, at
// least 32 MB and at most 512 MB.
int64_t ImportCacheKilobytes();

class MessageStore {
  public:
    // Makes a new, empty database file. Refuses any existing file under the name and leaves it
    // untouched. Throws UserError with the path and:
    //   DatabaseNotCreated when the file exists or the table cannot be made;
    //   FolderMissing when the directory is missing;
    //   IndexNotCreated when an index cannot be made.
    // After a failure no half-made file is left behind. The format is the newest unless an
    // earlier one is asked for (tests, and files for versions that know only that one).
    static void Create(const std::string& path, int32_t format = kCreatedFormat);

    // Opens an existing database for reading and for the import. Throws UserError with the
    // path and DatabaseMissing when there is no such file; otherwise, when the table cannot be
    // opened, DatabaseUnreadable (the file cannot be read), DatabaseForeign (not a database of this
    // program), DatabaseNewer (made by a newer version), DatabaseDamaged (its indexes are missing)
    // or DatabaseEngineFailure (the engine failed; its message is the detail). The file is checked
    // before the engine may write anything to it.
    static MessageStore Open(const std::string& path);
    // The same on a connection that only reads, so that nothing of the file changes, not even
    // a journal left by a killed writer (FormatUpgrade.h reads the file it converts so).
    static MessageStore OpenForReading(const std::string& path);

    // A moved-from store may only be destroyed or assigned to.
    MessageStore(MessageStore&&) noexcept;
    MessageStore& operator=(MessageStore&&) noexcept;
    ~MessageStore();

    const std::string& Path() const;
    // The file name without its extension, the name the user knows the database by (file system
    // bytes, as Path).
    std::string DatabaseName() const;

    // These throw EngineError when the engine fails.
    int32_t CountRecords();
    LastMessage GetLastMessage();
    // The whole row with MAIL; a record with id 0 when there is no such row.
    MessageRecord Fetch(int32_t id);
    // ID, DATUM, AUTOR and SUBJECT (no MAIL) of the given rows, in the order of ids; a row that
    // does not exist comes back as a record with id 0.
    std::vector<MessageRecord> FetchHeaders(std::span<const int32_t> ids);
    // Those of the IDs (ascending) that the file holds, each once, in their order; reads no
    // texts. Throws EngineError.
    std::vector<int32_t> PresentIds(std::span<const int32_t> ascendingIds);
    // SUBJECT alone, for searching the subject order; nothing when there is no such row.
    std::optional<std::string> FetchSubject(int32_t id);
    // Every ID in the order, read from indexes and keys only: the rows themselves are not
    // visited. The date, author and thread orders first compute the keys messages lack
    // (PrepareOrderKeys without a hook).
    std::vector<int32_t> ListIds(SortOrder order);
    // Reads the first entry of the index ListIds reads, and so its root: for an opening that
    // lists nothing yet, which fails as a listing would on a damaged root. Throws EngineError.
    void TouchListingIndex();
    // Computes the keys of the date, author and thread orders for every message that lacks them
    // (a file made before, or messages added by a version that knows nothing of them), with
    // progress and a stop; those computed are kept in the file (OrderKeys.h). At once when
    // nothing is missing. Throws EngineError.
    OrderKeyResult PrepareOrderKeys(const OrderKeyHook& hook);
    // How many messages lack their keys. Throws EngineError.
    int64_t MessagesWithoutOrderKeys();
    // The thread order of all messages, computed when messages were added since it was last
    // asked for; valid until the next call. Computes missing keys first. Throws EngineError.
    const conversation::ThreadOrder& Threads();
    // Which thread of Threads() each message with keys is in, read straight from the stored order
    // when it is current and not in memory (a fraction of reading the order back), from Threads()
    // otherwise. Throws EngineError.
    conversation::ThreadMembership ThreadMembership();
    // Whether Threads() answers without threading: every message has its keys and the order is
    // in memory or stored for the messages as they are. Throws EngineError.
    bool ThreadsAtHand();
    // The stored keys of the messages of the IDs (ascending, each once), in ID order, until visit
    // returns false (store::VisitOrderKeys). Throws EngineError.
    void VisitOrderKeys(std::span<const int32_t> ascendingIds,
                        const std::function<bool(const StoredOrderKeys&)>& visit);
    // The same for every message with keys.
    void VisitAllOrderKeys(const std::function<bool(const StoredOrderKeys&)>& visit);
    // Whether any message has its Message-ID, In-Reply-To or References stored, so that its
    // threads follow them. Throws EngineError.
    bool HasMessageLinks();
    // Whether another connection to the file (another program, or a worker of this one) has
    // committed changes since this was last asked; the first call notes the state and answers
    // false. Throws EngineError.
    bool ChangedElsewhere();
    // SQLite's integrity check: "ok", or the problems found, one per line.
    std::string CheckIntegrity();

    // The same file once more, on a connection of its own that only reads: for a thread of its
    // own, as a connection is used by one thread at a time. Throws EngineError, also when the
    // path no longer leads to the file this store has open (moved away or replaced).
    MessageStore ReopenForReading() const;
    // Connections as ReopenForReading opens them, for the threads that work for this store's
    // thread (a search's judges), at least `count` of them: opened when first asked for and kept
    // while this store is open, so that a search does not open them again. Each is used by one
    // thread at a time. Throws EngineError as ReopenForReading, also when the path no longer
    // leads to the file the kept ones read.
    std::span<MessageStore> ReadersForThreads(size_t count);
    // Whether a connection opened now by ReopenForReading reads what this one reads: not while
    // this connection holds a transaction (what it wrote is not committed yet), nor when the
    // engine was built without thread support.
    bool ReadersElsewhereSeeTheSame();
    // A connection for a worker that must read what this one reads: ReopenForReading's, or none
    // where that would not read the same or cannot be opened (the caller then reads through this
    // connection, on this connection's thread).
    std::optional<MessageStore> ReaderForAnotherThread();

    // Before a long write (an index build; the import's writer does the same before its first
    // transaction): the file goes into SQLite's write-ahead-log mode, in which readers elsewhere
    // (the window, another command, any SQLite tool) go on reading the last committed state
    // instead of waiting for the writer, and the writer is not kept waiting by them. A killed
    // writer leaves the log beside the file, and the next open takes exactly its committed
    // transactions from it. When this store closes as the file's last connection, the file goes
    // back to the rollback-journal mode, so that a closed database is one file that opens
    // anywhere (from read-only media too). Nothing happens for a file that may not be written,
    // inside a transaction, or where the mode cannot be entered (a file system without the
    // shared memory it needs): the file then works as before. Never throws.
    void LetReadersGoOn();

    // For MessageWriter, which prepares its own statements on the same connection.
    Connection& Db();
    // Whether the rows carry the sort keys of their subjects (files made by this version), or
    // the subject order lives in an index through the program's own collation (files made
    // before, which keep that form).
    bool HasSubjectKeys() const;
    // Whether the file keeps mail whole (MailIdentity.h): subjects are then compared without
    // their list tags and reply prefixes.
    bool KeepsMailWhole() const;
    // The encoding of every text the file holds, and so of the texts given to its writer and of
    // the words a search looks for in it.
    TextEncoding Texts() const;

  private:
    struct Impl;
    explicit MessageStore(std::unique_ptr<Impl> impl);
    static MessageStore Opened(const std::string& path, bool mayWrite);
    std::vector<int32_t> IdsById();
    std::vector<int32_t> ListIdsById();
    std::unique_ptr<Impl> impl_;
};

// MessageStore::LetReadersGoOn on a connection: nothing on one that may not write or is inside a
// transaction. Never throws.
void EnterWriteAheadLog(Connection& db);
// After a long write: what it committed is copied from the write-ahead log into the file itself,
// where no reader keeps it from that, so that a copy of the file alone holds it. Does nothing in
// the rollback-journal mode. Never throws.
void CheckpointQuietly(Connection& db);

// The import's duplicate check and insert, prepared once per run. Inserts run inside a
// transaction begun with the first insert after a commit; the import commits now and then (by
// time and by volume, ImportRun.h) and at the end of a run, so a stop, an error or a killed
// process keeps exactly what was committed. The store must stay open while the writer lives;
// moving the store is harmless. In a database with the substring index, every insert adds the
// message to the index in the same transaction; in one with the table of originals
// (OriginalStore.h), the message's original.
class MessageWriter {
  public:
    // Without order keys the writer stores the messages alone, as versions before the orders
    // did: their keys are computed when an order first needs them and their links are not kept.
    // Only for measuring what the keys cost the import.
    explicit MessageWriter(MessageStore& store, bool withOrderKeys = true);
    ~MessageWriter();  // commits what is pending; never throws
    MessageWriter(const MessageWriter&) = delete;
    MessageWriter& operator=(const MessageWriter&) = delete;

    // Whether a row with exactly these bytes of subject, author and date exists, committed or
    // not. Throws EngineError when the check cannot be run: the import then stops with an error
    // rather than dropping messages silently.
    bool IsDuplicate(std::string_view subject, std::string_view author, std::string_view date);
    // Throws EngineError with the engine's message.
    // The keys of the date, author and thread orders and the links go beside the message. Gives
    // the message's ID.
    int64_t Insert(std::string_view subject, std::string_view author, std::string_view date,
                   std::string_view mail, const MessageLinks& links = {});
    // Whether the database keeps the originals of its messages, so that the import packs them.
    bool KeepsOriginals() const { return originals_ != nullptr; }
    // The original of the message inserted under the ID, in the transaction that inserted it
    // (before the next Commit); nothing when the database keeps no originals. Throws
    // EngineError.
    void AddOriginal(int64_t id, const PackedOriginal& original);

    // Whether the file keeps mail whole (MailIdentity.h): the mail-file kinds then keep their
    // subjects as sent and test their messages by IsSameMail rather than IsDuplicate, and the
    // subject order of every message compares its subject without list tags and reply prefixes.
    bool KeepsMailWhole() const { return mailWhole_; }
    // The encoding the texts given to the writer are in: the database's.
    TextEncoding Texts() const { return texts_; }
    enum class SameMail { No, MessageId, Original };
    // A message with the Message-ID is stored, committed or not; or, for a message without one,
    // a stored message without one has the original (of that fingerprint, OriginalFingerprint)
    // byte for byte. Throws EngineError.
    SameMail IsSameMail(std::string_view messageId, int64_t fingerprint,
                        const PackedOriginal& original);
    // The fingerprint of the original of a message inserted without a Message-ID, for later
    // IsSameMail. Throws EngineError.
    void AddFingerprint(int64_t id, int64_t fingerprint);

    // Another program writing into the database makes the writer wait for its end: the wait is
    // asked every 50 ms, the first time with 0, and gives up when it returns false. Without it a
    // writer waits as long as the busy timeout.
    void WaitForOtherWriters(std::function<bool(int attempt)> wait) { wait_ = std::move(wait); }

    // Makes the inserts so far permanent. Throws EngineError.
    void Commit();

  private:
    Connection& db_;
    bool subjectKeys_;
    bool withOrderKeys_;
    bool mailWhole_;
    TextEncoding texts_;
    Statement duplicate_;
    // Prepared at first use, in files that keep mail whole.
    Statement sameMessageId_, sameFingerprint_, addFingerprint_;
    Statement insert_;
    // Present when the database has the substring index, which every insert then keeps current.
    std::unique_ptr<SubstringIndexWriter> index_;
    // Present when the database has the table of originals.
    std::unique_ptr<OriginalWriter> originals_;
    // Made with the first insert, in its transaction: it makes the tables a file lacks.
    std::unique_ptr<OrderKeyWriter> keys_;
    std::optional<Transaction> transaction_;
    // Whether the file was asked into the write-ahead-log mode, before the first transaction.
    bool logTried_ = false;
    std::function<bool(int attempt)> wait_;

    void Begin();
};

// The fields of one message after another, read straight from the engine's buffers, for a run
// that visits every message of a view (the search). Reading a message allocates nothing. While
// the reader lives it holds one read transaction, unless one is open already: without it every
// read takes and drops the file lock and checks the file for changes. IDs read in ascending
// order walk the table instead of looking each row up. The store must stay open and in place
// while the reader lives.
class MessageFieldReader {
  public:
    // Throws EngineError.
    explicit MessageFieldReader(MessageStore& store);
    ~MessageFieldReader();  // never throws
    MessageFieldReader(const MessageFieldReader&) = delete;
    MessageFieldReader& operator=(const MessageFieldReader&) = delete;

    // Reads the message; false, and empty fields, when there is no such row. Throws EngineError.
    bool Read(int32_t id);
    // The fields of the message read last, exactly as stored; valid until the next Read.
    std::string_view Subject() const { return Field(1); }
    std::string_view Author() const { return Field(2); }
    std::string_view Date() const { return Field(3); }
    std::string_view Mail() const { return Field(4); }

  private:
    void Seek(int32_t id);
    void Advance();
    std::string_view Field(int column) const;

    Connection& db_;
    bool ownsTransaction_;
    Statement rows_;
    // The row the statement stands on, if any, and whether it is the one asked for last.
    bool onRow_ = false;
    int32_t rowId_ = 0;
    bool present_ = false;
};

}  // namespace tolvaro::store
