// tolvaro-cli upgrade OLD NEW: a database of an earlier format copied into a new file of the
// newest one (store/FormatUpgrade.h), with its progress on the terminal and Ctrl-C as Stop.
#include <unistd.h>

#include <iostream>
#include <string>

#include "CliSupport.h"
#include "Commands.h"
#include "ImportTestHooks.h"
#include "InterruptAsStop.h"
#include "core/import/MailFromOriginal.h"
#include "core/store/FormatUpgrade.h"
#include "core/util/Cp1250.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

// The conversion's progress on a terminal, rewritten in place.
class UpgradeProgressLine {
  public:
    UpgradeProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}
    ~UpgradeProgressLine() {
        if (shown_) std::cerr << '\n';
    }
    UpgradeProgressLine(const UpgradeProgressLine&) = delete;
    UpgradeProgressLine& operator=(const UpgradeProgressLine&) = delete;

    void Show(const store::UpgradeProgress& progress) {
        if (!enabled_) return;
        std::cerr << '\r' << cp1250::ToUtf8(texts::UpgradeProgressText(progress)) << "\033[K"
                  << std::flush;
        shown_ = true;
    }

  private:
    bool enabled_;
    bool shown_ = false;
};

// The catalogue breaks the lines of a message box with "\r"; a terminal wants "\n".
void PrintLines(const std::string& cp1250Text) {
    std::string text = cp1250::ToUtf8(cp1250Text);
    for (char& c : text)
        if (c == '\r') c = '\n';
    PrintUtf8Line(text);
}

store::UpgradeResult Upgrade(const std::string& oldPath, const std::string& newPath) {
    const ImportTestHooks testHooks = ImportTestHooksFromEnvironment();
    InterruptAsStop interrupt;
    UpgradeProgressLine line;
    return store::UpgradeDatabase(
        oldPath, newPath,
        [&](const store::UpgradeProgress& progress) {
            line.Show(progress);
            if (testHooks.upgraded) testHooks.upgraded(progress.messages);
            return InterruptAsStop::Asked();
        },
        import::RemadeInUnicode);
}

}  // namespace

int RunUpgrade(const std::vector<std::string>& raw) {
    const auto args = ParseArguments(raw, {}, {});
    if (!args || args->positional.size() != 2) {
        PrintUsage(true);
        return kUsage;
    }
    const std::string& newPath = args->positional[1];
    const store::UpgradeResult result = Upgrade(args->positional[0], newPath);
    const std::string text = texts::UpgradeResultText(result, newPath);
    switch (result.status) {
        case store::UpgradeStatus::Upgraded:
            PrintLines(text);
            return kOk;
        case store::UpgradeStatus::Stopped:
            PrintError(text);
            return kInterrupted;
        case store::UpgradeStatus::TargetExists:
        case store::UpgradeStatus::AlreadyNewest:
        case store::UpgradeStatus::Failed:
            break;
    }
    PrintError(text);
    return kFailure;
}

}  // namespace tolvaro::cli
