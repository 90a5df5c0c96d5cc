// tolvaro-cli: the core's operations from a shell, for scripts, tests and benchmarks.
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Commands.h"
#include "core/store/Sqlite.h"
#include "core/util/Cp1250.h"
#include "core/util/UserError.h"
#include "texts/MessageCatalogue.h"

// Looks up the first argument in a table from command name to function and hands that function the
// arguments after it; what it returns is the exit status. An exception a command lets out ends
// here as a printed message and a failing status.
int main(int argc, char** argv) {
    using namespace tolvaro::cli;
    const std::map<std::string, std::function<int(const std::vector<std::string>&)>> commands = {
        {"attachments", RunAttachments},
        {"create", RunCreate},
        {"export", RunExport},
        {"fetch", RunFetch},
        {"import", RunImport},
        {"index", RunIndex},
        {"info", RunInfo},
        {"list", RunList},
        {"search", RunSearch},
        {"show", RunShow},
        {"stats", RunStats},
        {"upgrade", RunUpgrade},
    };
    if (argc < 2) {
        PrintUsage(true);
        return kUsage;
    }
    const std::string name = argv[1];
    if (name == "help" || name == "--help" || name == "-h") {
        PrintUsage(false);
        return kOk;
    }
    const auto command = commands.find(name);
    if (command == commands.end()) {
        // The message is put together in code page 1250, so the name typed is converted from UTF-8
        // before it is joined on.
        PrintError(Czech("Neznámý příkaz: ") + tolvaro::cp1250::FromUtf8(name));
        PrintUsage(true);
        return kUsage;
    }
    // Handlers are tried in order, so the one for std::exception stands last: placed earlier, it
    // would take any later type derived from it.
    try {
        // With argc 2 both pointers are equal and the command gets an empty vector.
        return command->second(std::vector<std::string>(argv + 2, argv + argc));
    } catch (const tolvaro::UserError& failure) {
        PrintError(tolvaro::texts::FailureText(failure.Details()));
    } catch (const UsageError& failure) {
        PrintError(failure.what());
        return kUsage;
    } catch (const CommandError& failure) {
        PrintError(failure.what());
    } catch (const tolvaro::store::EngineError& failure) {
        PrintError(tolvaro::texts::EngineFailureText(failure));
    } catch (const std::exception& failure) {
        PrintError(Czech("Neočekávaná chyba: ") + failure.what());
    }
    // Reached only from a handler that does not return itself; a UsageError has left with kUsage.
    return kFailure;
}
