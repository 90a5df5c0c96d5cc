/*
 * Holds back threads until their host has a free place and its pause is over. Enter takes a place
 * that the caller must give back with Leave; Defer only moves the host's next start later. All
 * hosts share one mutex and one condition variable.
 */
#include "core/fetch/HostGate.h"

#include <algorithm>

namespace tolvaro::fetch {
namespace {

constexpr std::chrono::milliseconds kStopLookout{200};

}  // namespace

HostGate::HostGate(int perHost, std::chrono::milliseconds pause)
    : perHost_(std::max(1, perHost)), pause_(pause) {}

bool HostGate::Enter(const std::string& host, const std::function<bool()>& stopAsked) {
    std::unique_lock lock(mutex_);
    Host& state = hosts_[host];
    for (;;) {
        if (stopAsked && stopAsked()) return false;
        const auto now = std::chrono::steady_clock::now();
        if (state.active < perHost_ && now >= state.next) break;
        // A stop raised by a signal handler wakes nobody: it is looked at in slices.
        auto until = now + kStopLookout;
        // With a place free and 50 ms of pause left, the wait is 50 ms, not 200.
        if (state.active < perHost_) until = std::min(until, state.next);
        changed_.wait_until(lock, until);
    }
    ++state.active;
    state.next = std::chrono::steady_clock::now() + pause_;
    return true;
}

void HostGate::Leave(const std::string& host) {
    {
        std::lock_guard lock(mutex_);
        --hosts_[host].active;
    }
    changed_.notify_all();
}

void HostGate::Defer(const std::string& host, std::chrono::seconds delay) {
    std::lock_guard lock(mutex_);
    Host& state = hosts_[host];
    state.next = std::max(state.next, std::chrono::steady_clock::now() + delay);
}

// Passing through the mutex keeps the wake from falling between a waiter's look at its stop and
// the start of its wait.
void HostGate::Wake() {
    { std::lock_guard lock(mutex_); }
    changed_.notify_all();
}

}  // namespace tolvaro::fetch
