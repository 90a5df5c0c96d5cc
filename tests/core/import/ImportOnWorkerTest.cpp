#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

#include "ImportTestSupport.h"
#include "core/import/ImportRun.h"
#include "core/store/MessageStore.h"
#include "core/util/WorkerThread.h"

namespace tolvaro::import::testing {
namespace {

// The window's way: the run on a worker thread, writing through a connection it opens there.
class ImportOnWorkerTest : public ImportFixture {
  protected:
    WorkerThread<ImportResult> RunOnWorker(ImportRequest request, ImportCallbacks callbacks) {
        return WorkerThread<ImportResult>(
            [this, request = std::move(request), callbacks = std::move(callbacks)] {
                store::MessageStore own = store::MessageStore::Open(database_);
                store::MessageWriter writer(own);
                return RunImport(request, rules_, writer, callbacks);
            },
            {});
    }

    ImportRequest RequestFor(int messages) {
        std::string text;
        for (int i = 1; i <= messages; ++i)
            text += "Subject: Zprava " + std::to_string(i) + "\n\nText\n-- End --\n";
        const std::string input = dir_ / "input.txt";
        WriteFile(input, text);
        return {InputKind::MailboxFile, input, {}, commitInterval_};
    }
};

// The run writes through its own connection while the test's connection reads the same file.
TEST_F(ImportOnWorkerTest, StoresTheInputWhileTheCallersConnectionReads) {
    auto reader = store::MessageStore::Open(database_);
    int updates = 0;
    ImportCallbacks callbacks;
    callbacks.progress = [&](const ImportProgress&) {
        ++updates;
        return false;
    };
    WorkerThread<ImportResult> run = RunOnWorker(RequestFor(300), callbacks);
    reader.CountRecords();
    const ImportResult result = run.Take();
    EXPECT_EQ(result.exit, ImportExit::Regular);
    EXPECT_GT(updates, 0);
    EXPECT_EQ(reader.CountRecords(), 300);
}

// Stop is asked for while the run waits in its first update from the 100th message on: the
// message counted there is the last one stored.
TEST_F(ImportOnWorkerTest, StopAtAnUpdateEndsTheRunThere) {
    std::mutex mutex;
    std::condition_variable changed;
    bool atHundred = false;
    bool stopAsked = false;
    std::atomic<bool> stop{false};
    int64_t countAtStop = 0;
    ImportCallbacks callbacks;
    callbacks.progress = [&](const ImportProgress& progress) {
        if (progress.messageCount >= 100 && countAtStop == 0) {
            countAtStop = progress.messageCount;
            std::unique_lock lock(mutex);
            atHundred = true;
            changed.notify_all();
            changed.wait(lock, [&] { return stopAsked; });
        }
        return stop.load();
    };
    WorkerThread<ImportResult> run = RunOnWorker(RequestFor(300), callbacks);
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return atHundred; });
        stop = true;
        stopAsked = true;
        changed.notify_all();
    }
    EXPECT_EQ(run.Take().exit, ImportExit::Stopped);
    EXPECT_LT(countAtStop, 300);
    EXPECT_EQ(static_cast<int64_t>(Rows().size()), countAtStop);
}

}  // namespace
}  // namespace tolvaro::import::testing
