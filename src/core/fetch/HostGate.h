// Keeps the requests to one host polite: at most a number of them at once, and each started a
// pause after the one before. Shared by the threads of one fetch; waits end early when a stop is
// asked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace tolvaro::fetch {

class HostGate {
  public:
    HostGate(int perHost, std::chrono::milliseconds pause);

    // Waits until the host may be asked again. Returns false, without entering, when the stop
    // was asked meanwhile (looked at on every Wake() and at least five times a second).
    bool Enter(const std::string& host, const std::function<bool()>& stopAsked);
    void Leave(const std::string& host);
    // Waits as long as the server asked (Retry-After) before the host's next request.
    void Defer(const std::string& host, std::chrono::seconds delay);
    // Lets every waiting Enter look at its stop again.
    void Wake();

  private:
    struct Host {
        int active = 0;
        std::chrono::steady_clock::time_point next{};
    };
    const int perHost_;
    const std::chrono::milliseconds pause_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Host> hosts_;
};

}  // namespace tolvaro::fetch
