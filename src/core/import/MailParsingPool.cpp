#include "import/MailParsingPool.h"

#include <cstdlib>
#include <string_view>

namespace tolvaro::import {
namespace {

constexpr int kMaxWorkers = 64;
// Messages in flight beyond these wait: a few per worker keeps every worker busy while the
// store works, and the bytes bound keeps a run of huge messages from piling up.
constexpr size_t kMessagesPerWorker = 8;
constexpr size_t kMaxPendingBytes = 32 * 1024 * 1024;

}  // namespace

int ImportWorkerCount() {
    if (const char* value = std::getenv("TOLVARO_IMPORT_WORKERS")) {
        char* end = nullptr;
        const long count = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && count >= 1 && count <= kMaxWorkers)
            return static_cast<int>(count);
    }
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : static_cast<int>(std::min<unsigned>(processors, kMaxWorkers));
}

MailParsingPool::MailParsingPool(int workers) {
    InitMailParsing();
    const int count = std::max(1, std::min(workers, kMaxWorkers));
    maxPending_ = kMessagesPerWorker * static_cast<size_t>(count);
    workers_.reserve(static_cast<size_t>(count));
    try {
        for (int i = 0; i < count; ++i) workers_.emplace_back([this] { Work(); });
    } catch (...) {
        // Threads that cannot start: the ones that did carry on alone.
        if (workers_.empty()) throw;
    }
}

MailParsingPool::~MailParsingPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear();
    }
    workReady_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

void MailParsingPool::Submit(std::string message) {
    auto slot = std::make_unique<Slot>();
    slot->size = message.size();
    slot->message = std::move(message);
    {
        std::lock_guard lock(mutex_);
        pendingBytes_ += slot->size;
        waiting_.push_back(slot.get());
        slots_.push_back(std::move(slot));
    }
    workReady_.notify_one();
}

bool MailParsingPool::MustTake() const {
    std::lock_guard lock(mutex_);
    return slots_.size() >= maxPending_ || (!slots_.empty() && pendingBytes_ >= kMaxPendingBytes);
}

bool MailParsingPool::Empty() const {
    std::lock_guard lock(mutex_);
    return slots_.empty();
}

ParsedMail MailParsingPool::TakeNext() {
    std::unique_ptr<Slot> slot;
    {
        std::unique_lock lock(mutex_);
        resultReady_.wait(lock, [this] { return slots_.front()->done; });
        slot = std::move(slots_.front());
        slots_.pop_front();
        pendingBytes_ -= slot->size;
    }
    if (slot->failure) std::rethrow_exception(slot->failure);
    return std::move(slot->result);
}

void MailParsingPool::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        Slot* slot = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        try {
            slot->result = ParseMail(slot->message);
        } catch (...) {
            slot->failure = std::current_exception();
        }
        std::string().swap(slot->message);
        lock.lock();
        slot->done = true;
        resultReady_.notify_all();
    }
}

}  // namespace tolvaro::import
