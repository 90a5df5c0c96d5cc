#include "CliSupport.h"
#include "Commands.h"

namespace tolvaro::cli {

int RunCreate(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {}, {});
    if (!args || args->positional.size() != 1) {
        PrintUsage(true);
        return kUsage;
    }
    auto session = NewSession();
    const std::string created = session->Create(args->positional[0], store::SortOrder::ById);
    // Like closing the database in the window: the journal's creation lines reach the side file.
    session->Close();
    PrintLine(Czech("Vytvořena databáze ") + created);
    return kOk;
}

}  // namespace tolvaro::cli
