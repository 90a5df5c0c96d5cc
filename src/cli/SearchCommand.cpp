// tolvaro-cli search: the window's search run over all messages, or over those of a selection
// file (searching within the found messages), with the found messages printed in ascending ID
// order. A run that finds nothing prints the window's no-result text on standard error and
// nothing on standard output, and ends with status 0 like any run.
#include <cstdio>
#include <optional>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "InterruptAsStop.h"
#include "MessageJson.h"
#include "OrderKeysOnTerminal.h"
#include "SearchOptions.h"
#include "core/search/SearchRun.h"
#include "core/search/SelectionFile.h"
#include "core/util/Cp1250.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

void PrintFound(store::MessageStore& store, const std::vector<int32_t>& ids, bool idsOnly,
                OutputFormat format) {
    if (idsOnly) {
        for (const int32_t id : ids) PrintLine(std::to_string(id));
        return;
    }
    if (format == OutputFormat::Json) {
        MessageJson json(store);
        for (const store::MessageRecord& row : store.FetchHeaders(ids)) {
            if (row.id != 0) PrintUtf8Line(json.Line(row));
        }
        return;
    }
    for (const store::MessageRecord& row : store.FetchHeaders(ids)) {
        if (row.id == 0) continue;
        PrintStoredLine(std::to_string(row.id) + '\t' + OneLineField(row.date) + '\t' +
                            OneLineField(row.author) + '\t' + OneLineField(row.subject),
                        store.Texts());
    }
}

}  // namespace

int RunSearch(const std::vector<std::string>& raw) {
    std::vector<std::string> flags = SearchFlagOptions();
    flags.push_back("ids");
    std::vector<std::string> values = SearchValueOptions();
    values.insert(values.end(), {"within", "save", "format"});
    const auto args = ParseArguments(raw, flags, values);
    if (!args || args->positional.size() != 2) {
        PrintUsage(true);
        return kUsage;
    }
    const auto request = SearchRequestFrom(*args, args->positional[1], args->Has("within"));
    if (!request) {
        PrintUsage(true);
        return kUsage;
    }

    const OutputFormat format = OutputFormatOf(*args);
    auto session = NewSession();
    session->OpenUnlisted(args->positional[0]);
    const auto found = SearchFoundIds(*session, *request, args->Value("within"));
    if (!found) return kExpressionRefused;
    if (const auto save = args->Value("save")) {
        if (!search::WriteSelectionFile(*save, *found))
            throw CommandError(texts::SelectionNotSavedText());
    }
    if (format == OutputFormat::Json && !args->Has("ids") && !found->empty() &&
        !PrepareOrderKeysOnTerminal(session->Store())) {
        return kInterrupted;
    }
    PrintFound(session->Store(), *found, args->Has("ids"), format);
    return kOk;
}

}  // namespace tolvaro::cli
