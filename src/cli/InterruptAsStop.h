// Ctrl-C as the Stop button of a long run (import, export): while an InterruptAsStop lives,
// SIGINT only raises a flag that the run's progress callback reads, so the run ends between two
// messages and cleans up after itself; the previous handling comes back when it is destroyed.
#pragma once

#include <csignal>

namespace tolvaro::cli {

// The exit status after Ctrl-C stopped a run, as a shell expects of a program ended by SIGINT.
constexpr int kInterrupted = 130;

class InterruptAsStop {
  public:
    InterruptAsStop();
    ~InterruptAsStop();
    InterruptAsStop(const InterruptAsStop&) = delete;
    InterruptAsStop& operator=(const InterruptAsStop&) = delete;

    // Whether Ctrl-C was pressed since the program started.
    static bool Asked();

  private:
    struct sigaction previous_ {};
};

}  // namespace tolvaro::cli
