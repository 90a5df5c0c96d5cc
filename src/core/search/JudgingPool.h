// Judges the messages of a search run ahead of the run, on several processors. The run's IDs
// are cut into blocks that worker threads take in order, each thread with a connection, a
// matcher and a judge of its own; the run asks for the verdicts one by one in its own order and
// waits only when it reaches a block not judged yet. So the run still visits, counts, reports
// progress and stops exactly as if it judged every message itself.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "core/search/Expression.h"
#include "core/search/SearchRequest.h"
#include "core/store/MessageStore.h"

namespace tolvaro::search {

class JudgingPool {
  public:
    // A block holds this many messages, or fewer whose costs reach kBlockCost: a message costs
    // its bytes, at least kMessageCost (the seek to its row outweighs a short text), so that
    // the long messages, a few of which can hold more text than thousands of others, are
    // shared among the workers instead of keeping one of them while the rest wait.
    static constexpr size_t kBlockSize = 256;
    static constexpr int64_t kMessageCost = 4096;
    static constexpr int64_t kBlockCost = int64_t{kBlockSize} * kMessageCost;

    // Where each block ends, for so many messages of the given costs (none: each kMessageCost).
    static std::vector<size_t> BlockEnds(size_t messages, std::span<const int64_t> costs);

    // How many threads are worth starting for so many messages on this machine: one for each
    // processor the process may run on (UsableProcessors), at most one for each block, no more
    // than eight, and at least one.
    static int WorkerCount(size_t messages);

    // Starts the workers, each on a connection of its own that the store keeps for its threads
    // (MessageStore::ReadersForThreads, opened at the first pool). The IDs, the request and the
    // tokens must outlive the pool; the store itself is never read by the workers. Throws
    // EngineError when the store's file cannot be opened again (moved, replaced by another file,
    // no longer readable): nothing is started then.
    // costs, when given, holds the bytes of each message's text where known (0 where not).
    JudgingPool(std::span<const int32_t> ids, const SearchRequest& request, const TokenList& tokens,
                store::MessageStore& store, int workers, std::span<const int64_t> costs = {});
    // Stops the workers after the message each one is on, and waits for them. Never throws.
    ~JudgingPool();
    JudgingPool(const JudgingPool&) = delete;
    JudgingPool& operator=(const JudgingPool&) = delete;

    // The verdict on ids[index], waiting for it when its block is not done. Rethrows what a
    // worker met judging that block (EngineError when the store cannot be read).
    bool Verdict(size_t index);

  private:
    void Work(const SearchRequest& request, const TokenList& tokens, store::MessageStore& own);
    void FinishBlock(size_t block, std::exception_ptr error);

    std::span<const int32_t> ids_;
    std::vector<size_t> blockEnds_;
    std::vector<uint8_t> verdicts_;
    std::unique_ptr<std::atomic<bool>[]> blockDone_;
    std::vector<std::exception_ptr> blockError_;
    std::atomic<size_t> nextBlock_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable blockFinished_;
    std::vector<std::thread> workers_;
};

}  // namespace tolvaro::search
