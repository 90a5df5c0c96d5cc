#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "CliSupport.h"
#include "Commands.h"
#include "ImportTestHooks.h"
#include "InterruptAsStop.h"
#include "TerminalProgressLine.h"
#include "core/import/ImportReport.h"
#include "core/import/ImportRun.h"
#include "core/import/InputRecognition.h"
#include "core/import/readers/InputReaders.h"
#include "core/settings/AppSettings.h"
#include "core/settings/RecentFiles.h"
#include "core/settings/SideFile.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

namespace fs = std::filesystem;
// clang-format takes a line that begins with "import::" for a module import.
using import::InputKind;

std::string ExecutableDirectory() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : executable.parent_path().string();
}

settings::ImportRules LoadImportRules(const std::optional<std::string>& path) {
    settings::AppSettings values;
    settings::WindowState window;
    settings::RecentFiles recentFiles;
    settings::LoadAppSettings(path ? *path : settings::DefaultSettingsPath(ExecutableDirectory()),
                              values, window, recentFiles);
    return values.importRules;
}

// --attach-dir names the directory for this import, and one that cannot be used is a mistake of
// the command, told before anything is read. Without it the settings decide; their directory,
// when it cannot be used, means no attachments, as when the window's user answers Yes to its
// question, and the question's text becomes a warning.
std::string AttachmentDirectory(const Arguments& args, const settings::ImportRules& rules) {
    const std::optional<std::string> named = args.Value("attach-dir");
    std::string directory = named.value_or(rules.saveAttach ? rules.attachDir : std::string());
    if (directory.empty() || DirectoryUsable(directory)) return directory;
    std::string text = Czech("Název adresáře, kam se mají přílohy ukládat je neplatný.\rAdresář: ");
    text.append(cp1250::FromUtf8(directory));
    if (named) throw UsageError(text);
    text.append("\r").append(Czech("Přílohy se proto nebudou ukládat."));
    PrintError(text);
    return {};
}

// Every registered kind has an option of its id (--mailbox-file, --web, --mbox, --maildir).
std::vector<std::string> KindOptions() {
    std::vector<std::string> options;
    for (const import::InputReader* reader : import::InputReaders())
        options.emplace_back(reader->Id());
    return options;
}

size_t KindOptionCount(const Arguments& args) {
    size_t count = 0;
    for (const std::string& option : KindOptions()) count += args.Has(option) ? 1 : 0;
    return count;
}

// The kind the one kind option names; without one, the kind the input's content tells, as for
// an input dropped onto the window, which standard error names. A compressed mbox file needs no
// option of its own: its content tells.
InputKind KindOf(const Arguments& args, const std::string& input) {
    for (const std::string& option : KindOptions())
        if (args.Has(option)) return import::ReaderWithId(option)->Kind();
    const InputKind kind = import::RecognizeInputKind(input);
    const bool recognised = kind != import::InputReaders().front()->Kind();
    std::cerr << cp1250::ToUtf8(texts::RecognisedKindText(kind, recognised)) << std::endl;
    return kind;
}

// The import's line of progress: messages, lines, and the share or the place in the input.
std::string ProgressText(const import::ImportProgress& progress) {
    std::string text = "Zprávy: " + std::to_string(progress.messageCount) +
                       "  Řádky: " + std::to_string(progress.lineCount) + "  ";
    if (progress.position.empty()) return text + std::to_string(progress.percent) + " %";
    return text + cp1250::ToUtf8(progress.position);
}

}  // namespace

int RunImport(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, KindOptions(), {"attach-dir", "comment", "settings"});
    if (!args || KindOptionCount(*args) > 1 || args->positional.size() != 2) {
        PrintUsage(true);
        return kUsage;
    }
    const std::string& input = args->positional[1];
    const InputKind kind = KindOf(*args, input);
    const settings::ImportRules rules = LoadImportRules(args->Value("settings"));
    const ImportTestHooks testHooks = ImportTestHooksFromEnvironment();
    import::ImportRequest request{kind, input, AttachmentDirectory(*args, rules)};
    request.commitEveryMessages = testHooks.commitEveryMessages;

    // The side file holds the journal: when the import's entry cannot be made or saved the
    // import has not fully succeeded, whatever became of the messages.
    bool journalNotSaved = false;
    session::DatabaseSession session([&](const Failure& failure) {
        PrintError(texts::FailureText(failure));
        journalNotSaved = true;
    });
    session.OpenUnlisted(args->positional[0]);
    const import::ImportAccount account(session.Store());

    TerminalProgressLine progressLine;
    import::ImportCallbacks callbacks;
    callbacks.progress = [&](const import::ImportProgress& progress) {
        if (progressLine.Shown()) progressLine.Show(ProgressText(progress));
        return InterruptAsStop::Asked();
    };
    callbacks.stored = testHooks.stored;
    // Another import or an index build into the same database: waited for, as long as the user
    // does not interrupt.
    callbacks.waitingForWriter = [&](int attempt) {
        if (attempt == 0) {
            progressLine.Break();
            PrintError(Czech("Čekám na jiný program, který do databáze zapisuje…"));
        }
        return !InterruptAsStop::Asked();
    };
    callbacks.warning = [&](const Failure& failure) {
        progressLine.Break();
        PrintError(texts::FailureText(failure));
    };
    import::ImportResult result;
    {
        InterruptAsStop interruptAsStop;
        store::MessageWriter writer(session.Store());
        result = import::RunImport(request, rules, writer, callbacks);
    }
    progressLine.Break();

    const std::string comment = cp1250::FromUtf8(args->Value("comment").value_or(""));
    if (const auto failure =
            account.WriteReport(session.Store(), result, comment, settings::JournalTimestampNow(),
                                [&session](std::string_view label, std::string_view text) {
                                    session.AppendJournalLine(label, text);
                                })) {
        PrintError(texts::ImportReportFailedText(*failure));
        journalNotSaved = true;
    }
    if (import::ImportAccount::TellsSummary(result))
        std::cout << cp1250::ToUtf8(texts::ImportSummary(result)) << '\n';
    session.Close();

    switch (result.exit) {
        case import::ImportExit::Regular:
            break;
        case import::ImportExit::Stopped:
            PrintError(Czech("Import byl zastaven."));
            break;
        case import::ImportExit::Failed:
            PrintError(texts::FailureText(*result.failure));
            return kFailure;
    }
    if (journalNotSaved) {
        PrintError(
            Czech("Zprávy jsou uloženy v databázi, záznam o importu se však nepodařilo uložit."));
        return kFailure;
    }
    return result.exit == import::ImportExit::Stopped ? kInterrupted : kOk;
}

}  // namespace tolvaro::cli
