/*
 * Wraps SQLite's C calls in objects that own their handles and turn failures into EngineError. A
 * Connection is opened first; a Statement is compiled against it, bound, stepped for rows and
 * reset before its next run. A Transaction holds its Connection by reference and brackets the work
 * done on it, so the Connection must stay in place until the Transaction is gone. SQLite keeps
 * just the latest error of a connection, so its message is fetched before another call can replace
 * it.
 */
#include "core/store/Sqlite.h"

#include <sqlite3.h>

#include <utility>

namespace tolvaro::store {

namespace {

// SQLite gives no handle when it cannot allocate one; the general text for the code is then all
// there is.
std::string MessageOf(sqlite3* db, int code) {
    if (db != nullptr) return sqlite3_errmsg(db);
    return sqlite3_errstr(code);
}

const char* DescriptionOf(EngineFault fault) {
    switch (fault) {
        case EngineFault::Engine:
            break;
        case EngineFault::FileReplaced:
            return "the database file is no longer at its path";
        case EngineFault::SubstringIndexDamaged:
            return "the substring index is damaged";
        case EngineFault::NoFullTextModule:
            return "the engine has no full-text module";
    }
    // Reached through the break for Engine, and by a value outside the enumeration.
    return "engine failure";
}

}  // namespace

EngineError::EngineError(EngineFault fault)
    : std::runtime_error(DescriptionOf(fault)), fault_(fault) {}

Connection Connection::Open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open may hand back a handle, which carries the message and must be
        // closed.
        std::string message = MessageOf(db, rc);
        sqlite3_close(db);
        throw EngineError(message);
    }
    // Failures now come back as detailed codes. The checks here compare only with SQLITE_OK,
    // SQLITE_ROW and SQLITE_DONE, which stay the same.
    sqlite3_extended_result_codes(db, 1);
    return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
    if (this != &other) {
        // The handle held so far must be closed before it is overwritten, or it would leak. On a
        // self-move this would close the very handle to be kept, hence the test above.
        Close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Connection::~Connection() {
    Close();
}

void Connection::Close() {
    // sqlite3_close_v2 defers the close until the last statement is finalized, so an order
    // mistake between statements and their connection cannot leak or crash.
    if (db_ != nullptr) sqlite3_close_v2(std::exchange(db_, nullptr));
}

void Connection::Execute(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // The text is copied before sqlite3_free releases SQLite's buffer; freeing a null pointer
        // does nothing.
        std::string message = error != nullptr ? error : LastError();
        sqlite3_free(error);
        throw EngineError(message);
    }
}

int64_t Connection::QueryInt(const char* sql) {
    Statement statement(*this, sql);
    // No row and a NULL both give 0, so a caller cannot tell them from a stored 0.
    return statement.Step() ? statement.ColumnInt64(0) : 0;
}

std::string Connection::LastError() const {
    // The code matters only for a Connection without a handle, closed or never opened.
    return MessageOf(db_, SQLITE_MISUSE);
}

Statement::Statement(Connection& connection, std::string_view sql) {
    // The byte length is passed because a string_view need not end in NUL. The null last argument
    // drops the rest of the SQL after the first statement, so scripts of several statements go
    // through Execute.
    const int rc = sqlite3_prepare_v3(connection.Handle(), sql.data(), static_cast<int>(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(std::exchange(stmt_, nullptr));
        throw EngineError(connection.LastError());
    }
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

sqlite3* Statement::Db() const {
    return sqlite3_db_handle(stmt_);
}

void Statement::Fail() const {
    throw EngineError(sqlite3_errmsg(Db()));
}

void Statement::BindText(int index, std::string_view bytes) {
    // A null data pointer would bind NULL, and NULL never equals '' in the duplicate check.
    const char* data = bytes.data() != nullptr ? bytes.data() : "";
    // The 64-bit call takes the size as it is, where sqlite3_bind_text would need it narrowed to
    // an int.
    if (sqlite3_bind_text64(stmt_, index, data, bytes.size(), SQLITE_STATIC, SQLITE_UTF8) !=
        SQLITE_OK) {
        Fail();
    }
}

void Statement::BindBlob(int index, std::string_view bytes) {
    // As in BindText: a null pointer would bind NULL instead of an empty BLOB.
    const char* data = bytes.data() != nullptr ? bytes.data() : "";
    if (sqlite3_bind_blob64(stmt_, index, data, bytes.size(), SQLITE_STATIC) != SQLITE_OK) Fail();
}

void Statement::BindInt(int index, int64_t value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail();
}

void Statement::BindNull(int index) {
    if (sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail();
}

int Statement::ParameterIndex(const char* name) const {
    const int index = sqlite3_bind_parameter_index(stmt_, name);
    // SQLite numbers parameters from 1, which leaves 0 to mean that the name is unknown.
    if (index == 0) throw EngineError(std::string("no such parameter: ") + name);
    return index;
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail();
}

int64_t Statement::ColumnInt64(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::ColumnIsNull(int column) const {
    // Ask this before reading the value: SQLite leaves the reported type undefined once a read has
    // converted the column.
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

std::string_view Statement::ColumnView(int column) const {
    // sqlite3_column_blob hands back the stored bytes of a TEXT value without any conversion;
    // the length must be asked for afterwards.
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // An empty value and a NULL both end here; ColumnIsNull tells them apart.
    if (data == nullptr || size <= 0) return {};
    return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

std::string Statement::ColumnBytes(int column) const {
    return std::string(ColumnView(column));
}

void Statement::Reset() noexcept {
    if (stmt_ == nullptr) return;
    sqlite3_reset(stmt_);
    // sqlite3_reset keeps the bindings, which may point at the caller's bytes; clearing them drops
    // those pointers before the bytes go away.
    sqlite3_clear_bindings(stmt_);
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    // SQLite does not nest BEGIN, so this throws inside an open transaction. The destructor does
    // not run then, and the outer transaction is not rolled back by it.
    connection_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // SQLite rolls a transaction back by itself after some errors (a full disk, for one); then
    // there is nothing left to roll back.
    if (open_ && sqlite3_get_autocommit(connection_.Handle()) == 0) {
        // Called directly rather than through Execute, which could throw out of a destructor.
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::Commit() {
    if (!open_) return;
    connection_.Execute("COMMIT");
    // Cleared only after COMMIT succeeded: if it throws, for instance on a full disk, the
    // destructor still sees an open transaction to roll back.
    open_ = false;
}

bool TableExists(Connection& db, const char* schema, const char* table) {
    // A schema name cannot be a bound parameter, so it becomes part of the SQL. The table name is
    // bound and compared with case: "Messages" does not find "messages".
    Statement s(db, std::string("SELECT 1 FROM ") + schema +
                        ".sqlite_schema WHERE type = 'table' AND name = ?");
    s.BindText(1, table);
    return s.Step();
}

}  // namespace tolvaro::store
