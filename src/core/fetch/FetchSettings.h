// What the settings file's [Settings] says of fetching archives from the web: the pause between
// two requests to one server and how long a silent server is waited for.
#pragma once

#include <chrono>
#include <string>

namespace tolvaro::fetch {

struct FetchSettings {
    // Between the starts of two requests to one host (key FetchPauseMs). Archives are served by
    // volunteers' machines: a whole list's history asked for at full speed looks like an attack
    // and gets the address blocked.
    std::chrono::milliseconds pause{1000};
    // A connection not made, or an answer that sends nothing, for this long fails as timed out
    // (key FetchTimeoutSeconds).
    std::chrono::seconds timeout{30};
    // At most this many requests to one host at the same time.
    int connectionsPerHost = 2;
};

// Reads the two keys from the settings file; a missing file or key keeps the built-in value, a
// negative pause or a timeout below one second is taken as the nearest allowed value.
FetchSettings LoadFetchSettings(const std::string& settingsPath);

}  // namespace tolvaro::fetch
