/*
 * Pairs the settings path chosen by SettingsPathFromArguments with an optional database path.
 */
#include "core/viewer/CommandLine.h"

#include "core/settings/AppSettings.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::viewer {

CommandLine ReadCommandLine(const std::vector<std::string>& parameters,
                            const std::string& defaultSettingsPath) {
    CommandLine result{settings::SettingsPathFromArguments(parameters, defaultSettingsPath), {}};
    size_t lastOption = 0;  // 1-based; 0 when there is none
    for (size_t i = 0; i < parameters.size(); ++i)
        if (StartsWith(parameters[i], "/i=", false)) lastOption = i + 1;
    // With "/i=a /i=b" lastOption is 2, so the first parameter, "/i=a", is itself taken as the
    // database path.
    if (!parameters.empty() && lastOption != 1) result.databasePath = parameters.front();
    return result;
}

}  // namespace tolvaro::viewer
