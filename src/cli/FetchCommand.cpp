// tolvaro-cli fetch DB [URL] [--since YYYY-MM] [--until YYYY-MM] [--settings INI]: a list's
// archive from its web address, or without one an update of every list the database was filled
// from. Ctrl-C stops it between two messages; the months fetched before stay.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "InterruptAsStop.h"
#include "TerminalProgressLine.h"
#include "core/fetch/FetchRun.h"
#include "core/import/ImportReport.h"
#include "core/settings/AppSettings.h"
#include "core/settings/RecentFiles.h"
#include "core/settings/SideFile.h"
#include "core/util/Cp1250.h"
#include "texts/FetchTexts.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

namespace fs = std::filesystem;

// Without --settings the path comes from the directory of the executable, not from the working
// directory, so the command finds the same settings wherever it is started. If the link cannot be
// read, the current directory stands in.
std::string SettingsPath(const Arguments& args) {
    if (const auto named = args.Value("settings")) return *named;
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return settings::DefaultSettingsPath(error ? std::string(".")
                                               : executable.parent_path().string());
}

// The loader fills three structures at once; just the import rules are kept, and the window's
// state and the recent files are dropped.
settings::ImportRules ImportRulesOf(const std::string& path) {
    settings::AppSettings values;
    settings::WindowState window;
    settings::RecentFiles recentFiles;
    settings::LoadAppSettings(path, values, window, recentFiles);
    return values.importRules;
}

// A missing option means no limit, but a value that does not parse throws, so that a mistyped
// month is not taken for no limit. The value arrives in UTF-8 and is converted to join the code
// page 1250 message.
std::optional<fetch::YearMonth> MonthOption(const Arguments& args, const std::string& name) {
    const auto value = args.Value(name);
    if (!value) return std::nullopt;
    if (const auto month = fetch::ParseYearMonth(*value)) return month;
    throw UsageError(Czech("Měsíc se zadává jako RRRR-MM, například 2026-03: ") +
                     cp1250::FromUtf8(*value));
}

}  // namespace

int RunFetch(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {}, {"since", "until", "settings"});
    if (!args || args->positional.empty() || args->positional.size() > 2) {
        PrintUsage(true);
        return kUsage;
    }
    fetch::FetchRequest request;
    request.databasePath = args->positional[0];
    if (args->positional.size() == 2) request.address = args->positional[1];
    request.since = MonthOption(*args, "since");
    request.until = MonthOption(*args, "until");
    // Checked only when both are given. Equal months pass: --since 2026-03 --until 2026-03 asks
    // for a single month.
    if (request.since && request.until && *request.until < *request.since)
        throw UsageError(Czech("Měsíc --until je dřívější než --since."));
    const std::string settingsPath = SettingsPath(*args);
    const fetch::FetchSettings fetchSettings = fetch::LoadFetchSettings(settingsPath);
    const settings::ImportRules rules = ImportRulesOf(settingsPath);

    // The journal's report, as an import leaves it; a side file not saved is the command's
    // failure, whatever became of the messages.
    bool journalNotSaved = false;
    // The handler holds journalNotSaved by reference, so the flag must be declared before the
    // session and outlive it.
    session::DatabaseSession session([&](const Failure& failure) {
        PrintError(texts::FailureText(failure));
        journalNotSaved = true;
    });
    // Like the import, the fetch only adds messages: none is listed.
    session.OpenUnlisted(request.databasePath);
    // Made before the fetch adds anything; WriteReport gets the store again afterwards. Made
    // later, it would start from a store already filled.
    const import::ImportAccount account(session.Store());

    TerminalProgressLine progressLine;
    fetch::FetchCallbacks callbacks;
    callbacks.stopAsked = [] { return InterruptAsStop::Asked(); };
    callbacks.progress = [&](const fetch::FetchProgress& progress) {
        if (progressLine.Shown())
            progressLine.Show(cp1250::ToUtf8(texts::FetchProgressText(progress)));
    };
    callbacks.warning = [&](const Failure& failure) {
        // Ends the progress line first, so that the warning does not run into it.
        progressLine.Break();
        PrintError(texts::FailureText(failure));
    };
    fetch::FetchResult result;
    {
        InterruptAsStop interruptAsStop;
        result = fetch::RunFetch(request, fetchSettings, rules, session.Store(), callbacks);
    }
    progressLine.Break();
    // A failed fetch still gets its summary if it imported at least one month before failing; one
    // that failed with none prints just the failure further below.
    if (result.exit != fetch::FetchExit::Failed || result.monthsImported > 0)
        std::cout << cp1250::ToUtf8(texts::FetchSummary(result)) << '\n';
    // Depends on the months imported and not on the way the fetch ended, so a stopped or failed
    // run also leaves a report of what it added. The report's lines go through the callback into
    // the session's journal, which is why this comes before the session is closed.
    if (result.monthsImported > 0) {
        if (const auto failure = account.WriteReport(
                session.Store(), fetch::AsImportResult(result), {}, settings::JournalTimestampNow(),
                [&session](std::string_view label, std::string_view text) {
                    session.AppendJournalLine(label, text);
                })) {
            PrintError(texts::ImportReportFailedText(*failure));
            journalNotSaved = true;
        }
    }
    // Closed before the exit status is chosen: a failure the session reports while closing sets
    // journalNotSaved, and the regular case below reads it.
    session.Close();
    switch (result.exit) {
        case fetch::FetchExit::Regular:
            return journalNotSaved ? kFailure : kOk;
        case fetch::FetchExit::Stopped:
            PrintError(texts::FetchStoppedText());
            return kInterrupted;
        case fetch::FetchExit::Failed:
            PrintError(texts::FailureText(*result.failure));
            return kFailure;
    }
    // Reached only by a value that none of the cases above handles; it counts as a failure.
    return kFailure;
}

}  // namespace tolvaro::cli
