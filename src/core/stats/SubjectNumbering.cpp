/*
 * Passes subject keys in batches from the reading thread to a worker that numbers them, through
 * one queue guarded by a mutex. A single condition variable serves both sides: the reader waits
 * for room, the worker for work or for closing. The numbers and any failure belong to the worker
 * until it is joined.
 */
#include "core/stats/SubjectNumbering.h"

#include <utility>

namespace tolvaro::stats {

// The thread can start here because thread_ is declared last, after every member it uses.
SubjectNumbering::SubjectNumbering() : thread_([this] { NumberBatches(); }) {}

SubjectNumbering::~SubjectNumbering() {
    if (thread_.joinable()) {
        Close();
        thread_.join();
    }
}

void SubjectNumbering::Add(size_t slot, std::string_view key) {
    filling_.slots.push_back(slot);
    filling_.bytes.append(key);
    filling_.ends.push_back(filling_.bytes.size());
    if (filling_.slots.size() >= kBatchKeys) HandOver();
}

std::vector<int32_t> SubjectNumbering::Finish() {
    // The partly filled batch goes in before closing, since the worker ends once the queue is
    // closed and empty.
    if (!filling_.slots.empty()) HandOver();
    Close();
    thread_.join();
    // Read without the lock, which only the join above permits.
    if (failure_) std::rethrow_exception(failure_);
    return std::move(ofSlot_);
}

void SubjectNumbering::HandOver() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kWaitingBatches || closed_; });
    waiting_.push_back(std::move(filling_));
    filling_ = Batch{};
    changed_.notify_all();
}

void SubjectNumbering::Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
}

// Runs until it is closed and every batch handed over is numbered; a failure ends the
// numbering, and the batches still coming are only taken off the queue, so Add never waits for
// good.
void SubjectNumbering::NumberBatches() {
    for (;;) {
        Batch batch;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return !waiting_.empty() || closed_; });
            if (waiting_.empty()) return;
            batch = std::move(waiting_.front());
            waiting_.pop_front();
            changed_.notify_all();
        }
        if (failure_) continue;
        try {
            Number(batch);
        } catch (...) {
            failure_ = std::current_exception();
        }
    }
}

void SubjectNumbering::Number(const Batch& batch) {
    size_t start = 0;
    for (size_t index = 0; index < batch.slots.size(); ++index) {
        const size_t end = batch.ends[index];
        const size_t slot = batch.slots[index];
        // Slots may skip ahead: slot 5 on an empty vector makes six entries, the first five
        // staying -1.
        if (slot >= ofSlot_.size()) ofSlot_.resize(slot + 1, -1);
        ofSlot_[slot] = numbers_.Of(std::string_view(batch.bytes).substr(start, end - start));
        start = end;
    }
}

}  // namespace tolvaro::stats
