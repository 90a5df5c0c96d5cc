// Long work behind a progress window: the one way the window runs work that takes long. The work
// runs on a worker thread (which opens whatever connection of its own it reads or writes
// through) or, where it must stay on the window's thread, one step per turn of the event loop.
// The window's thread waits in an event loop of its own, never by pumping events; Stop reaches
// the work as a flag that the work looks at when it reports, so that a stop lands exactly at a
// report (the core's progress hooks return it); the work's progress comes back by queued calls;
// and whatever the work throws is thrown again to the caller, on the window's thread, after the
// work has ended and the view has been told.
//
//     ProgressWindow progress(parent, {"someProgress", Cz("Title"), Cz("Working...")});
//     WorkRunner run(progress, services.Observer());
//     hooks.progress = [&](int64_t done, int64_t total) { return run.Report(done, total); };
//     const Result result = run.Run([&] { return Work(ownConnection, hooks); });
#pragma once

#include <QEventLoop>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <system_error>
#include <type_traits>
#include <utility>

#include "core/util/WorkerThread.h"
#include "gui/util/ProgressView.h"
#include "gui/util/ThreadInbox.h"
#include "gui/util/WorkObserver.h"

namespace tolvaro::gui {

// No worker thread could be started; the work did not begin.
class WorkerNotStarted : public std::system_error {
  public:
    explicit WorkerNotStarted(const std::system_error& failure) : std::system_error(failure) {}
};

class WorkRunner {
  public:
    // The view shows the work; the observer, when there is one, hears every report.
    WorkRunner(ProgressView& view, WorkObserver* observer);
    WorkRunner(const WorkRunner&) = delete;
    WorkRunner& operator=(const WorkRunner&) = delete;

    // Runs the work on a worker thread while the view shows, and waits for it: returns what the
    // work returned, or throws what it threw (WorkerNotStarted when no thread could be started).
    template <typename Work>
    std::invoke_result_t<Work&> Run(Work work);

    // For work that must stay on the window's thread (a painter, the window's own connection):
    // calls the step once per turn of the event loop, so that the window paints and Stop is
    // heard between steps, until the step returns false or Stop was pressed. Throws what a step
    // threw.
    void RunInTurns(const std::function<bool()>& step);

    // From the work, on any thread: the view shows done of total at its next turn; the observer
    // hears the report. Returns whether the work is to stop, as the core's progress hooks want
    // it.
    bool Report(int64_t done, int64_t total);
    // The same, where the view shows figures of its own: show is made on the window's thread
    // instead of the share.
    bool Report(int64_t done, int64_t total, std::function<void()> show);
    // From the work, on any thread: a change to the view, made on the window's thread at its
    // next turn while the work runs.
    void Post(std::function<void()> change);
    // From the work's thread: the call is made on the window's thread, and the work waits for it
    // (a question to the user). The call must not throw.
    void CallAndWait(const std::function<void()>& call);

    // Any thread: the work stops at its next report.
    void RequestStop() { stop_ = true; }
    // Whether Stop was pressed (or the work told to stop otherwise); the end of the work is no
    // stop.
    bool StopRequested() const { return stop_.load(); }

  private:
    template <typename Result>
    Result WaitFor(std::function<Result()> work);
    void Begin();
    void End();

    ProgressView& view_;
    WorkObserver* const observer_;
    // The work's progress and its end come to the window's thread through it.
    ThreadInbox inbox_;
    std::atomic<bool> stop_{false};
    // The changes posted by the work count only while it runs (window's thread only).
    bool running_ = false;
};

// The worker's last act is a queued quit of the wait loop: it comes after every call the worker
// posted, so those are all made (or dropped, the run being over) before the wait ends.
template <typename Result>
Result WorkRunner::WaitFor(std::function<Result()> work) {
    QEventLoop wait;
    Begin();
    std::optional<WorkerThread<Result>> worker;
    try {
        worker.emplace(std::move(work), [this, &wait] { inbox_.Post([&wait] { wait.quit(); }); });
    } catch (const std::system_error& failure) {
        End();
        throw WorkerNotStarted(failure);
    }
    wait.exec();
    End();
    return worker->Take();
}

template <typename Work>
std::invoke_result_t<Work&> WorkRunner::Run(Work work) {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        WaitFor<bool>([&work] {
            work();
            return true;
        });
    } else {
        return WaitFor<Result>([&work] { return work(); });
    }
}

}  // namespace tolvaro::gui
