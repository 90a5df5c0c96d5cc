#include "gui/viewer/OrderKeysCommand.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QMetaObject>
#include <QProgressDialog>
#include <QWidget>
#include <exception>
#include <optional>
#include <thread>

#include "core/store/MessageStore.h"
#include "core/util/UserError.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "messages/MessageCatalogue.h"

namespace tolvaro::gui {

std::function<void(const store::OrderKeyProgress&)> orderKeysGate;

namespace {

struct ComputationEnd {
    std::optional<store::OrderKeyResult> result;
    std::exception_ptr failure;
};

}  // namespace

OrderKeysCommand::OrderKeysCommand(QWidget& window, viewer::DatabaseSession& session)
    : QObject(&window), window_(window), session_(session) {
    setObjectName("orderKeysCommand");
}

// The keys are written through a connection of its own on a worker thread, so that the window
// stays responsive; it waits in the progress window's own event loop. A file the program may not
// write gets its keys in the window's own connection when the order lists (without progress):
// keys kept by another connection would vanish with it.
bool OrderKeysCommand::Prepare(store::SortOrder order) {
    if (!session_.IsOpen()) return false;
    store::MessageStore& store = session_.Store();
    const bool threads = order == store::SortOrder::ByThreads;
    try {
        if (threads ? store.ThreadsAtHand() : store.MessagesWithoutOrderKeys() == 0) return true;
    } catch (const store::EngineError& failure) {
        ShowError(&window_, Cz("Zprávy nelze seřadit.\n") + QString::fromUtf8(failure.what()));
        return false;
    }
    const std::string path = store.Path();
    if (!QFileInfo(PathToQt(path)).isWritable() || !store.ReadersElsewhereSeeTheSame()) return true;
    stop_ = false;

    QProgressDialog progress(Cz("Připravuji řazení zpráv..."), Cz("&Stop"), 0, 100, &window_);
    progress.setObjectName("orderKeysProgress");
    progress.setWindowTitle(Cz("Řazení zpráv"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress_ = &progress;
    connect(&progress, &QProgressDialog::canceled, this, [this] { RequestStop(); });

    ComputationEnd end;
    QEventLoop wait;
    std::thread worker([&, path] {
        try {
            store::MessageStore own = store::MessageStore::Open(path);
            end.result = own.PrepareOrderKeys([&](const store::OrderKeyProgress& at) {
                if (orderKeysGate) orderKeysGate(at);
                QMetaObject::invokeMethod(
                    this, [this, at] { ShowProgress(at); }, Qt::QueuedConnection);
                return stop_.load();
            });
            if (threads && end.result == store::OrderKeyResult::Complete) {
                if (orderKeysGate) orderKeysGate({-1, -1});
                QMetaObject::invokeMethod(
                    this, [this] { ShowThreading(); }, Qt::QueuedConnection);
                own.Threads();
            }
        } catch (...) {
            end.failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
    });
    progress.show();
    wait.exec();
    worker.join();
    progress_ = nullptr;
    progress.close();

    if (end.failure) {
        try {
            std::rethrow_exception(end.failure);
        } catch (const store::EngineError& failure) {
            ShowError(&window_, Cz("Zprávy nelze seřadit.\n") + QString::fromUtf8(failure.what()));
        } catch (const UserError& failure) {
            ShowError(&window_, ToQt(messages::FailureText(failure.Details())));
        }
        return false;
    }
    return end.result == store::OrderKeyResult::Complete;
}

// Threading has no steps to count: the bar only shows that the work goes on, and Stop waits.
void OrderKeysCommand::ShowThreading() {
    if (!progress_) return;
    progress_->setLabelText(Cz("Uspořádávám zprávy do vláken..."));
    progress_->setRange(0, 0);
}

void OrderKeysCommand::ShowProgress(const store::OrderKeyProgress& progress) {
    if (!progress_ || progress.total <= 0) return;
    progress_->setValue(static_cast<int>(progress.messages * 100 / progress.total));
}

}  // namespace tolvaro::gui
