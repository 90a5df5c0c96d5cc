// Work on a thread of its own, so that the thread that started it (the window's) stays free
// meanwhile: what the work gives, or what it threw, comes back once it has ended. The window runs
// all its long work this way (the search, the import, the order keys...); the work brings what
// its own run needs (a stop flag, a connection of its own).
#pragma once

#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <utility>

namespace tolvaro {

template <typename Result>
class WorkerThread {
  public:
    // Starts the work; done, when given, is the last thing the thread does, after the result is
    // kept. Throws std::system_error when no thread can be started.
    WorkerThread(std::function<Result()> work, std::function<void()> done)
        : thread_([this, work = std::move(work), done = std::move(done)] {
              try {
                  result_.emplace(work());
              } catch (...) {
                  error_ = std::current_exception();
              }
              if (done) done();
          }) {}
    // Waits for the work. Never throws.
    ~WorkerThread() {
        if (thread_.joinable()) thread_.join();
    }
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Waits for the work, then gives what it gave, or rethrows what it threw. Once only.
    Result Take() {
        if (thread_.joinable()) thread_.join();
        if (error_) std::rethrow_exception(error_);
        return std::move(*result_);
    }

  private:
    // Both before the thread, which may write them as soon as it starts.
    std::optional<Result> result_;
    std::exception_ptr error_;
    std::thread thread_;
};

}  // namespace tolvaro
