// Test-only: environment variables with which the reliability tests place an interruption of
// an import exactly, between two known commits, instead of racing the process with a timer.
// Nothing else sets them; without them an import runs as it always does.
//
//   TOLVARO_TEST_COMMIT_EVERY=N   commit after every N messages stored (instead of by time)
//   TOLVARO_TEST_PAUSE_AT=M       after the M-th message this run stores ...
//   TOLVARO_TEST_PAUSE_FIFO=PATH  ... write "pid P committed C pending U" and a line end into
//                                 this FIFO, then wait until the FIFO is opened for writing and
//                                 closed again (a line written into it releases the import)
#pragma once

#include <cstdint>
#include <functional>

namespace tolvaro::cli {

struct ImportTestHooks {
    int64_t commitEveryMessages = 0;  // 0: commit by time, as always
    // Empty unless a pause is asked for; called after every message stored.
    std::function<void(int64_t committed, int64_t pending)> stored;
};

ImportTestHooks ImportTestHooksFromEnvironment();

}  // namespace tolvaro::cli
