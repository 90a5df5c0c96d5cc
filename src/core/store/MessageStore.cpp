#include "core/store/MessageStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <numeric>
#include <utility>

#include "core/conversation/ComparedSubject.h"
#include "core/store/MailIdentity.h"
#include "core/store/OriginalStore.h"
#include "core/store/StoredThreadOrder.h"
#include "core/store/SubstringIndex.h"
#include "core/util/Cp1250.h"
#include "core/util/UnicodeSortKey.h"
#include "core/util/UserError.h"

namespace tolvaro::store {

namespace fs = std::filesystem;

namespace {

// Marks a file as ours: "Tolv" in the header's application id. The format version goes into
// user_version and grows when the schema changes incompatibly (StoreFormat.h): 3 keeps mail
// whole, which a version that does not know it would break by adding messages cut to their
// fields, 4 holds UTF-8, which such a version would read as code page 1250; so each refuses the
// files of a later format as those of a newer version.
constexpr int32_t kApplicationId = 0x546F6C76;

// Files of format 1 keep the subject order in an index through the program's own collation,
// which no other SQLite tool has: there even a count of the rows fails. From format 2 on every
// row carries its subject's sort key in SUBJECT_KEY (cp1250::SortKey, from format 4 on
// unicode::SortKey), a BLOB, which orders by its bytes in any tool, so the file needs nothing of
// the program to be read. A file of format 1 is never changed to format 2: it is read and
// written as it was made, through the collation.

// The subject order of people, cp1250::CompareForSorting, under the name format 1 uses.
constexpr const char* kSubjectCollation = "TOLVARO_SUBJECT";

// The table is called "messages" inside every file, whatever the file's name, so a renamed or
// copied database still opens; no name from outside ever reaches SQL text.
//
// ISubject orders subjects for people by their sort keys; rows with equal subjects (equal
// keys) follow the rowid every index entry ends with, that is their ID. IDuplicate compares
// exact bytes, so the duplicate check of the import is a single index lookup however large the
// table grows. Neither needs a collation or function of the program's own.
constexpr const char* kCreateTable =
    "CREATE TABLE messages ("
    " ID INTEGER PRIMARY KEY AUTOINCREMENT,"
    " DATUM TEXT,"
    " AUTOR TEXT,"
    " SUBJECT TEXT,"
    " MAIL TEXT,"
    " SUBJECT_KEY BLOB)";
constexpr const char* kCreateIndexes =
    "CREATE INDEX ISubject ON messages (SUBJECT_KEY);"
    "CREATE INDEX IDuplicate ON messages (SUBJECT, AUTOR, DATUM);";

// The fetch of grid rows binds this many IDs at once; shorter batches bind NULL, which matches
// nothing.
constexpr int kHeaderBatch = 64;

int CompareSubjects(void*, int sizeA, const void* a, int sizeB, const void* b) {
    return cp1250::CompareForSorting(
        std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
        std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
}

// A file as the file system knows it, whatever its name; all zero when it cannot be told.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return {info.st_dev, info.st_ino};
}

}  // namespace

int BusyTimeoutMilliseconds() {
    constexpr long kDefault = 5000;
    constexpr long kMax = 600'000;
    const char* value = std::getenv("TOLVARO_BUSY_TIMEOUT_MS");
    if (value == nullptr) return kDefault;
    char* end = nullptr;
    const long milliseconds = std::strtol(value, &end, 10);
    if (end == value || *end != '\0' || milliseconds < 0 || milliseconds > kMax) return kDefault;
    return static_cast<int>(milliseconds);
}

namespace {

// MemAvailable of /proc/meminfo in KB, or what the system calls free when it has no such line.
int64_t AvailableKilobytes() {
    std::ifstream meminfo("/proc/meminfo");
    std::string name;
    int64_t kilobytes = 0;
    while (meminfo >> name >> kilobytes) {
        if (name == "MemAvailable:") return kilobytes;
        meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? int64_t{pages} * (pageSize / 1024) : 0;
}

}  // namespace

int64_t ImportCacheKilobytes() {
    constexpr int64_t kLeast = 32 * 1024;
    constexpr int64_t kMost = 512 * 1024;
    if (const char* value = std::getenv("TOLVARO_IMPORT_CACHE_MB")) {
        char* end = nullptr;
        const long megabytes = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && megabytes >= 8 && megabytes <= 4096)
            return int64_t{megabytes} * 1024;
    }
    return std::clamp(AvailableKilobytes() / 4, kLeast, kMost);
}

namespace {

void SetCacheKilobytes(Connection& db, int64_t kilobytes) {
    db.Execute(("PRAGMA cache_size = -" + std::to_string(kilobytes)).c_str());
}

// Enough pages for the upper levels of both indexes of a large table, so that the duplicate
// check and the insert of a writer without a cache of its own do not keep re-reading them from
// the file.
constexpr int64_t kCacheKilobytes = 32 * 1024;

// Settings every connection to one of our files needs, for creating as for opening.
void Configure(Connection& db) {
    sqlite3* handle = db.Handle();
    if (sqlite3_create_collation(handle, kSubjectCollation, SQLITE_UTF8, nullptr,
                                 &CompareSubjects) != SQLITE_OK) {
        throw EngineError(db.LastError());
    }
    RegisterSubstringTokenizer(db);
    // The schema is only trusted to do what our own schema does: a crafted file cannot call
    // functions with side effects from triggers or views, nor corrupt itself on purpose.
    sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_busy_timeout(handle, BusyTimeoutMilliseconds());
    // Full synchronisation in either journal mode: a committed transaction survives a killed
    // process and a power cut alike.
    db.Execute("PRAGMA synchronous = FULL");
    SetCacheKilobytes(db, kCacheKilobytes);
}

// The last connection to close turns the file back into rollback-journal mode, so that a closed
// database is again one file that opens anywhere, from read-only media too (a file in WAL mode
// needs its log files beside it, or the right to make them). With other connections still open
// the file stays as it is, and the last of them does this when it closes. Never waits, never
// throws.
void LeaveWriteAheadLog(Connection& db) {
    if (!db.IsOpen()) return;
    sqlite3_busy_timeout(db.Handle(), 0);
    try {
        Statement mode(db, "PRAGMA journal_mode");
        if (!mode.Step() || mode.ColumnView(0) != "wal") return;
        mode.Reset();
        db.Execute("PRAGMA journal_mode = DELETE");
    } catch (const EngineError&) {
    }
}

std::string FileStem(const std::string& path) {
    return fs::path(path).stem().string();
}

enum class FileKind { Ours, Unreadable, Foreign, Newer };

uint32_t BigEndian32(const unsigned char* bytes) {
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) |
           uint32_t{bytes[3]};
}

// Reads the 100-byte database header without SQLite, so that a foreign file (not a database, or
// another program's database, possibly with a hot journal beside it) is never touched by the
// engine, which could otherwise roll a journal back into it.
FileKind InspectHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return FileKind::Unreadable;
    std::array<unsigned char, 100> header{};
    in.read(reinterpret_cast<char*>(header.data()), header.size());
    if (in.bad()) return FileKind::Unreadable;
    if (in.gcount() != static_cast<std::streamsize>(header.size())) return FileKind::Foreign;
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, 16 bytes
    if (!std::equal(std::begin(kMagic), std::end(kMagic), header.begin())) return FileKind::Foreign;
    constexpr uint32_t kUtf8 = 1;
    if (BigEndian32(&header[56]) != kUtf8) return FileKind::Foreign;
    if (BigEndian32(&header[68]) != static_cast<uint32_t>(kApplicationId)) return FileKind::Foreign;
    if (BigEndian32(&header[60]) > static_cast<uint32_t>(kNewestFormat)) return FileKind::Newer;
    return FileKind::Ours;
}

[[noreturn]] void Fail(FailureCode code, const std::string& path, std::string detail = {}) {
    throw UserError({code, path, std::move(detail)});
}

constexpr const char* kCountSql = "SELECT count(*) FROM messages";
constexpr const char* kLastSql = "SELECT ID, AUTOR, SUBJECT FROM messages ORDER BY ID DESC LIMIT 1";
constexpr const char* kFetchSql =
    "SELECT ID, DATUM, AUTOR, SUBJECT, MAIL FROM messages WHERE ID = ?";
constexpr const char* kSubjectSql = "SELECT SUBJECT FROM messages WHERE ID = ?";
// Both orders read the ISubject index, whose entries carry every ID. The rowid b-tree would
// give the ID order directly, but its leaves hold the whole rows with their texts, so walking
// it reads nearly the whole file. Rows are only ever added, under IDs that ascend, so the IDs
// mostly run from the lowest to the highest without a gap: then the index's count (which
// reads its pages without stepping through its entries) tells the whole list, and the IDs of
// the index are read and sorted only when some are missing.
constexpr const char* kIdsByIdSql = "SELECT ID FROM messages INDEXED BY ISubject";
constexpr const char* kIdCountSql = "SELECT count(*) FROM messages INDEXED BY ISubject";
// Each alone, so that the engine reads the one end of the table instead of scanning it.
constexpr const char* kLowestIdSql = "SELECT coalesce(min(ID), 0) FROM messages";
constexpr const char* kHighestIdSql = "SELECT coalesce(max(ID), 0) FROM messages";
constexpr const char* kIdsBySubjectSql =
    "SELECT ID FROM messages INDEXED BY ISubject ORDER BY SUBJECT_KEY, ID";
constexpr const char* kIdsBySubjectFormat1Sql =
    "SELECT ID FROM messages INDEXED BY ISubject ORDER BY SUBJECT COLLATE TOLVARO_SUBJECT, ID";
constexpr const char* kDuplicateSql =
    "SELECT 1 FROM messages WHERE SUBJECT = :Subject AND AUTOR = :Autor AND DATUM = :Datum LIMIT 1";
constexpr const char* kInsertSql =
    "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL, SUBJECT_KEY)"
    " VALUES (:Subject, :Autor, :Datum, :Mail, :SubjectKey)";
constexpr const char* kInsertFormat1Sql =
    "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL) VALUES (:Subject, :Autor, :Datum, :Mail)";

// From an ID on, in ID order: a read of the next IDs steps along the table.
constexpr const char* kFieldsFromSql =
    "SELECT ID, SUBJECT, AUTOR, DATUM, MAIL FROM messages WHERE ID >= ? ORDER BY ID";
// How far ahead of its row the reader steps rather than seeks: stepping decodes the rows passed
// over, a seek descends the table's tree.
constexpr int32_t kFieldReaderStepAhead = 4;

std::string BatchSql(const char* select) {
    std::string text = std::string(select) + " FROM messages WHERE ID IN (?";
    for (int i = 1; i < kHeaderBatch; ++i) text += ",?";
    return text + ")";
}

const std::string& FetchHeadersSql() {
    static const std::string sql = BatchSql("SELECT ID, DATUM, AUTOR, SUBJECT");
    return sql;
}

const std::string& PresentIdsSql() {
    static const std::string sql = BatchSql("SELECT ID");
    return sql;
}

// Binds a batch of at most kHeaderBatch IDs, NULL for the places it leaves.
void BindBatch(Statement& s, std::span<const int32_t> batch) {
    for (int i = 0; i < kHeaderBatch; ++i) {
        if (static_cast<size_t>(i) < batch.size()) {
            s.BindInt(i + 1, batch[i]);
        } else {
            s.BindNull(i + 1);
        }
    }
}

}  // namespace

struct MessageStore::Impl {
    std::string path;
    // The file the connection opened, so that another connection to the path can be checked to
    // reach the same file.
    FileIdentity file;
    // Whether the file keeps sort keys (format 2 on) rather than the collated index of format 1.
    bool subjectKeys = false;
    // Whether the file keeps mail whole (format 3 on, MailIdentity.h).
    bool mailWhole = false;
    TextEncoding texts = TextEncoding::Cp1250;
    // Whether the connection may write: else missing order keys go to temporary tables.
    bool writable = false;
    // SQLite's data_version when ChangedElsewhere was last asked.
    std::optional<int64_t> dataVersion;
    Connection db;
    // The thread order last computed or read and the keys it was computed from: their count
    // and highest ID, which change whenever messages are added (they are never removed).
    std::optional<conversation::ThreadOrder> threads;
    ThreadStamp threadsFrom{-1, -1, -1};
    Statement count, last, fetch, headers, presentIds, subject, idsById, idsBySubject;
    // ReadersForThreads's, kept while this connection is open.
    std::vector<MessageStore> threadReaders;
    // The ID order as last listed, and the file's state then: SQLite's data_version (which
    // another connection's commit changes) and this connection's count of changed rows.
    std::vector<int32_t> idsInOrder;
    std::optional<std::pair<int64_t, int64_t>> idsListedAt;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        // Closed first, so that this connection may be the file's last one and leave the log.
        threadReaders.clear();
        if (!writable) return;
        // The journal mode changes only on a connection without prepared statements in use.
        for (Statement* statement :
             {&count, &last, &fetch, &headers, &presentIds, &subject, &idsById, &idsBySubject})
            *statement = Statement();
        LeaveWriteAheadLog(db);
    }

    Statement& Prepared(Statement& statement, std::string_view sql) {
        if (!statement.IsPrepared()) statement = Statement(db, sql);
        return statement;
    }
};

void MessageStore::Create(const std::string& path, int32_t format) {
    if (format < kFirstFormatKeepingMailWhole || format > kNewestFormat)
        throw std::invalid_argument("MessageStore::Create: a format it cannot make");
    // O_EXCL claims the name atomically: an existing file of any kind, even a dangling link,
    // makes this fail before anything could write to it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == ENOENT) Fail(FailureCode::FolderMissing, path);
        Fail(FailureCode::DatabaseNotCreated, path);
    }
    ::close(fd);

    // The file is ours from here on; a failure removes it rather than leave a database that
    // lacks part of its schema. A journal that was there before is not ours to remove.
    const std::string journal = path + "-journal";
    std::error_code ignored;
    const bool hadJournal = fs::exists(journal, ignored);
    // A write-ahead log left beside the name by another file would be read into the new one as
    // soon as it entered WAL mode: the name is as good as taken.
    if (fs::exists(path + "-wal", ignored)) {
        fs::remove(path, ignored);
        Fail(FailureCode::DatabaseNotCreated, path);
    }
    auto removeMadeFile = [&] {
        if (!hadJournal) fs::remove(journal, ignored);
        fs::remove(path, ignored);
    };
    try {
        // An empty file is a valid empty database to SQLite.
        Connection db;
        try {
            db = Connection::Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
            Configure(db);
            // Pages of 32 KB rather than the engine's 4 KB: a search reads the whole table, and
            // with small pages it spends most of its time asking the system for each page; an
            // import writes fewer, larger pages. An original packed to 3 to 5 KB leaves a sixth
            // of a page of 16 KB empty and a twentieth of one of 32 KB: a list's database with
            // its originals is 1.09 times its mbox instead of 1.16. Pages of 64 KB would save 2 %
            // more but make every read of a single row (the grid's rows, a message shown) a third
            // slower. A file keeps the page size it was made with.
            db.Execute("PRAGMA page_size = 32768");
        } catch (const EngineError&) {
            Fail(FailureCode::DatabaseNotCreated, path);
        }
        try {
            Transaction transaction(db);
            db.Execute(("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
            db.Execute(("PRAGMA user_version = " + std::to_string(format)).c_str());
            db.Execute(kCreateTable);
            try {
                db.Execute(kCreateIndexes);
                CreateOrderTables(db);
                CreateOriginalsTable(db);
                CreateMailIdentityTables(db);
            } catch (const EngineError&) {
                Fail(FailureCode::IndexNotCreated, path);
            }
            transaction.Commit();
        } catch (const EngineError&) {
            Fail(FailureCode::DatabaseNotCreated, path);
        }
    } catch (...) {
        removeMadeFile();
        throw;
    }
}

MessageStore MessageStore::Open(const std::string& path) {
    return Opened(path, ::access(path.c_str(), W_OK) == 0);
}

MessageStore MessageStore::OpenForReading(const std::string& path) {
    return Opened(path, false);
}

MessageStore MessageStore::Opened(const std::string& path, bool mayWrite) {
    std::error_code error;
    if (path.empty() || !fs::exists(path, error)) {
        Fail(FailureCode::DatabaseMissing, path);
    }
    if (!fs::is_regular_file(path, error)) Fail(FailureCode::DatabaseForeign, path);
    switch (InspectHeader(path)) {
        case FileKind::Ours:
            break;
        case FileKind::Unreadable:
            Fail(FailureCode::DatabaseUnreadable, path);
        case FileKind::Foreign:
            Fail(FailureCode::DatabaseForeign, path);
        case FileKind::Newer:
            Fail(FailureCode::DatabaseNewer, path);
    }

    // A file we may not write is still worth viewing; the import then fails with the engine's
    // message.
    const int access = mayWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    auto impl = std::make_unique<Impl>();
    impl->path = path;
    impl->writable = access == SQLITE_OPEN_READWRITE;
    try {
        impl->db = Connection::Open(path, access | SQLITE_OPEN_NOMUTEX);
        impl->file = IdentityOf(path);
        Configure(impl->db);
        // Reading the schema is the first read of the file: it fails for a damaged file, and a
        // journal left by a killed import is rolled back here.
        Statement probe(impl->db, kFetchSql);
        const int64_t indexes = impl->db.QueryInt(
            "SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'messages'"
            " AND name IN ('ISubject', 'IDuplicate')");
        if (indexes != 2) Fail(FailureCode::DatabaseDamaged, path);
        const int64_t format = impl->db.QueryInt("PRAGMA user_version");
        impl->subjectKeys = format >= kFirstFormatWithSubjectKeys;
        impl->mailWhole = format >= kFirstFormatKeepingMailWhole;
        impl->texts = EncodingOfFormat(format);
    } catch (const EngineError& e) {
        Fail(FailureCode::DatabaseEngineFailure, path, e.what());
    }
    return MessageStore(std::move(impl));
}

MessageStore::MessageStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MessageStore::MessageStore(MessageStore&&) noexcept = default;
MessageStore& MessageStore::operator=(MessageStore&&) noexcept = default;
MessageStore::~MessageStore() = default;

const std::string& MessageStore::Path() const {
    return impl_->path;
}

std::string MessageStore::DatabaseName() const {
    return FileStem(impl_->path);
}

MessageStore MessageStore::ReopenForReading() const {
    auto impl = std::make_unique<Impl>();
    impl->path = impl_->path;
    impl->db = Connection::Open(impl_->path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    impl->file = IdentityOf(impl_->path);
    impl->subjectKeys = impl_->subjectKeys;
    impl->mailWhole = impl_->mailWhole;
    impl->texts = impl_->texts;
    // A file moved away, or another file put in its place, since the store was opened.
    if (!(impl->file == impl_->file)) throw EngineError(EngineFault::FileReplaced);
    Configure(impl->db);
    // Such a reader walks its share of the table once; the page cache of the import's
    // connection would only hold pages it never reads again.
    impl->db.Execute("PRAGMA cache_size = -2048");
    return MessageStore(std::move(impl));
}

std::span<MessageStore> MessageStore::ReadersForThreads(size_t count) {
    if (!(IdentityOf(impl_->path) == impl_->file)) throw EngineError(EngineFault::FileReplaced);
    while (impl_->threadReaders.size() < count) impl_->threadReaders.push_back(ReopenForReading());
    return std::span(impl_->threadReaders).first(count);
}

void MessageStore::LetReadersGoOn() {
    if (impl_->writable) EnterWriteAheadLog(impl_->db);
}

void EnterWriteAheadLog(Connection& db) {
    if (sqlite3_get_autocommit(db.Handle()) == 0 || sqlite3_db_readonly(db.Handle(), "main") == 1)
        return;
    try {
        db.Execute("PRAGMA journal_mode = WAL");
    } catch (const EngineError&) {
    }
}

void CheckpointQuietly(Connection& db) {
    try {
        db.Execute("PRAGMA wal_checkpoint(PASSIVE)");
    } catch (const EngineError&) {
    }
}

bool MessageStore::ReadersElsewhereSeeTheSame() {
    return sqlite3_threadsafe() != 0 && sqlite3_get_autocommit(impl_->db.Handle()) != 0;
}

std::optional<MessageStore> MessageStore::ReaderForAnotherThread() {
    if (!ReadersElsewhereSeeTheSame()) return std::nullopt;
    try {
        return ReopenForReading();
    } catch (const EngineError&) {
        return std::nullopt;
    }
}

Connection& MessageStore::Db() {
    return impl_->db;
}

bool MessageStore::KeepsMailWhole() const {
    return impl_->mailWhole;
}

TextEncoding MessageStore::Texts() const {
    return impl_->texts;
}

bool MessageStore::HasSubjectKeys() const {
    return impl_->subjectKeys;
}

int32_t MessageStore::CountRecords() {
    Statement& s = impl_->Prepared(impl_->count, kCountSql);
    ResetOnExit reset(s);
    return s.Step() ? s.ColumnInt(0) : 0;
}

LastMessage MessageStore::GetLastMessage() {
    Statement& s = impl_->Prepared(impl_->last, kLastSql);
    ResetOnExit reset(s);
    if (!s.Step()) return {};
    LastMessage last;
    last.id = s.ColumnInt(0);
    last.text = s.ColumnBytes(2) + " [" + s.ColumnBytes(1) + "]";
    return last;
}

MessageRecord MessageStore::Fetch(int32_t id) {
    Statement& s = impl_->Prepared(impl_->fetch, kFetchSql);
    ResetOnExit reset(s);
    s.BindInt(1, id);
    if (!s.Step()) return {};
    return {s.ColumnInt(0), s.ColumnBytes(1), s.ColumnBytes(2), s.ColumnBytes(3), s.ColumnBytes(4)};
}

std::vector<MessageRecord> MessageStore::FetchHeaders(std::span<const int32_t> ids) {
    Statement& s = impl_->Prepared(impl_->headers, FetchHeadersSql());
    std::vector<MessageRecord> rows(ids.size());
    for (size_t start = 0; start < ids.size(); start += kHeaderBatch) {
        const std::span<const int32_t> batch =
            ids.subspan(start, std::min<size_t>(kHeaderBatch, ids.size() - start));
        ResetOnExit reset(s);
        BindBatch(s, batch);
        while (s.Step()) {
            const int32_t id = s.ColumnInt(0);
            // A batch is short, and an ID may be asked for twice; every asker gets the row.
            for (size_t i = 0; i < batch.size(); ++i) {
                if (batch[i] != id) continue;
                rows[start + i] = {id, s.ColumnBytes(1), s.ColumnBytes(2), s.ColumnBytes(3), {}};
            }
        }
    }
    return rows;
}

std::vector<int32_t> MessageStore::PresentIds(std::span<const int32_t> ascendingIds) {
    Statement& s = impl_->Prepared(impl_->presentIds, PresentIdsSql());
    std::vector<int32_t> present;
    std::vector<int32_t> batch;
    std::vector<int32_t> found;
    const auto ask = [&] {
        ResetOnExit reset(s);
        BindBatch(s, batch);
        found.clear();
        while (s.Step()) found.push_back(s.ColumnInt(0));
        std::sort(found.begin(), found.end());
        present.insert(present.end(), found.begin(), found.end());
        batch.clear();
    };
    // Each ID once, and none below 1, which no row has: a selection may repeat an ID, or hold
    // millions of zeros.
    int32_t last = 0;
    for (const int32_t id : ascendingIds) {
        if (id <= last) continue;
        last = id;
        batch.push_back(id);
        if (batch.size() == static_cast<size_t>(kHeaderBatch)) ask();
    }
    if (!batch.empty()) ask();
    return present;
}

std::optional<std::string> MessageStore::FetchSubject(int32_t id) {
    Statement& s = impl_->Prepared(impl_->subject, kSubjectSql);
    ResetOnExit reset(s);
    s.BindInt(1, id);
    if (!s.Step()) return std::nullopt;
    return s.ColumnBytes(0);
}

OrderKeyResult MessageStore::PrepareOrderKeys(const OrderKeyHook& hook) {
    return FillOrderKeys(impl_->db, impl_->writable, hook);
}

int64_t MessageStore::MessagesWithoutOrderKeys() {
    return store::MessagesWithoutOrderKeys(impl_->db);
}

const conversation::ThreadOrder& MessageStore::Threads() {
    PrepareOrderKeys({});
    const ThreadStamp stamp = CurrentThreadStamp(impl_->db);
    if (impl_->threads && impl_->threadsFrom == stamp) return *impl_->threads;
    impl_->threads.reset();
    impl_->threads = ReadStoredThreadOrder(impl_->db, stamp);
    if (!impl_->threads) {
        impl_->threads = ReadThreadOrder(impl_->db);
        if (impl_->writable) {
            try {
                StoreThreadOrder(impl_->db, *impl_->threads, stamp);
            } catch (const EngineError&) {
                // Not kept (a full disk): the next session computes it again.
            }
        }
    }
    impl_->threadsFrom = stamp;
    return *impl_->threads;
}

conversation::ThreadMembership MessageStore::ThreadMembership() {
    // The keys are not looked over first, as Threads() does: counting from the keys makes sure
    // of them before, and a message without them would be in no stored thread anyway.
    const ThreadStamp stamp = CurrentThreadStamp(impl_->db);
    if (!impl_->threads || impl_->threadsFrom != stamp) {
        if (auto stored = ReadStoredThreadMembership(impl_->db, stamp)) return std::move(*stored);
    }
    return conversation::ThreadMembership::Of(Threads());
}

bool MessageStore::ThreadsAtHand() {
    if (MessagesWithoutOrderKeys() != 0) return false;
    const ThreadStamp stamp = CurrentThreadStamp(impl_->db);
    if (impl_->threads && impl_->threadsFrom == stamp) return true;
    return StoredThreadOrderMatches(impl_->db, stamp);
}

void MessageStore::VisitOrderKeys(std::span<const int32_t> ascendingIds,
                                  const std::function<bool(const StoredOrderKeys&)>& visit) {
    store::VisitOrderKeys(impl_->db, ascendingIds, visit);
}

void MessageStore::VisitAllOrderKeys(const std::function<bool(const StoredOrderKeys&)>& visit) {
    store::VisitAllOrderKeys(impl_->db, visit);
}

bool MessageStore::HasMessageLinks() {
    return store::HasMessageLinks(impl_->db);
}

std::vector<int32_t> MessageStore::ListIds(SortOrder order) {
    switch (order) {
        case SortOrder::ById:
        case SortOrder::BySubject:
            break;
        case SortOrder::ByDate:
            PrepareOrderKeys({});
            return IdsByDate(impl_->db);
        case SortOrder::ByAuthor:
            PrepareOrderKeys({});
            return IdsByAuthor(impl_->db);
        case SortOrder::ByThreads: {
            const std::span<const int32_t> ids = Threads().Ids();
            return {ids.begin(), ids.end()};
        }
    }
    if (order == SortOrder::ById) return IdsById();
    const char* bySubjectSql = impl_->subjectKeys ? kIdsBySubjectSql : kIdsBySubjectFormat1Sql;
    Statement& s = impl_->Prepared(impl_->idsBySubject, bySubjectSql);
    ResetOnExit reset(s);
    std::vector<int32_t> ids;
    while (s.Step()) ids.push_back(s.ColumnInt(0));
    return ids;
}

void MessageStore::TouchListingIndex() {
    Statement first(impl_->db, "SELECT ID FROM messages INDEXED BY ISubject LIMIT 1");
    first.Step();
}

std::vector<int32_t> MessageStore::IdsById() {
    // The found view and the run within it list the order again and again while the file stays
    // as it was.
    const std::pair<int64_t, int64_t> state{impl_->db.QueryInt("PRAGMA data_version"),
                                            sqlite3_total_changes64(impl_->db.Handle())};
    if (impl_->idsListedAt != state) {
        impl_->idsInOrder = ListIdsById();
        impl_->idsListedAt = state;
    }
    return impl_->idsInOrder;
}

std::vector<int32_t> MessageStore::ListIdsById() {
    const int64_t count = impl_->db.QueryInt(kIdCountSql);
    if (count == 0) return {};
    const int64_t lowest = impl_->db.QueryInt(kLowestIdSql);
    const int64_t highest = impl_->db.QueryInt(kHighestIdSql);
    std::vector<int32_t> ids;
    if (highest - lowest + 1 == count) {
        ids.resize(static_cast<size_t>(count));
        std::iota(ids.begin(), ids.end(), static_cast<int32_t>(lowest));
        return ids;
    }
    Statement& s = impl_->Prepared(impl_->idsById, kIdsByIdSql);
    ResetOnExit reset(s);
    ids.reserve(static_cast<size_t>(count));
    while (s.Step()) ids.push_back(s.ColumnInt(0));
    std::sort(ids.begin(), ids.end());
    return ids;
}

bool MessageStore::ChangedElsewhere() {
    const int64_t version = impl_->db.QueryInt("PRAGMA data_version");
    const bool changed = impl_->dataVersion && *impl_->dataVersion != version;
    impl_->dataVersion = version;
    return changed;
}

std::string MessageStore::CheckIntegrity() {
    Statement s(impl_->db, "PRAGMA integrity_check");
    std::string report;
    while (s.Step()) {
        if (!report.empty()) report += '\n';
        report += s.ColumnBytes(0);
    }
    return report;
}

MessageWriter::MessageWriter(MessageStore& store, bool withOrderKeys)
    : db_(store.Db()),
      subjectKeys_(store.HasSubjectKeys()),
      withOrderKeys_(withOrderKeys),
      mailWhole_(store.KeepsMailWhole()),
      texts_(store.Texts()),
      duplicate_(db_, kDuplicateSql),
      insert_(db_, subjectKeys_ ? kInsertSql : kInsertFormat1Sql) {
    if (HasSubstringIndex(db_)) index_ = std::make_unique<SubstringIndexWriter>(db_);
    if (HasOriginals(db_)) originals_ = std::make_unique<OriginalWriter>(db_);
    // Every message adds an entry to each of the secondary indexes (subject, duplicate test,
    // Message-ID, the orders' keys) at a place of its own, so that in a large file each commit
    // touches pages all over them: a cache that holds them saves reading them again and writing
    // them out before the commit.
    SetCacheKilobytes(db_, ImportCacheKilobytes());
}

MessageWriter::~MessageWriter() {
    try {
        Commit();
    } catch (...) {
        // Whatever could not be committed is rolled back by the transaction's destructor; the
        // committed part stays.
    }
    transaction_.reset();
    CheckpointQuietly(db_);
    // The connection may live on for reading (the command line's session): its pages go.
    try {
        SetCacheKilobytes(db_, kCacheKilobytes);
    } catch (const EngineError&) {
    }
}

// The first check or insert of a run begins its transaction; before the first the file goes into
// the write-ahead-log mode, which no transaction may be open for.
void MessageWriter::Begin() {
    if (transaction_) return;
    if (!logTried_) {
        EnterWriteAheadLog(db_);
        logTried_ = true;
    }
    if (!wait_) {
        transaction_.emplace(db_);
        return;
    }
    // The write lock another writer holds: waited for as long as the caller wants, then the
    // busy timeout is the connection's again.
    sqlite3_busy_handler(
        db_.Handle(),
        [](void* self, int attempt) {
            if (!static_cast<MessageWriter*>(self)->wait_(attempt)) return 0;
            sqlite3_sleep(50);
            return 1;
        },
        this);
    try {
        transaction_.emplace(db_);
    } catch (...) {
        sqlite3_busy_timeout(db_.Handle(), BusyTimeoutMilliseconds());
        throw;
    }
    sqlite3_busy_timeout(db_.Handle(), BusyTimeoutMilliseconds());
}

bool MessageWriter::IsDuplicate(std::string_view subject, std::string_view author,
                                std::string_view date) {
    // Inside the writing transaction the check needs no lock of its own and finds the page
    // cache valid; outside it every check would take and release the file's lock.
    Begin();
    ResetOnExit reset(duplicate_);
    duplicate_.BindText(":Subject", subject);
    duplicate_.BindText(":Autor", author);
    duplicate_.BindText(":Datum", date);
    return duplicate_.Step();
}

int64_t MessageWriter::Insert(std::string_view subject, std::string_view author,
                              std::string_view date, std::string_view mail,
                              const MessageLinks& links) {
    Begin();
    if (!keys_ && withOrderKeys_) keys_ = std::make_unique<OrderKeyWriter>(db_);
    ResetOnExit reset(insert_);
    insert_.BindText(":Subject", subject);
    insert_.BindText(":Autor", author);
    insert_.BindText(":Datum", date);
    insert_.BindText(":Mail", mail);
    std::string subjectKey;
    if (subjectKeys_) {
        const std::string_view compared =
            mailWhole_ ? conversation::ComparedSubject(subject) : subject;
        subjectKey =
            texts_ == TextEncoding::Utf8 ? unicode::SortKey(compared) : cp1250::SortKey(compared);
        insert_.BindBlob(":SubjectKey", subjectKey);
    }
    insert_.Step();
    const int64_t id = sqlite3_last_insert_rowid(db_.Handle());
    if (keys_) keys_->Add(id, subject, author, date, links);
    if (index_) index_->Add(id, subject, mail);
    return id;
}

void MessageWriter::AddOriginal(int64_t id, const PackedOriginal& original) {
    if (!originals_) return;
    Begin();
    originals_->Add(id, original);
}

MessageWriter::SameMail MessageWriter::IsSameMail(std::string_view messageId, int64_t fingerprint,
                                                  const PackedOriginal& original) {
    Begin();
    if (!messageId.empty()) {
        if (!sameMessageId_.IsPrepared())
            sameMessageId_ =
                Statement(db_, "SELECT 1 FROM message_links WHERE MESSAGE_ID = ? LIMIT 1");
        ResetOnExit reset(sameMessageId_);
        sameMessageId_.BindText(1, messageId);
        return sameMessageId_.Step() ? SameMail::MessageId : SameMail::No;
    }
    if (!sameFingerprint_.IsPrepared())
        sameFingerprint_ =
            Statement(db_, "SELECT ID FROM message_fingerprints WHERE FINGERPRINT = ?");
    std::vector<int64_t> candidates;
    {
        ResetOnExit reset(sameFingerprint_);
        sameFingerprint_.BindInt(1, fingerprint);
        while (sameFingerprint_.Step()) candidates.push_back(sameFingerprint_.ColumnInt64(0));
    }
    if (candidates.empty()) return SameMail::No;
    // Messages of one fingerprint are almost always one message: the originals decide.
    const OriginalRead ours = UnpackOriginal(original.codec, original.size, original.bytes);
    for (const int64_t id : candidates) {
        const OriginalRead stored = ReadOriginal(db_, id);
        if (stored.status == OriginalStatus::Read && ours.status == OriginalStatus::Read &&
            stored.bytes == ours.bytes)
            return SameMail::Original;
    }
    return SameMail::No;
}

void MessageWriter::AddFingerprint(int64_t id, int64_t fingerprint) {
    Begin();
    if (!addFingerprint_.IsPrepared())
        addFingerprint_ =
            Statement(db_, "INSERT INTO message_fingerprints (ID, FINGERPRINT) VALUES (?, ?)");
    ResetOnExit reset(addFingerprint_);
    addFingerprint_.BindInt(1, id);
    addFingerprint_.BindInt(2, fingerprint);
    addFingerprint_.Step();
}

void MessageWriter::Commit() {
    if (!transaction_) return;
    if (index_) index_->Flush();
    transaction_->Commit();
    transaction_.reset();
}

MessageFieldReader::MessageFieldReader(MessageStore& store)
    : db_(store.Db()), ownsTransaction_(sqlite3_get_autocommit(db_.Handle()) != 0) {
    if (ownsTransaction_) db_.Execute("BEGIN");
    try {
        rows_ = Statement(db_, kFieldsFromSql);
    } catch (...) {
        if (ownsTransaction_) sqlite3_exec(db_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
        throw;
    }
}

MessageFieldReader::~MessageFieldReader() {
    rows_.Reset();
    // A read transaction has nothing to lose: when the commit fails the next statement begins
    // afresh.
    if (ownsTransaction_) sqlite3_exec(db_.Handle(), "COMMIT", nullptr, nullptr, nullptr);
}

bool MessageFieldReader::Read(int32_t id) {
    present_ = false;
    if (onRow_ && id >= rowId_ && int64_t{id} - rowId_ <= kFieldReaderStepAhead) {
        while (onRow_ && rowId_ < id) Advance();
    } else {
        Seek(id);
    }
    present_ = onRow_ && rowId_ == id;
    return present_;
}

void MessageFieldReader::Seek(int32_t id) {
    rows_.Reset();
    rows_.BindInt(1, id);
    Advance();
}

void MessageFieldReader::Advance() {
    onRow_ = false;
    onRow_ = rows_.Step();
    rowId_ = onRow_ ? rows_.ColumnInt(0) : 0;
}

std::string_view MessageFieldReader::Field(int column) const {
    return present_ ? rows_.ColumnView(column) : std::string_view();
}

}  // namespace tolvaro::store
