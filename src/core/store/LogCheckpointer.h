// Copies what a long write commits from the write-ahead log into the database file on a thread
// of its own. In the log's mode every page a writer commits is written twice: into the log, and
// later into the file; done by the committing connection, the second copy would stand in the
// writer's way after every commit. Here the writer goes on writing while the checkpointer copies
// what it committed last, on a connection of its own (the engine lets a checkpoint run beside a
// writer). Nothing of a commit depends on it: a killed process leaves the log, which the next
// open reads.
//
// The log is not let grow without end: the writer's connection has the engine cut the log back to
// a limit whenever it starts the log from its beginning again (journal_size_limit), which it does
// at the first transaction after a complete copy; once the log has grown beyond the limit, the
// writer waits at its next transaction for the copy that runs, so that this happens then.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/store/Sqlite.h"

namespace tolvaro::store {

class LogCheckpointer {
  public:
    // The log's size beyond which a new transaction waits for the copy: four times what the
    // import commits at once at most, so that copies keep pace with commits.
    static constexpr int64_t kLogLimitBytes = int64_t{128} << 20;

    // Opens a connection of its own to the file and starts the thread. Throws EngineError when
    // the connection cannot be opened.
    explicit LogCheckpointer(const std::string& path, int64_t logLimitBytes = kLogLimitBytes);
    int64_t LogLimitBytes() const { return logLimitBytes_; }
    // Stops the thread after the copy that runs; what is left is copied by whoever closes the
    // file last. Never throws.
    ~LogCheckpointer();
    LogCheckpointer(const LogCheckpointer&) = delete;
    LogCheckpointer& operator=(const LogCheckpointer&) = delete;

    // After a commit: the thread copies what is committed, at once or after the copy that runs.
    void Committed();
    // Before a transaction: when the log has grown beyond the limit, waits until the copy asked
    // for has run, so that the transaction starts the log from its beginning.
    void KeepLogSmall();

  private:
    void Run();

    const std::string logPath_;
    const int64_t logLimitBytes_;
    Connection db_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool asked_ = false;    // a copy is asked for and has not begun
    bool copying_ = false;  // a copy runs
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tolvaro::store
