/*
 * Reads the fetch settings from the ini file, with the struct's initial values as defaults, so a
 * default is changed in the struct alone.
 */
#include "core/fetch/FetchSettings.h"

#include <algorithm>

#include "core/settings/IniFile.h"

namespace tolvaro::fetch {

FetchSettings LoadFetchSettings(const std::string& settingsPath) {
    FetchSettings settings;
    const settings::IniFile ini(settingsPath);
    const auto pause =
        ini.ReadInteger("Settings", "FetchPauseMs", static_cast<int32_t>(settings.pause.count()));
    const auto timeout = ini.ReadInteger("Settings", "FetchTimeoutSeconds",
                                         static_cast<int32_t>(settings.timeout.count()));
    settings.pause = std::chrono::milliseconds(std::max(0, pause));
    // Zero must not reach libcurl, where it would switch the stall check off.
    settings.timeout = std::chrono::seconds(std::max(1, timeout));
    return settings;
}

}  // namespace tolvaro::fetch
