// One prepared search run on a thread of its own, so that the thread that owns the cursor and
// the window stays free. The run reads through a connection it owns for the run (in the window,
// a read-only one to the store's file), reports its progress and takes Stop on its thread, and
// hands its result back once it is done.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include "core/search/SearchRun.h"
#include "core/store/MessageStore.h"
#include "core/util/WorkerThread.h"

namespace tolvaro::search {

class SearchThread {
  public:
    using Progress = std::function<void(const SearchProgress&)>;
    using Done = std::function<void()>;

    // Starts the run over the plan, reading through the connection, which the run owns until it
    // ends. progress is called on the run's thread at every report (SearchHooks::progress), then
    // gate, when given, before Stop is looked at; done is the last thing the thread does.
    // Throws std::system_error when no thread can be started.
    SearchThread(SearchPlan plan, store::MessageStore connection, Progress progress, Done done,
                 Progress gate = {});
    // The same over a connection lent for the run, which nothing else may use until the run
    // has ended (a session's kept search connection).
    SearchThread(SearchPlan plan, store::MessageStore* lent, Progress progress, Done done,
                 Progress gate = {});
    // Asks the run to stop and waits for it. Never throws.
    ~SearchThread();
    SearchThread(const SearchThread&) = delete;
    SearchThread& operator=(const SearchThread&) = delete;

    // Ends the run at its next progress report, as Stop in the progress window does. Any
    // thread may call it.
    void RequestStop() { stop_ = true; }

    // Waits for the run, then returns what it found, or rethrows what it met (EngineError
    // when the store could not be read). Once only.
    SearchResult Result();

    const SearchPlan& Plan() const { return plan_; }

  private:
    SearchResult Run(const Progress& progress, const Progress& gate);

    const SearchPlan plan_;
    std::optional<store::MessageStore> owned_;
    store::MessageStore& connection_;
    std::atomic<bool> stop_{false};
    // Last: it is the first to go, waiting for the run before what the run reads goes.
    WorkerThread<SearchResult> run_;
};

}  // namespace tolvaro::search
