#include "OrderKeysOnTerminal.h"

#include <unistd.h>

#include <iostream>

#include "InterruptAsStop.h"
#include "core/util/UserError.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::cli {
namespace {

// The computation's progress on a terminal, rewritten in place.
class KeysProgressLine {
  public:
    KeysProgressLine() : enabled_(::isatty(STDERR_FILENO) == 1) {}
    ~KeysProgressLine() {
        if (shown_) std::cerr << '\n';
    }
    KeysProgressLine(const KeysProgressLine&) = delete;
    KeysProgressLine& operator=(const KeysProgressLine&) = delete;

    void Show(const store::OrderKeyProgress& progress) {
        if (!enabled_ || progress.total == 0) return;
        std::cerr << "\rŘazení: " << progress.messages << " z " << progress.total << " zpráv\033[K"
                  << std::flush;
        shown_ = true;
    }

  private:
    bool enabled_;
    bool shown_ = false;
};

}  // namespace

bool PrepareOrderKeysOnTerminal(store::MessageStore& store) {
    InterruptAsStop interrupt;
    KeysProgressLine line;
    try {
        const auto result = store.PrepareOrderKeys([&](const store::OrderKeyProgress& progress) {
            line.Show(progress);
            return InterruptAsStop::Asked();
        });
        return result == store::OrderKeyResult::Complete;
    } catch (const store::EngineError& failure) {
        throw UserError(
            Failure{FailureCode::OrderKeysFailed, {}, texts::EngineReasonText(failure)});
    }
}

}  // namespace tolvaro::cli
