#include "core/import/MailParsingPool.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "core/util/Processors.h"

namespace tolvaro::import {
namespace {

constexpr int kMaxWorkers = 64;
// A batch closes at this many messages or bytes, whichever comes first.
constexpr size_t kBatchMessages = 64;
constexpr size_t kBatchBytes = 256 * 1024;
// Batches in flight beyond these wait: a few per worker keep every worker busy while the store
// works, and the bytes bound keeps a run of huge messages from piling up.
constexpr size_t kBatchesPerWorker = 3;
constexpr size_t kMaxPendingBytes = 32 * 1024 * 1024;
// Above the caller's priority by this much (the scheduler then gives the caller's thread about
// twice a worker's share of a busy processor).
constexpr int kWorkerNiceness = 3;

}  // namespace

int ImportWorkerCount() {
    if (const char* value = std::getenv("TOLVARO_IMPORT_WORKERS")) {
        char* end = nullptr;
        const long count = std::strtol(value, &end, 10);
        if (end != value && *end == '\0' && count >= 1 && count <= kMaxWorkers)
            return static_cast<int>(count);
    }
    return static_cast<int>(std::min<unsigned>(UsableProcessors(), kMaxWorkers));
}

MailParsingPool::MailParsingPool(int workers, TextEncoding encoding, Finish finish)
    : encoding_(encoding), finish_(std::move(finish)) {
    mail::InitMailParsing();
    const int count = std::max(1, std::min(workers, kMaxWorkers));
    maxBatches_ = kBatchesPerWorker * static_cast<size_t>(count);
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

void MailParsingPool::Submit(MailInput message) {
    if (!filling_) filling_ = std::make_unique<Batch>();
    filling_->bytes +=
        message.bytes.size() + (message.originalApart ? message.originalApart->size() : 0);
    filling_->messages.push_back(std::move(message));
    if (filling_->messages.size() >= kBatchMessages || filling_->bytes >= kBatchBytes) Dispatch();
}

void MailParsingPool::Dispatch() {
    {
        std::lock_guard lock(mutex_);
        pendingBytes_ += filling_->bytes;
        waiting_.push_back(filling_.get());
        batches_.push_back(std::move(filling_));
    }
    workReady_.notify_one();
}

bool MailParsingPool::MustTake() const {
    std::lock_guard lock(mutex_);
    return batches_.size() >= maxBatches_ ||
           (!batches_.empty() && pendingBytes_ >= kMaxPendingBytes);
}

bool MailParsingPool::Empty() const {
    if (filling_ || (taking_ && nextResult_ < taking_->results.size())) return false;
    std::lock_guard lock(mutex_);
    return batches_.empty();
}

mail::ParsedMail MailParsingPool::TakeNext() {
    if (!taking_ || nextResult_ >= taking_->results.size()) {
        taking_.reset();
        bool dispatched;
        {
            std::lock_guard lock(mutex_);
            dispatched = !batches_.empty();
        }
        // The last messages wait in a batch not yet full: they go now.
        if (!dispatched) Dispatch();
        std::unique_lock lock(mutex_);
        resultReady_.wait(lock, [this] { return batches_.front()->done; });
        taking_ = std::move(batches_.front());
        batches_.pop_front();
        pendingBytes_ -= taking_->bytes;
        lock.unlock();
        nextResult_ = 0;
        if (taking_->failure) {
            const std::exception_ptr failure = taking_->failure;
            taking_.reset();
            std::rethrow_exception(failure);
        }
    }
    return std::move(taking_->results[nextResult_++]);
}

void MailParsingPool::Work() {
    // The import's own thread, which reads and stores in order, is the one everything waits
    // for; the workers are usually ahead of it and yield it the processors it shares with them.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kWorkerNiceness);
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        Batch* batch = waiting_.front();
        waiting_.pop_front();
        lock.unlock();
        try {
            batch->results.reserve(batch->messages.size());
            for (MailInput& message : batch->messages) {
                batch->results.push_back(mail::ParseMail(message.bytes, encoding_));
                if (finish_) finish_(batch->results.back(), message.Original());
                std::string().swap(message.bytes);
                message.originalApart.reset();
            }
        } catch (...) {
            batch->failure = std::current_exception();
        }
        lock.lock();
        batch->done = true;
        resultReady_.notify_all();
    }
}

}  // namespace tolvaro::import
