#include "core/store/OrderKeys.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

#include "core/conversation/ComparedSubject.h"
#include "core/conversation/MessageDate.h"
#include "core/conversation/MessageIdList.h"
#include "core/conversation/SubjectKey.h"
#include "core/conversation/Threading.h"
#include "core/mail/AuthorName.h"
#include "core/store/MailIdentity.h"
#include "core/store/StoreFormat.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"
#include "core/util/UnicodeSortKey.h"

namespace tolvaro::store {

namespace {

// Unqualified names find a temporary table before one of the file: a file that may not be
// written reads its keys from the temporary ones, made with the same statements.
constexpr const char* kCreateKeysSql =
    "CREATE TABLE IF NOT EXISTS %smessage_keys ("
    " ID INTEGER PRIMARY KEY,"
    " SORT_TIME INTEGER,"
    " AUTHOR_KEY BLOB,"
    " THREAD_KEY BLOB,"
    " REPLY INTEGER);"
    "CREATE INDEX IF NOT EXISTS %sIAuthor ON message_keys (AUTHOR_KEY)";
// Links come only from the import; a file that may not be written has those it has.
constexpr const char* kCreateLinksSql =
    "CREATE TABLE IF NOT EXISTS message_links ("
    " ID INTEGER PRIMARY KEY,"
    " MESSAGE_ID TEXT,"
    " IN_REPLY_TO TEXT,"
    " REFS TEXT)";

constexpr const char* kInsertKeysSql =
    "INSERT OR REPLACE INTO message_keys (ID, SORT_TIME, AUTHOR_KEY, THREAD_KEY, REPLY)"
    " VALUES (?, ?, ?, ?, ?)";
constexpr const char* kInsertLinksSql =
    "INSERT OR REPLACE INTO message_links (ID, MESSAGE_ID, IN_REPLY_TO, REFS) VALUES (?, ?, ?, ?)";

// The messages without keys, in ID order from an ID on. A version of the program that knows
// nothing of the keys may have added messages anywhere after the last one with keys, and this
// version's own after those, so every message is looked up, not only the last ones.
constexpr const char* kMissingSql =
    "SELECT ID, SUBJECT, AUTOR, DATUM FROM messages m WHERE ID > ?"
    " AND NOT EXISTS (SELECT 1 FROM message_keys k WHERE k.ID = m.ID) ORDER BY ID LIMIT ?";
// The same when no message has keys yet (a file made before): every message, without looking
// each up.
constexpr const char* kAllFromSql =
    "SELECT ID, SUBJECT, AUTOR, DATUM FROM messages WHERE ID > ? ORDER BY ID LIMIT ?";

// The author index is made once after the keys of a whole file, from the sorted keys, rather
// than kept up with a million inserts in random order of keys: several times faster. It is
// made again at the start of any computation, so a computation killed before its end leaves no
// file without it for long.
// Grows whenever OrderKeysOf would give a stored message other keys (the date parser reads more
// forms, the subject key folds otherwise), so that keys another version computed are computed
// again. A file whose keys carry no version has them from version 1. Version 2 added REPLY, which
// the subject joining of threads asks; version 3 orders authors by their display names.
constexpr int64_t kOrderKeysVersion = 3;
// The keys of UTF-8 texts follow other rules, numbered from here on: keys a file holds from
// before its texts were converted to UTF-8 are then another version's, and code page 1250's
// files keep theirs. A UTF-8 file always records its version, so one without a record has keys
// of code page 1250's texts.
constexpr int64_t kUtf8OrderKeysVersions = 1000;
constexpr const char* kCreateVersionSql =
    "CREATE TABLE IF NOT EXISTS message_keys_version (VERSION INTEGER NOT NULL)";

constexpr const char* kCreateAuthorIndexSql =
    "CREATE INDEX IF NOT EXISTS IAuthor ON message_keys (AUTHOR_KEY)";
constexpr const char* kDropAuthorIndexSql = "DROP INDEX IF EXISTS IAuthor";

std::string Formatted(const char* pattern, const char* schema) {
    std::string sql;
    for (const char* c = pattern; *c; ++c) {
        if (c[0] == '%' && c[1] == 's') {
            sql += schema;
            ++c;
        } else {
            sql += *c;
        }
    }
    return sql;
}

// The keys in force: those of the temporary tables when there are any.
bool HasKeys(Connection& db) {
    return TableExists(db, "temp", "message_keys") || TableExists(db, "main", "message_keys");
}

// The encoding of the texts the keys are computed from, by the file's format.
TextEncoding TextsOf(Connection& db) {
    return EncodingOfFormat(db.QueryInt("PRAGMA user_version"));
}

// The version of the rules of this program for the file's texts.
int64_t KeysVersionFor(Connection& db) {
    return TextsOf(db) == TextEncoding::Utf8 ? kUtf8OrderKeysVersions + kOrderKeysVersion
                                             : kOrderKeysVersion;
}

// The version the keys of the file were computed by.
int64_t FileKeysVersion(Connection& db) {
    if (!TableExists(db, "main", "message_keys_version")) return 1;
    Statement s(db, "SELECT VERSION FROM main.message_keys_version");
    return s.Step() ? s.ColumnInt64(0) : 1;
}

void WriteKeysVersion(Connection& db) {
    db.Execute(kCreateVersionSql);
    db.Execute("DELETE FROM main.message_keys_version");
    Statement s(db, "INSERT INTO main.message_keys_version (VERSION) VALUES (?)");
    s.BindInt(1, KeysVersionFor(db));
    s.Step();
    s.Reset();
}

// A table made by a version before REPLY existed gets it; its rows are discarded anyway.
void AddMissingColumns(Connection& db) {
    Statement s(db, "SELECT 1 FROM pragma_table_info('message_keys', 'main') WHERE name = 'REPLY'");
    const bool hasReply = s.Step();
    s.Reset();
    if (!hasReply) db.Execute("ALTER TABLE main.message_keys ADD COLUMN REPLY INTEGER");
}

// Keys of another version count as none; so does the thread order computed from them, whose
// stamp (counts and IDs) would still match. The caller holds the transaction.
void DiscardKeysOfAnotherVersion(Connection& db) {
    db.Execute("DELETE FROM main.message_keys");
    AddMissingColumns(db);
    if (TableExists(db, "main", "thread_stamp")) db.Execute("DELETE FROM main.thread_stamp");
    WriteKeysVersion(db);
}

bool HasLinks(Connection& db) {
    return TableExists(db, "temp", "message_links") || TableExists(db, "main", "message_links");
}

void BindKeys(Statement& s, int64_t id, const OrderKeys& keys) {
    s.BindInt(1, id);
    if (keys.sortTime) {
        s.BindInt(2, *keys.sortTime);
    } else {
        s.BindNull(2);
    }
    s.BindBlob(3, keys.authorKey);
    s.BindBlob(4, keys.threadKey);
    if (keys.reply == conversation::ReplyMark::Unknown) {
        s.BindNull(5);
    } else {
        s.BindInt(5, keys.reply == conversation::ReplyMark::Present ? 1 : 0);
    }
}

std::string JoinedIds(const std::vector<std::string>& ids) {
    std::string joined;
    for (const std::string& id : ids) {
        if (id.empty()) continue;
        if (!joined.empty()) joined += ' ';
        joined += id;
    }
    return joined;
}

std::vector<std::string> SplitIds(std::string_view joined) {
    std::vector<std::string> ids;
    while (!joined.empty()) {
        const size_t blank = joined.find(' ');
        const std::string_view id = joined.substr(0, blank);
        if (!id.empty()) ids.emplace_back(id);
        if (blank == std::string_view::npos) break;
        joined.remove_prefix(blank + 1);
    }
    return ids;
}

struct MissingRow {
    int32_t id = 0;
    OrderKeys keys;
};

// The transaction of one batch: the file's write lock taken at once, as the import takes it;
// for the temporary tables of a file that may not be written, one that asks for no lock on the
// file; none inside a transaction the caller holds, whose commit then keeps the batch.
class BatchTransaction {
  public:
    BatchTransaction(Connection& db, bool writable) : db_(db) {
        if (sqlite3_get_autocommit(db.Handle()) == 0) return;
        if (writable) {
            onFile_.emplace(db);
        } else {
            db.Execute("BEGIN");
            deferred_ = true;
        }
    }
    ~BatchTransaction() {
        if (deferred_) sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    BatchTransaction(const BatchTransaction&) = delete;
    BatchTransaction& operator=(const BatchTransaction&) = delete;

    void Commit() {
        if (onFile_) onFile_->Commit();
        if (deferred_) db_.Execute("COMMIT");
        deferred_ = false;
    }

  private:
    Connection& db_;
    std::optional<Transaction> onFile_;
    bool deferred_ = false;
};

}  // namespace

MessageLinks LinksOfFields(std::string_view messageIdField, std::string_view inReplyToField,
                           std::string_view referencesField) {
    return {conversation::OwnMessageIdOf(messageIdField), conversation::ParentIdOf(inReplyToField),
            JoinedIds(conversation::MessageIdsOf(referencesField))};
}

std::string AuthorSortKey(std::string_view author, TextEncoding encoding) {
    std::string collapsed;
    collapsed.reserve(author.size());
    AppendCollapsedBlanks(collapsed, author);
    const auto key = [encoding](std::string_view text) {
        return encoding == TextEncoding::Utf8 ? unicode::SortKey(text) : cp1250::SortKey(text);
    };
    // Each of the name key's three levels is ended by a 0 byte (code page 1250's key leaves its
    // last one open), so the whole field's key after it only orders the authors of one name,
    // and tells apart those whose fields differ.
    std::string name = key(mail::AuthorNameOf(collapsed).name);
    while (std::count(name.begin(), name.end(), '\0') < 3) name += '\0';
    return name + key(collapsed);
}

OrderKeys OrderKeysOf(std::string_view subject, std::string_view author, std::string_view date,
                      bool subjectsAsSent, TextEncoding encoding) {
    using conversation::ReplyMark;
    const conversation::SubjectParts parts = subjectsAsSent
                                                 ? conversation::PartsOfSubject(subject)
                                                 : conversation::SubjectParts{subject, false};
    const ReplyMark reply = !subjectsAsSent     ? ReplyMark::Unknown
                            : parts.replyPrefix ? ReplyMark::Present
                                                : ReplyMark::Absent;
    return {conversation::ParseMessageDate(date, encoding), AuthorSortKey(author, encoding),
            conversation::SubjectKeyOf(parts.compared, encoding), reply};
}

void CreateOrderTables(Connection& db) {
    const bool fresh = !TableExists(db, "main", "message_keys");
    db.Execute(Formatted(kCreateKeysSql, "").c_str());
    db.Execute(kCreateLinksSql);
    if (fresh) WriteKeysVersion(db);
}

bool OrderKeysOfAnotherVersion(Connection& db) {
    return TableExists(db, "main", "message_keys") && FileKeysVersion(db) != KeysVersionFor(db);
}

int64_t MessagesWithoutOrderKeys(Connection& db) {
    const int64_t messages = db.QueryInt("SELECT count(*) FROM messages");
    if (!HasKeys(db)) return messages;
    if (!TableExists(db, "temp", "message_keys") && OrderKeysOfAnotherVersion(db)) return messages;
    // Keys are only ever added for stored messages and messages are never removed, so equal
    // counts mean every message has its keys.
    const int64_t keys = db.QueryInt("SELECT count(*) FROM message_keys");
    if (keys >= messages) return 0;
    return db.QueryInt(
        "SELECT count(*) FROM messages m"
        " WHERE NOT EXISTS (SELECT 1 FROM message_keys k WHERE k.ID = m.ID)");
}

OrderKeyResult FillOrderKeys(Connection& db, bool writable, const OrderKeyHook& hook) {
    if (writable) {
        if (!TableExists(db, "main", "message_keys")) {
            BatchTransaction transaction(db, writable);
            CreateOrderTables(db);
            transaction.Commit();
        } else if (OrderKeysOfAnotherVersion(db)) {
            BatchTransaction transaction(db, writable);
            DiscardKeysOfAnotherVersion(db);
            transaction.Commit();
        }
    } else if (!TableExists(db, "temp", "message_keys")) {
        if (MessagesWithoutOrderKeys(db) == 0) return OrderKeyResult::Complete;
        db.Execute(Formatted(kCreateKeysSql, "temp.").c_str());
    }
    OrderKeyProgress progress{0, MessagesWithoutOrderKeys(db)};
    if (progress.total == 0) {
        if (writable) db.Execute(kCreateAuthorIndexSql);
        if (hook && hook(progress)) return OrderKeyResult::Stopped;
        return OrderKeyResult::Complete;
    }
    const bool none = db.QueryInt("SELECT count(*) FROM message_keys") == 0;
    // Whatever ends the computation (its end, a stop, an error), the index is there afterwards.
    struct AuthorIndex {
        Connection& db;
        bool dropped = false;
        ~AuthorIndex() {
            if (dropped)
                sqlite3_exec(db.Handle(), kCreateAuthorIndexSql, nullptr, nullptr, nullptr);
        }
    } authorIndex{db};
    if (none && sqlite3_get_autocommit(db.Handle()) != 0) {
        db.Execute(kDropAuthorIndexSql);
        authorIndex.dropped = true;
    }
    if (hook && hook(progress)) return OrderKeyResult::Stopped;

    const bool subjectsAsSent = KeepsMailWhole(db);
    const TextEncoding texts = TextsOf(db);
    Statement missing(db, none ? kAllFromSql : kMissingSql);
    Statement insert(db, kInsertKeysSql);
    std::vector<MissingRow> batch;
    int64_t after = 0;
    for (;;) {
        batch.clear();
        {
            ResetOnExit reset(missing);
            missing.BindInt(1, after);
            missing.BindInt(2, kOrderKeyBatch);
            while (missing.Step()) {
                batch.push_back({missing.ColumnInt(0),
                                 OrderKeysOf(missing.ColumnView(1), missing.ColumnView(2),
                                             missing.ColumnView(3), subjectsAsSent, texts)});
            }
        }
        if (batch.empty()) break;
        {
            BatchTransaction transaction(db, writable);
            for (const MissingRow& row : batch) {
                ResetOnExit reset(insert);
                BindKeys(insert, row.id, row.keys);
                insert.Step();
            }
            transaction.Commit();
        }
        after = batch.back().id;
        progress.messages += static_cast<int64_t>(batch.size());
        if (hook && hook(progress)) return OrderKeyResult::Stopped;
    }
    // Also after a computation that resumed one killed before it made the index.
    db.Execute(kCreateAuthorIndexSql);
    authorIndex.dropped = false;
    return OrderKeyResult::Complete;
}

OrderKeyWriter::OrderKeyWriter(Connection& db) {
    if (!TableExists(db, "main", "message_keys") || !TableExists(db, "main", "message_links"))
        CreateOrderTables(db);
    // Keys of this version beside those of another would order the messages by two rules.
    if (OrderKeysOfAnotherVersion(db)) DiscardKeysOfAnotherVersion(db);
    keys_ = Statement(db, kInsertKeysSql);
    links_ = Statement(db, kInsertLinksSql);
    subjectsAsSent_ = KeepsMailWhole(db);
    texts_ = TextsOf(db);
}

void OrderKeyWriter::Add(int64_t id, std::string_view subject, std::string_view author,
                         std::string_view date, const MessageLinks& links) {
    {
        // Bound without a copy: the keys must outlive the step.
        const OrderKeys keys = OrderKeysOf(subject, author, date, subjectsAsSent_, texts_);
        ResetOnExit reset(keys_);
        BindKeys(keys_, id, keys);
        keys_.Step();
    }
    if (links.Empty()) return;
    ResetOnExit reset(links_);
    links_.BindInt(1, id);
    links_.BindText(2, links.messageId);
    links_.BindText(3, links.inReplyTo);
    links_.BindText(4, links.references);
    links_.Step();
}

namespace {

bool VisitRow(const Statement& s, const std::function<bool(const StoredOrderKeys&)>& visit) {
    StoredOrderKeys keys;
    keys.id = s.ColumnInt(0);
    if (!s.ColumnIsNull(1)) keys.sortTime = s.ColumnInt64(1);
    keys.authorKey = s.ColumnView(2);
    keys.threadKey = s.ColumnView(3);
    return visit(keys);
}

}  // namespace

void VisitAllOrderKeys(Connection& db, const std::function<bool(const StoredOrderKeys&)>& visit) {
    Statement s(db, "SELECT ID, SORT_TIME, AUTHOR_KEY, THREAD_KEY FROM message_keys ORDER BY ID");
    while (s.Step())
        if (!VisitRow(s, visit)) return;
}

void VisitOrderKeys(Connection& db, std::span<const int32_t> ascendingIds,
                    const std::function<bool(const StoredOrderKeys&)>& visit) {
    if (ascendingIds.empty()) return;
    auto visitRow = [&visit](const Statement& s) { return VisitRow(s, visit); };
    // Looking a row up costs a walk down the tree; below about one ID in sixteen of the table,
    // that is cheaper than stepping over every row.
    const int64_t rows = db.QueryInt("SELECT ifnull(max(ID), 0) FROM message_keys");
    if (static_cast<int64_t>(ascendingIds.size()) * 16 < rows) {
        Statement s(db,
                    "SELECT ID, SORT_TIME, AUTHOR_KEY, THREAD_KEY FROM message_keys WHERE ID = ?");
        for (const int32_t id : ascendingIds) {
            ResetOnExit reset(s);
            s.BindInt(1, id);
            if (s.Step() && !visitRow(s)) return;
        }
        return;
    }
    Statement s(db,
                "SELECT ID, SORT_TIME, AUTHOR_KEY, THREAD_KEY FROM message_keys"
                " WHERE ID BETWEEN ? AND ? ORDER BY ID");
    s.BindInt(1, ascendingIds.front());
    s.BindInt(2, ascendingIds.back());
    auto wanted = ascendingIds.begin();
    while (s.Step()) {
        const int32_t id = s.ColumnInt(0);
        while (wanted != ascendingIds.end() && *wanted < id) ++wanted;
        if (wanted == ascendingIds.end()) return;
        if (*wanted != id) continue;
        if (!visitRow(s)) return;
    }
}

std::string_view UpperCaseLevelOf(std::string_view authorKey) {
    // The levels are ended by 0 bytes, which occur nowhere else (see cp1250::SortKey and
    // unicode::SortKey); the field's key follows the three levels of the name's.
    for (int level = 0; level < 3; ++level) {
        const size_t end = authorKey.find('\0');
        if (end == std::string_view::npos) return {};
        authorKey.remove_prefix(end + 1);
    }
    const size_t first = authorKey.find('\0');
    if (first == std::string_view::npos) return {};
    authorKey.remove_prefix(first + 1);
    return authorKey.substr(0, authorKey.find('\0'));
}

bool HasMessageLinks(Connection& db) {
    return HasLinks(db) && db.QueryInt("SELECT EXISTS (SELECT 1 FROM message_links)") != 0;
}

MessageLinks StoredLinksOf(Connection& db, int32_t id) {
    if (!HasLinks(db)) return {};
    Statement s(db, "SELECT MESSAGE_ID, IN_REPLY_TO, REFS FROM message_links WHERE ID = ?");
    s.BindInt(1, id);
    if (!s.Step()) return {};
    return {s.ColumnBytes(0), s.ColumnBytes(1), s.ColumnBytes(2)};
}

std::vector<int32_t> IdsByDate(Connection& db) {
    struct Dated {
        int64_t time;
        int32_t id;
    };
    std::vector<Dated> dated;
    std::vector<int32_t> undated;
    Statement s(db, "SELECT ID, SORT_TIME FROM message_keys");
    while (s.Step()) {
        if (s.ColumnIsNull(1)) {
            undated.push_back(s.ColumnInt(0));
        } else {
            dated.push_back({s.ColumnInt64(1), s.ColumnInt(0)});
        }
    }
    std::sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) {
        return a.time != b.time ? a.time < b.time : a.id < b.id;
    });
    // The table is read in ID order: the undated are in order already.
    std::vector<int32_t> ids;
    ids.reserve(dated.size() + undated.size());
    for (const Dated& d : dated) ids.push_back(d.id);
    ids.insert(ids.end(), undated.begin(), undated.end());
    return ids;
}

std::vector<int32_t> IdsByAuthor(Connection& db) {
    // Read from IAuthor, whose entries end with the rowid, the ID: equal keys come in ID order.
    // Without the index (a computation killed before it made it, in a file opened read-only)
    // the engine sorts.
    Statement s(db, "SELECT ID FROM message_keys ORDER BY AUTHOR_KEY, ID");
    std::vector<int32_t> ids;
    while (s.Step()) ids.push_back(s.ColumnInt(0));
    return ids;
}

conversation::ThreadOrder ReadThreadOrder(Connection& db) {
    std::vector<conversation::ThreadMessage> messages;
    messages.reserve(static_cast<size_t>(db.QueryInt("SELECT count(*) FROM message_keys")));
    {
        Statement keys(db, "SELECT ID, SORT_TIME, THREAD_KEY, REPLY FROM message_keys");
        while (keys.Step()) {
            conversation::ThreadMessage& message = messages.emplace_back();
            message.id = keys.ColumnInt(0);
            if (!keys.ColumnIsNull(1)) message.sortTime = keys.ColumnInt64(1);
            message.subjectKey = keys.ColumnBytes(2);
            if (!keys.ColumnIsNull(3)) {
                message.reply = keys.ColumnInt(3) != 0 ? conversation::ReplyMark::Present
                                                       : conversation::ReplyMark::Absent;
            }
        }
    }
    // A message without links came from a kind of input that carries none (the mailbox text
    // file, the web archive), whose subjects the import cleaned of their prefixes, whatever the
    // file's format: what its subject says of a reply is not known.
    if (HasLinks(db)) {
        // Both tables are read in ID order; the links belong to some of the messages.
        Statement links(db, "SELECT ID, MESSAGE_ID, IN_REPLY_TO, REFS FROM message_links");
        auto message = messages.begin();
        while (links.Step()) {
            const int32_t id = links.ColumnInt(0);
            for (; message != messages.end() && message->id < id; ++message) {
                message->reply = conversation::ReplyMark::Unknown;
            }
            if (message == messages.end()) break;
            if (message->id != id) continue;
            message->messageId = links.ColumnBytes(1);
            message->inReplyTo = links.ColumnBytes(2);
            message->references = SplitIds(links.ColumnView(3));
            ++message;
        }
        for (; message != messages.end(); ++message) {
            message->reply = conversation::ReplyMark::Unknown;
        }
    } else {
        for (conversation::ThreadMessage& message : messages) {
            message.reply = conversation::ReplyMark::Unknown;
        }
    }
    return conversation::BuildThreads(messages);
}

}  // namespace tolvaro::store
