// Reads messages with GMime (MailParser.h) on worker threads while the import's own thread
// cuts the input into messages and stores the results: GMime alone is slower than the store,
// so it runs on the other processors. The results come back in the order the messages went
// in, so the duplicate check, the inserts and the naming of attachments are those of a run that
// read every message itself.
//
// Messages go to the workers in batches, so that handing them over costs little beside the
// parsing even where the processors are busy with other work and every wake-up of a thread waits
// for its turn. The messages waiting or being read are bounded in number and in bytes: the
// caller takes a result whenever MustTake says so, and memory then stays bounded by the largest
// messages, never by the input.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/mail/MailParser.h"

namespace tolvaro::import {

// The number of workers an import uses: TOLVARO_IMPORT_WORKERS when it holds a number from 1 to
// 64, else one per processor the process may run on (UsableProcessors).
int ImportWorkerCount();

// One message of a mail file as the reader cut it: what the parser reads, and the message's
// original, the bytes the input held for it. The two are one buffer but for rare messages, so
// that keeping the original costs no copy.
struct MailInput {
    // A message whose original is exactly what the parser reads.
    MailInput(std::string message = {}) : bytes(std::move(message)), originalSize(bytes.size()) {}

    // What mail::ParseMail reads.
    std::string bytes;
    // The original: the first originalSize bytes of bytes (a last line of the file that has no
    // line end is given one for the parser), or originalApart where the two differ inside.
    size_t originalSize = 0;
    std::optional<std::string> originalApart;

    std::string_view Original() const {
        return originalApart ? std::string_view(*originalApart)
                             : std::string_view(bytes).substr(0, originalSize);
    }
};

class MailParsingPool {
  public:
    // Work the caller does on each result on the worker that read it, after mail::ParseMail, with
    // the message's original: it must touch no state the caller's thread changes meanwhile.
    using Finish = std::function<void(mail::ParsedMail&, std::string_view original)>;

    // Starts the workers (at least one), which read the messages' texts into the encoding.
    MailParsingPool(int workers, TextEncoding encoding, Finish finish = {});
    // Stops the workers: messages not yet read are dropped, one being read is finished first.
    ~MailParsingPool();
    MailParsingPool(const MailParsingPool&) = delete;
    MailParsingPool& operator=(const MailParsingPool&) = delete;

    void Submit(MailInput message);
    // Whether the caller is to take a result before it submits another message.
    bool MustTake() const;
    bool Empty() const;
    // The result of the oldest message submitted and not yet taken, waiting for it if need be.
    // What its reading threw (memory running out) is thrown here.
    mail::ParsedMail TakeNext();

  private:
    struct Batch {
        std::vector<MailInput> messages;
        size_t bytes = 0;
        std::vector<mail::ParsedMail> results;
        std::exception_ptr failure;
        bool done = false;
    };
    void Dispatch();
    void Work();

    // The caller's side: the batch being filled, and the batch whose results are being taken.
    std::unique_ptr<Batch> filling_;
    std::unique_ptr<Batch> taking_;
    size_t nextResult_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable resultReady_;
    std::deque<std::unique_ptr<Batch>> batches_;  // dispatched, in submission order, until taken
    std::deque<Batch*> waiting_;                  // not yet given to a worker
    size_t pendingBytes_ = 0;
    size_t maxBatches_ = 0;
    bool stopping_ = false;
    TextEncoding encoding_;
    Finish finish_;
    std::vector<std::thread> workers_;
};

}  // namespace tolvaro::import
