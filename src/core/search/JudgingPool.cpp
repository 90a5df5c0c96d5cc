#include "core/search/JudgingPool.h"

#include <algorithm>
#include <optional>

#include "core/search/MessageJudge.h"
#include "core/util/Processors.h"

namespace tolvaro::search {

namespace {

size_t BlockCount(size_t messages) {
    return (messages + JudgingPool::kBlockSize - 1) / JudgingPool::kBlockSize;
}

}  // namespace

int JudgingPool::WorkerCount(size_t messages) {
    const size_t processors = std::clamp(UsableProcessors(), 1u, 8u);
    return static_cast<int>(std::max<size_t>(1, std::min(processors, BlockCount(messages))));
}

std::vector<size_t> JudgingPool::BlockEnds(size_t messages, std::span<const int64_t> costs) {
    std::vector<size_t> ends;
    int64_t cost = 0;
    size_t start = 0;
    for (size_t i = 0; i < messages; ++i) {
        cost += costs.empty() ? kMessageCost : std::max(costs[i], kMessageCost);
        if (i + 1 - start == kBlockSize || cost >= kBlockCost) {
            ends.push_back(i + 1);
            start = i + 1;
            cost = 0;
        }
    }
    if (start < messages) ends.push_back(messages);
    return ends;
}

JudgingPool::JudgingPool(std::span<const int32_t> ids, const SearchRequest& request,
                         const TokenList& tokens, store::MessageStore& store, int workers,
                         std::span<const int64_t> costs)
    : ids_(ids),
      blockEnds_(BlockEnds(ids.size(), costs)),
      verdicts_(ids.size()),
      blockDone_(std::make_unique<std::atomic<bool>[]>(blockEnds_.size())),
      blockError_(blockEnds_.size()) {
    // The connections are had here, so that a file that cannot be opened again fails the pool
    // before any thread starts; each then serves one thread.
    const std::span<store::MessageStore> connections =
        store.ReadersForThreads(static_cast<size_t>(std::max(workers, 1)));
    try {
        for (store::MessageStore& own : connections) {
            workers_.emplace_back([this, &request, &tokens, &own] { Work(request, tokens, own); });
        }
    } catch (...) {
        stop_ = true;
        for (std::thread& worker : workers_) worker.join();
        throw;
    }
}

JudgingPool::~JudgingPool() {
    stop_ = true;
    for (std::thread& worker : workers_) worker.join();
}

bool JudgingPool::Verdict(size_t index) {
    const auto block = static_cast<size_t>(
        std::upper_bound(blockEnds_.begin(), blockEnds_.end(), index) - blockEnds_.begin());
    if (!blockDone_[block].load(std::memory_order_acquire)) {
        std::unique_lock lock(mutex_);
        blockFinished_.wait(lock,
                            [&] { return blockDone_[block].load(std::memory_order_acquire); });
    }
    if (blockError_[block]) std::rethrow_exception(blockError_[block]);
    return verdicts_[index] != 0;
}

void JudgingPool::Work(const SearchRequest& request, const TokenList& tokens,
                       store::MessageStore& own) {
    const size_t blocks = blockEnds_.size();
    std::optional<size_t> current;
    try {
        MessageJudge judge(request, tokens, own);
        for (current = nextBlock_++; *current < blocks && !stop_; current = nextBlock_++) {
            const size_t start = *current == 0 ? 0 : blockEnds_[*current - 1];
            for (size_t i = start; i < blockEnds_[*current] && !stop_; ++i)
                verdicts_[i] = judge.Accepts(ids_[i]) ? 1 : 0;
            FinishBlock(*current, nullptr);
        }
    } catch (...) {
        // The worker cannot go on. The block it was on, or else the next one, carries the error
        // to the run, which stops there: blocks are taken in order, so every block no worker
        // will judge lies after such a block.
        const size_t block = current ? *current : nextBlock_++;
        if (block < blocks) FinishBlock(block, std::current_exception());
    }
}

void JudgingPool::FinishBlock(size_t block, std::exception_ptr error) {
    blockError_[block] = std::move(error);
    blockDone_[block].store(true, std::memory_order_release);
    // Taking the lock orders the flag before a waiting run's check, so no wake-up is lost.
    { std::lock_guard lock(mutex_); }
    blockFinished_.notify_all();
}

}  // namespace tolvaro::search
