// One function per command; each takes the arguments after the command's name and returns the
// exit status. Failures shown to the user are thrown as UserError (the core's) or
// CommandError (the tool's own) and printed by main.
#pragma once

#include <string>
#include <vector>

#include "core/store/Sqlite.h"

namespace tolvaro::cli {

int RunAttachments(const std::vector<std::string>& args);
int RunCreate(const std::vector<std::string>& args);
int RunExport(const std::vector<std::string>& args);
int RunFetch(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);
int RunIndex(const std::vector<std::string>& args);
int RunInfo(const std::vector<std::string>& args);
int RunList(const std::vector<std::string>& args);
int RunSearch(const std::vector<std::string>& args);
int RunShow(const std::vector<std::string>& args);
int RunStats(const std::vector<std::string>& args);
int RunUpgrade(const std::vector<std::string>& args);

// The info line about the substring index: "není" or its size. Throws EngineError.
std::string SubstringIndexLine(store::Connection& db);

}  // namespace tolvaro::cli
