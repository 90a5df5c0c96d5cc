#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "ImportTestHooks.h"
#include "core/store/SubstringIndex.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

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
    return Czech("Rejstřík:       ") +
           texts::SubstringIndexStateText(store::SubstringIndexInfoOf(db));
}

int RunIndex(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {"drop"}, {});
    if (!args || args->positional.size() != 1) {
        PrintUsage(true);
        return kUsage;
    }
    auto session = NewSession();
    session->OpenUnlisted(args->positional[0]);
    store::MessageStore& store = session->Store();
    try {
        if (args->Has("drop")) {
            PrintLine(store::DropSubstringIndex(store) ? texts::SubstringIndexDroppedText()
                                                       : texts::NoSubstringIndexText());
            return kOk;
        }
        {
            BuildProgressLine line;
            const ImportTestHooks hooks = ImportTestHooksFromEnvironment();
            store::BuildSubstringIndex(store, [&](const store::IndexBuildProgress& progress) {
                line.Show(progress);
                if (hooks.indexed) hooks.indexed(progress.messages);
                return false;
            });
        }
        PrintLine(texts::SubstringIndexBuiltText(store::SubstringIndexSize(store.Db())));
    } catch (const store::EngineError& failure) {
        throw CommandError(texts::SubstringIndexFailedText(failure));
    }
    return kOk;
}

}  // namespace tolvaro::cli
