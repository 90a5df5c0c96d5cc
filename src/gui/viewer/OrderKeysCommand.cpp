#include "gui/viewer/OrderKeysCommand.h"

#include <QFileInfo>
#include <QWidget>

#include "core/store/OrderKeys.h"
#include "core/util/UserError.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/ProgressWindow.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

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
    QWidget* parent = window_.DialogParent();
    const bool threads = order == store::SortOrder::ByThreads;
    try {
        if (threads ? store.ThreadsAtHand() : store.MessagesWithoutOrderKeys() == 0) return true;
    } catch (const store::EngineError& failure) {
        ShowError(parent, texts::OrderKeysFailedText(failure));
        return false;
    }
    const std::string path = store.Path();
    if (!QFileInfo(PathToQt(path)).isWritable() || !store.ReadersElsewhereSeeTheSame()) return true;
    ProgressWindow progress(parent, {.objectName = "orderKeysProgress",
                                     .title = Cz("Řazení zpráv"),
                                     .label = Cz("Připravuji řazení zpráv...")});
    WorkRunner run(progress, window_.Observer());
    try {
        return run.Run([&run, &progress, path, threads] {
            store::MessageStore own = store::MessageStore::Open(path);
            const store::OrderKeyResult result =
                own.PrepareOrderKeys([&](const store::OrderKeyProgress& at) {
                    return run.Report(at.messages, at.total);
                });
            if (threads && result == store::OrderKeyResult::Complete) {
                // Threading has no steps to count, and Stop waits for its end.
                run.Report(-1, -1, [&progress] {
                    progress.ShowUncountedStep(Cz("Uspořádávám zprávy do vláken..."));
                });
                own.Threads();
            }
            return result == store::OrderKeyResult::Complete;
        });
    } catch (const store::EngineError& failure) {
        ShowError(parent, texts::OrderKeysFailedText(failure));
    } catch (const UserError& failure) {
        ShowError(parent, ToQt(texts::FailureText(failure.Details())));
    }
    return false;
}

}  // namespace tolvaro::gui
