// The program's command line: the first parameter names a database to open, and "/i=" followed
// by a path names another settings file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolvaro::viewer {

struct CommandLine {
    std::string settingsPath;
    std::optional<std::string> databasePath;
};

// Every parameter beginning with "/i=" (either case of the letter) is a settings option; the
// last one naming an existing file sets the settings path. The first parameter is the database
// unless the last settings option stands first: "/i=x.ini konf.db" opens nothing.
CommandLine ReadCommandLine(const std::vector<std::string>& parameters,
                            const std::string& defaultSettingsPath);

}  // namespace tolvaro::viewer
