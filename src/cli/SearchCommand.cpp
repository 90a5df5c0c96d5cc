// tolvaro-cli search: the window's search run over all messages, or over those of a selection
// file (searching within the found messages), with the found messages printed in ascending ID
// order. A run that finds nothing prints the window's no-result text on standard error and
// nothing on standard output, and ends with status 0 like any run.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "search/SearchRun.h"
#include "search/SelectionFile.h"
#include "util/Cp1250.h"
#include "util/UserError.h"

namespace tolvaro::cli {
namespace {

// A badly written expression or words that do not fit the matcher.
constexpr int kExpressionRefused = 2;

std::string Field(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

// One of a pair of options such as --author and --not-author; giving both is a mistake.
bool ReadCondition(const Arguments& args, const std::string& name, std::string& text,
                   search::ConditionMode& mode) {
    const auto with = args.Value(name);
    const auto without = args.Value("not-" + name);
    if (with && without) return false;
    if (with) text = cp1250::FromUtf8(*with);
    if (without) text = cp1250::FromUtf8(*without);
    mode = without ? search::ConditionMode::Not : search::ConditionMode::And;
    return true;
}

std::optional<search::TSearchRequest> RequestFrom(const Arguments& args) {
    search::TSearchRequest request;
    request.Expression = cp1250::FromUtf8(args.positional[1]);
    request.CaseSensitive = args.Has("case-sensitive");
    request.IgnoreDiacritics = args.Has("ignore-diacritics");
    request.SubjectToo = !args.Has("no-subject");
    if (!ReadCondition(args, "subject", request.SubjectText, request.SubjectMode) ||
        !ReadCondition(args, "author", request.AuthorText, request.AuthorMode) ||
        !ReadCondition(args, "date", request.DateText, request.DateMode)) {
        return std::nullopt;
    }
    // A condition or a limit, even an empty one, asks for the extended mode.
    request.Extended = args.Has("extended") || args.Has("limit");
    for (const char* name : {"subject", "not-subject", "author", "not-author", "date", "not-date"})
        if (args.Has(name)) request.Extended = true;
    request.Limit = search::LimitFromCountText(args.Value("limit").value_or(""), request.Extended);
    request.Method =
        args.Has("within") ? search::SearchMethod::WithinFound : search::SearchMethod::All;
    return request;
}

// A progress line on a terminal, rewritten in place and wiped when the run ends.
bool ShowProgress(const search::SearchProgress& progress) {
    std::fprintf(stderr, "\r%d / %d (%d %%), %d", progress.processed, progress.total,
                 progress.Percent(), progress.found);
    std::fflush(stderr);
    return false;
}

void PrintFound(store::MessageStore& store, const std::vector<int32_t>& ids, bool idsOnly) {
    if (idsOnly) {
        for (const int32_t id : ids) PrintLine(std::to_string(id));
        return;
    }
    for (const store::MessageRecord& row : store.FetchHeaders(ids)) {
        if (row.id == 0) continue;
        PrintLine(std::to_string(row.id) + '\t' + Field(row.datum) + '\t' + Field(row.autor) +
                  '\t' + Field(row.subject));
    }
}

}  // namespace

int RunSearch(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(
        raw, {"case-sensitive", "ignore-diacritics", "no-subject", "extended", "ids"},
        {"subject", "not-subject", "author", "not-author", "date", "not-date", "limit", "within",
         "save"});
    if (!args || args->positional.size() != 2) {
        PrintUsage(true);
        return kUsage;
    }
    const auto request = RequestFrom(*args);
    if (!request) {
        PrintUsage(true);
        return kUsage;
    }

    auto session = NewSession();
    session->Open(args->positional[0], store::SortOrder::ById);
    search::SearchState state;
    if (const auto within = args->Value("within")) {
        if (!search::LoadSelection(state.found, *within))
            throw UserError(Czech("Nepodařilo se načíst výběr"));
        search::ApplyFoundView(session->Cursor(), state.found, true);
    }

    search::SearchHooks hooks;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    if (terminal) hooks.progress = ShowProgress;
    const search::SearchOutcome outcome =
        search::SearchMessages(state, *request, session->Store(), session->Cursor(), hooks);
    if (terminal) std::fprintf(stderr, "\r\033[K");
    if (outcome.status != search::SearchStatus::Ran) {
        PrintError(outcome.message);
        return kExpressionRefused;
    }

    const std::vector<int32_t> found = search::ValidIds(state.found);
    if (const auto save = args->Value("save")) {
        if (!search::WriteSelectionFile(*save, found))
            throw UserError(Czech("Nepodařilo se uložit výběr"));
    }
    if (outcome.found == 0) PrintError(search::NoResultText());
    PrintFound(session->Store(), found, args->Has("ids"));
    return kOk;
}

}  // namespace tolvaro::cli
