// Test-only: environment variables with which the reliability tests place an interruption of
// an import, an index build or a conversion exactly, between two known commits or in the middle of
// the build's one transaction, instead of racing the process with a timer. Nothing else sets them;
// without them an import and a build run as they always do.
//
//   TOLVARO_TEST_COMMIT_EVERY=N   commit after every N messages stored (instead of by time)
//   TOLVARO_TEST_PAUSE_AT=M       after the M-th message this run stores (or indexes: the build
//                                 reports every 1000 messages, so M is a multiple of 1000) ...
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
    // The same for an index build, called with the messages indexed so far; the FIFO is told
    // them as "committed" (nothing of the build is committed before its end).
    std::function<void(int64_t indexed)> indexed;
    // The same for a conversion into the newest format, with the messages copied so far (it
    // reports every 1000 messages and after the last one).
    std::function<void(int64_t copied)> upgraded;
};

ImportTestHooks ImportTestHooksFromEnvironment();

}  // namespace tolvaro::cli
