// Small RAII wrappers over the SQLite C API: a connection, a prepared statement and a
// transaction. Text goes in and comes out as the bytes it is made of: the database encoding is
// UTF-8, so SQLite never transcodes, and every length is passed explicitly, so code page 1250
// bytes (which are not valid UTF-8) and even NUL bytes survive unchanged.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvaro::store {

// What made the store fail: the engine itself, or a fault the program found in the file.
enum class EngineFault {
    Engine,                 // the engine's own failure
    FileReplaced,           // the database file was moved away or replaced since it was opened
    SubstringIndexDamaged,  // the substring index breaks its own order
    NoFullTextModule,       // the engine was built without its full-text module
};

// The table engine's one error kind. what() is SQLite's own message for EngineFault::Engine, an
// English description of the fault otherwise; both are ASCII, for logs. The user reads the
// program's words for it (texts::EngineReasonText).
class EngineError : public std::runtime_error {
  public:
    explicit EngineError(const std::string& engineMessage) : std::runtime_error(engineMessage) {}
    explicit EngineError(const char* engineMessage) : std::runtime_error(engineMessage) {}
    explicit EngineError(EngineFault fault);

    EngineFault Fault() const { return fault_; }

  private:
    EngineFault fault_ = EngineFault::Engine;
};

class Connection {
  public:
    Connection() = default;
    // Opens with sqlite3_open_v2; flags are SQLITE_OPEN_* values. Throws EngineError.
    static Connection Open(const std::string& path, int flags);

    Connection(Connection&& other) noexcept;
    Connection& operator=(Connection&& other) noexcept;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection();

    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Handle() const { return db_; }

    // Runs SQL without parameters and without rows to read (schema, pragmas). Throws EngineError.
    void Execute(const char* sql);
    // The first column of the first row as an integer, for pragmas and aggregates.
    int64_t QueryInt(const char* sql);
    // The message of the most recent failure on this connection.
    std::string LastError() const;
    // Closes now; a no-op when already closed.
    void Close();

  private:
    explicit Connection(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
  public:
    Statement() = default;
    // Prepares once; the statement is meant to be reset and executed many times. The connection
    // must outlive the statement. Throws EngineError.
    Statement(Connection& connection, std::string_view sql);

    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool IsPrepared() const { return stmt_ != nullptr; }

    // Parameter indexes count from 1, as in SQLite. Text is bound as TEXT with its byte length,
    // so an empty text is '' and never NULL. The bytes are not copied (a message may be hundreds
    // of megabytes): they must stay as they are until the statement has been stepped.
    void BindText(int index, std::string_view bytes);
    // The same for bytes bound as a BLOB, which compares byte by byte in every SQLite tool.
    void BindBlob(int index, std::string_view bytes);
    void BindInt(int index, int64_t value);
    void BindNull(int index);
    // The index of a named parameter such as ":Subject"; throws EngineError when there is none.
    int ParameterIndex(const char* name) const;
    void BindText(const char* name, std::string_view bytes) {
        BindText(ParameterIndex(name), bytes);
    }
    void BindBlob(const char* name, std::string_view bytes) {
        BindBlob(ParameterIndex(name), bytes);
    }
    void BindInt(const char* name, int64_t value) { BindInt(ParameterIndex(name), value); }

    // True while there is a row to read; false when done. Throws EngineError.
    bool Step();
    // Columns count from 0. A NULL reads as 0 or as an empty text.
    int64_t ColumnInt64(int column) const;
    int32_t ColumnInt(int column) const { return static_cast<int32_t>(ColumnInt64(column)); }
    bool ColumnIsNull(int column) const;
    // The stored bytes of a column, exactly as they were bound.
    std::string ColumnBytes(int column) const;
    // The same without a copy; valid until the next Step or Reset.
    std::string_view ColumnView(int column) const;

    // Back to the start with all parameters cleared. Never throws: the error of a failed step
    // has already been thrown by Step. Resetting also ends the read the statement held open.
    void Reset() noexcept;

  private:
    sqlite3* Db() const;
    [[noreturn]] void Fail() const;
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement when the scope ends, however it ends, so that no statement keeps a read
// open on the file between calls.
class ResetOnExit {
  public:
    explicit ResetOnExit(Statement& statement) : statement_(statement) {}
    ~ResetOnExit() { statement_.Reset(); }
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;

  private:
    Statement& statement_;
};

// BEGIN IMMEDIATE on construction, so the write lock is taken up front and a commit can never
// fail for a lock another connection took in between. The destructor rolls back unless Commit
// succeeded.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void Commit();

  private:
    Connection& connection_;
    bool open_ = true;
};

// Whether the schema ("main", "temp") holds a table of the name. Throws EngineError.
bool TableExists(Connection& db, const char* schema, const char* table);

}  // namespace tolvaro::store
