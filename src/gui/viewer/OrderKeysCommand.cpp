#include "gui/viewer/OrderKeysCommand.h"

#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>

#include "core/store/MessageStore.h"
#include "core/util/UserError.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkerProgress.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

std::function<void(const store::OrderKeyProgress&)> orderKeysGate;

namespace {

// Threading has no steps to count: the bar only shows that the work goes on, and Stop waits.
void ShowThreading(QProgressDialog& progress) {
    progress.setLabelText(Cz("Uspořádávám zprávy do vláken..."));
    progress.setRange(0, 0);
}

}  // namespace

OrderKeysCommand::OrderKeysCommand(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    setObjectName("orderKeysCommand");
    window.Model().SetOrderPreparation([this](store::SortOrder order) { return Prepare(order); });
}

// The keys are written through a connection of its own on a worker thread, so that the window
// stays responsive. A file the program may not write gets its keys in the window's own
// connection when the order lists (without progress): keys kept by another connection would
// vanish with it.
bool OrderKeysCommand::Prepare(store::SortOrder order) {
    if (!window_.Model().IsOpen()) return false;
    store::MessageStore& store = window_.Model().Reader();
    const bool threads = order == store::SortOrder::ByThreads;
    try {
        if (threads ? store.ThreadsAtHand() : store.MessagesWithoutOrderKeys() == 0) return true;
    } catch (const store::EngineError& failure) {
        ShowError(window_.DialogParent(), texts::OrderKeysFailedText(failure));
        return false;
    }
    const std::string path = store.Path();
    if (!QFileInfo(PathToQt(path)).isWritable() || !store.ReadersElsewhereSeeTheSame()) return true;
    WorkerProgress progress(window_.DialogParent(),
                            {.objectName = "orderKeysProgress",
                             .title = Cz("Řazení zpráv"),
                             .label = Cz("Připravuji řazení zpráv...")},
                            stop_);
    try {
        return progress.Run([&progress, path, threads] {
            store::MessageStore own = store::MessageStore::Open(path);
            const store::OrderKeyResult result =
                own.PrepareOrderKeys([&](const store::OrderKeyProgress& at) {
                    if (orderKeysGate) orderKeysGate(at);
                    return progress.Report(at.messages, at.total);
                });
            if (threads && result == store::OrderKeyResult::Complete) {
                if (orderKeysGate) orderKeysGate({-1, -1});
                progress.Post(ShowThreading);
                own.Threads();
            }
            return result == store::OrderKeyResult::Complete;
        });
    } catch (const store::EngineError& failure) {
        ShowError(window_.DialogParent(), texts::OrderKeysFailedText(failure));
    } catch (const UserError& failure) {
        ShowError(window_.DialogParent(), ToQt(texts::FailureText(failure.Details())));
    }
    return false;
}

}  // namespace tolvaro::gui
