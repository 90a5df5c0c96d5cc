/*
 * Turns search options into a request, runs it against an open session and returns the found IDs.
 * SearchRequestFrom needs no database and leaves the typed texts in UTF-8. SearchFoundIds converts
 * them once the session's encoding is known, and seeds the search with the IDs that SelectionIds
 * reads when a selection file is named.
 */
#include "SearchOptions.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>

#include "core/search/SearchRun.h"
#include "core/search/SelectionFile.h"
#include "core/util/Cp1250.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

// One of a pair of options such as --author and --not-author; giving both is a mistake.
bool ReadCondition(const Arguments& args, const std::string& name, std::string& text,
                   search::ConditionMode& mode) {
    // With neither option given, text stays as it was and the mode is And. --not-author Jan gives
    // the text "Jan" and the mode Not.
    const auto with = args.Value(name);
    const auto without = args.Value("not-" + name);
    if (with && without) return false;
    if (with) text = *with;
    if (without) text = *without;
    mode = without ? search::ConditionMode::Not : search::ConditionMode::And;
    return true;
}

// A progress line on a terminal, rewritten in place and wiped when the run ends.
bool ShowProgress(const search::SearchProgress& progress) {
    std::fprintf(stderr, "\r%d / %d (%d %%), %d", progress.processed, progress.total,
                 progress.Percent(), progress.found);
    std::fflush(stderr);
    return false;
}

// The typed texts of the request (UTF-8, as the terminal gives them) as the database's.
search::SearchRequest InEncoding(search::SearchRequest request, TextEncoding encoding) {
    // The request was taken by value, so these pointers reach into the copy and the caller's
    // request keeps its UTF-8 texts.
    for (std::string* typed :
         {&request.Expression, &request.SubjectText, &request.AuthorText, &request.DateText})
        *typed = text::FromUtf8(*typed, encoding);
    return request;
}

}  // namespace

// The list is built once and returned by reference. A command that adds its own options, as
// RunSearch does with ids, has to copy it first.
const std::vector<std::string>& SearchFlagOptions() {
    static const std::vector<std::string> names = {"case-sensitive", "ignore-diacritics",
                                                   "no-subject", "extended"};
    return names;
}

// The parser accepts these names, and SearchRequestFrom reads them by the same spelling, so a name
// added here has no effect until it is read there too.
const std::vector<std::string>& SearchValueOptions() {
    static const std::vector<std::string> names = {"subject", "not-subject", "author", "not-author",
                                                   "date",    "not-date",    "limit"};
    return names;
}

// Two kinds of mistake leave by different ways: contradicting conditions return nothing, so that
// the caller can print the usage, while a bad limit throws with a text that quotes it.
std::optional<search::SearchRequest> SearchRequestFrom(const Arguments& args,
                                                       const std::string& expression,
                                                       bool withinFound) {
    search::SearchRequest request;
    request.Expression = expression;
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
    // The parsed value serves only as a check. The whole text must be used up, so "12x" is refused
    // at the x, "-5" for being negative and 2147483648 for overflowing int32_t. An empty limit
    // skips the check.
    if (const auto limit = args.Value("limit"); limit && !limit->empty()) {
        int32_t value = 0;
        const auto [end, error] =
            std::from_chars(limit->data(), limit->data() + limit->size(), value);
        if (error != std::errc() || end != limit->data() + limit->size() || value < 0)
            throw UsageError(Czech("Přepínač --limit chce počet zpráv od 0 do 2147483647, ne: ") +
                             cp1250::FromUtf8(*limit));
    }
    // Comes after the conditions were looked at, because the limit depends on the final value of
    // Extended. A missing --limit is passed on as an empty text.
    request.Limit = search::LimitFromCountText(args.Value("limit").value_or(""), request.Extended);
    request.Method = withinFound ? search::SearchMethod::WithinFound : search::SearchMethod::All;
    return request;
}

// Duplicate IDs are kept; only the order is changed.
std::vector<int32_t> SelectionIds(const std::string& path) {
    std::vector<int32_t> ids;
    if (!search::ReadSelectionFile(path, ids)) throw CommandError(texts::SelectionNotLoadedText());
    // The window takes any file as it is; a script that names a wrong file is told so. No ID is
    // negative (0 is no message, and selects nothing), and a selection file is whole 4-byte
    // records.
    std::error_code error;
    // The error code is tested before the size is used, as a failed call returns no real size. A
    // file of 10 bytes is refused, since 10 % 4 leaves 2.
    const auto size = std::filesystem::file_size(path, error);
    const bool noneNegative =
        std::all_of(ids.begin(), ids.end(), [](int32_t id) { return id >= 0; });
    if (error || size % 4 != 0 || !noneNegative)
        throw UsageError(Czech("Soubor není výběr zpráv (.sel): ") + cp1250::FromUtf8(path));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Nothing and an empty list mean different things to the caller: nothing is a refused expression,
// which RunSearch turns into kExpressionRefused, while an empty list is a run that found no
// message and still ends with kOk.
std::optional<std::vector<int32_t>> SearchFoundIds(session::DatabaseSession& session,
                                                   const search::SearchRequest& request,
                                                   const std::optional<std::string>& within) {
    search::SearchState state;
    // The found set is input and output at once: it starts as the selection and holds the result
    // after the run. The request's Method must agree with it, so SearchRequestFrom has to be told
    // withinFound whenever within is given.
    if (within) state.found = search::FoundSet(SelectionIds(*within));
    search::SearchHooks hooks;
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    if (terminal) hooks.progress = ShowProgress;
    const search::SearchRequest inDatabase = InEncoding(request, session.Store().Texts());
    const search::SearchOutcome outcome =
        search::SearchMessagesById(state, inDatabase, session.Store(), hooks);
    // Wiped before either message below is printed, so that neither lands on the remains of the
    // progress line.
    if (terminal) std::fprintf(stderr, "\r\033[K");
    if (outcome.status != search::SearchStatus::Ran) {
        PrintError(texts::SearchProblemText(outcome.status));
        return std::nullopt;
    }
    if (outcome.found == 0) PrintError(texts::NoResultText());
    return state.found.Ids();
}

}  // namespace tolvaro::cli
