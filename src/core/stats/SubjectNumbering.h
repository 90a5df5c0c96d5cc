// Numbers the subject keys of the messages on a thread of its own while the keys are still being
// read: at a million messages reading the keys and numbering the subjects each take about as
// long, and the window's thread waits meanwhile, so the two share the machine's processors.
//
//     SubjectNumbering numbering;
//     ... numbering.Add(slot, key) for each message read ...
//     const std::vector<int32_t> numbers = numbering.Finish();   // numbers[slot], -1 for none
//
// The numbers are those TextNumbers gives the keys in the order they were added. Add and Finish
// are for one thread, the one that reads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/stats/TextNumbers.h"

namespace tolvaro::stats {

class SubjectNumbering {
  public:
    // Keys handed over at a time, and batches waiting at the most before Add waits in turn.
    static constexpr size_t kBatchKeys = 8192;
    static constexpr size_t kWaitingBatches = 4;

    SubjectNumbering();
    // Without Finish (the reading failed): the thread is told to end and is waited for.
    ~SubjectNumbering();
    SubjectNumbering(const SubjectNumbering&) = delete;
    SubjectNumbering& operator=(const SubjectNumbering&) = delete;

    // The key of the message in the slot (slots need not come in order; a slot not given has
    // no number).
    void Add(size_t slot, std::string_view key);
    // Waits for the numbering of everything added; the number of each slot, -1 where none was
    // added. Throws what the numbering thread threw (only running out of memory).
    std::vector<int32_t> Finish();

  private:
    struct Batch {
        std::vector<size_t> slots;
        std::vector<size_t> ends;  // of each key in bytes
        std::string bytes;
    };

    void HandOver();
    void NumberBatches();
    void Number(const Batch& batch);
    void Close();

    Batch filling_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Batch> waiting_;  // under mutex_
    bool closed_ = false;        // under mutex_
    // The numbering thread's own until it has ended.
    TextNumbers numbers_;
    std::vector<int32_t> ofSlot_;
    std::exception_ptr failure_;
    std::thread thread_;
};

}  // namespace tolvaro::stats
