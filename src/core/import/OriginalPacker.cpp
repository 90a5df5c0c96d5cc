#include "core/import/OriginalPacker.h"

#include <algorithm>
#include <utility>

namespace tolvaro::import {
namespace {

// The originals waiting beyond this make Submit wait: enough for the thread never to run dry
// while the run stores, little beside the rest of an import.
constexpr size_t kMaxWaitingBytes = 16 * 1024 * 1024;
// The thread is woken for this much at once, not for every message: a thread that packs faster
// than the run reads would otherwise sleep and be woken again for each one, and the waking cost
// the run more than the packing.
constexpr size_t kWakeBytes = 256 * 1024;

}  // namespace

OriginalPacker::OriginalPacker(int threads) {
    const int count = std::max(1, threads);
    threads_.reserve(static_cast<size_t>(count));
    try {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
    } catch (...) {
        // Threads that cannot start: the ones that did carry on alone.
        if (threads_.empty()) throw;
    }
}

OriginalPacker::~OriginalPacker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    workReady_.notify_all();
    for (std::thread& thread : threads_) thread.join();
}

// One original larger than the bound still goes in, alone.
void OriginalPacker::Submit(int64_t id, std::string original) {
    std::unique_lock lock(mutex_);
    jobDone_.wait(
        lock, [this] { return failure_ || waitingBytes_ < kMaxWaitingBytes || waiting_.empty(); });
    if (failure_) std::rethrow_exception(failure_);
    waitingBytes_ += original.size();
    waiting_.push_back({id, std::move(original), {}});
    const bool wake = waitingBytes_ >= kWakeBytes;
    lock.unlock();
    if (wake) workReady_.notify_all();
}

void OriginalPacker::Take(const Write& write, bool all) {
    std::deque<Job> ready;
    {
        std::unique_lock lock(mutex_);
        if (all) {
            // What waits below the waking size is packed now.
            workReady_.notify_all();
            jobDone_.wait(lock, [this] { return failure_ || (waiting_.empty() && packing_ == 0); });
        }
        if (failure_) std::rethrow_exception(failure_);
        ready.swap(packed_);
    }
    for (const Job& job : ready) write(job.id, job.packed);
}

void OriginalPacker::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        workReady_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
        if (stopping_) return;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        ++packing_;
        lock.unlock();
        try {
            job.packed = store::PackOriginal(job.original);
        } catch (...) {
            lock.lock();
            failure_ = std::current_exception();
            --packing_;
            jobDone_.notify_all();
            return;
        }
        const size_t size = job.original.size();
        std::string().swap(job.original);
        lock.lock();
        waitingBytes_ -= size;
        --packing_;
        packed_.push_back(std::move(job));
        jobDone_.notify_all();
    }
}

}  // namespace tolvaro::import
