#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "core/store/SubstringIndex.h"

namespace tolvaro::cli {
namespace {

// "12,3 MB": the size as the user reads it, with the Czech decimal comma.
std::string Megabytes(int64_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
    std::string out = text;
    if (const auto point = out.find('.'); point != std::string::npos) out[point] = ',';
    return out;
}

// The build's progress on a terminal, rewritten in place.
class BuildProgressLine {
  public:
    BuildProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}
    ~BuildProgressLine() {
        if (shown_) std::cerr << '\n';
    }
    BuildProgressLine(const BuildProgressLine&) = delete;
    BuildProgressLine& operator=(const BuildProgressLine&) = delete;

    void Show(const store::IndexBuildProgress& progress) {
        if (!enabled_) return;
        std::cerr << "\rRejstřík: " << progress.messages << " z " << progress.total
                  << " zpráv\033[K" << std::flush;
        shown_ = true;
    }

  private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace

std::string SubstringIndexLine(store::Connection& db) {
    if (!store::HasSubstringIndex(db)) return Czech("Rejstřík:       není");
    std::string line = Czech("Rejstřík:       ") + Megabytes(store::SubstringIndexSize(db));
    if (store::SubstringIndexOutdated(db))
        line += Czech(", starého formátu (vytvořte jej znovu)");
    else if (!store::SubstringIndexComplete(db))
        line += Czech(", neúplný (zprávy přidala jiná verze programu; vytvořte jej znovu)");
    return line;
}

int RunIndex(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {"drop"}, {});
    if (!args || args->positional.size() != 1) {
        PrintUsage(true);
        return kUsage;
    }
    auto session = NewSession();
    session->Open(args->positional[0], store::SortOrder::ById);
    store::MessageStore& store = session->Store();
    try {
        if (args->Has("drop")) {
            PrintLine(store::DropSubstringIndex(store)
                          ? Czech("Rejstřík pro rychlé hledání byl odstraněn.")
                          : Czech("Databáze rejstřík pro rychlé hledání nemá."));
            return kOk;
        }
        {
            BuildProgressLine line;
            store::BuildSubstringIndex(store, [&](const store::IndexBuildProgress& progress) {
                line.Show(progress);
                return false;
            });
        }
        PrintLine(Czech("Rejstřík pro rychlé hledání byl vytvořen: ") +
                  Megabytes(store::SubstringIndexSize(store.Db())) + ".");
    } catch (const store::EngineError& failure) {
        throw CommandError(Czech("Rejstřík pro rychlé hledání se nepodařilo změnit.\r") +
                           failure.what());
    }
    return kOk;
}

}  // namespace tolvaro::cli
