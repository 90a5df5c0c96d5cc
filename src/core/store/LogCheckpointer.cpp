#include "core/store/LogCheckpointer.h"

#include <sqlite3.h>
#include <sys/stat.h>

namespace tolvaro::store {

namespace {

int64_t FileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<int64_t>(info.st_size) : 0;
}

}  // namespace

LogCheckpointer::LogCheckpointer(const std::string& path, int64_t logLimitBytes)
    : logPath_(path + "-wal"),
      logLimitBytes_(logLimitBytes),
      db_(Connection::Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX)) {
    // A connection finds the file in the log's mode, and then has a log to copy, only once it
    // has read from the file.
    db_.QueryInt("SELECT count(*) FROM sqlite_schema");
    thread_ = std::thread([this] { Run(); });
}

LogCheckpointer::~LogCheckpointer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void LogCheckpointer::Committed() {
    {
        std::lock_guard lock(mutex_);
        asked_ = true;
    }
    changed_.notify_all();
}

void LogCheckpointer::KeepLogSmall() {
    if (FileSize(logPath_) <= logLimitBytes_) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return stopping_ || (!asked_ && !copying_); });
}

// A passive checkpoint takes no lock a writer or reader needs: it copies the committed pages no
// reader still reads from the log, and leaves the rest for the next one.
void LogCheckpointer::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || asked_; });
        if (stopping_) return;
        asked_ = false;
        copying_ = true;
        lock.unlock();
        sqlite3_wal_checkpoint_v2(db_.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
        lock.lock();
        copying_ = false;
        changed_.notify_all();
    }
}

}  // namespace tolvaro::store
