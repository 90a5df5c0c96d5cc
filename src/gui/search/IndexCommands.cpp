#include "gui/search/IndexCommands.h"

#include <QAction>
#include <QEventLoop>
#include <QMetaObject>
#include <QProgressDialog>
#include <QWidget>
#include <exception>
#include <optional>
#include <thread>

#include "core/store/MessageStore.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "messages/MessageCatalogue.h"

namespace tolvaro::gui {

std::function<void(const store::IndexBuildProgress&)> indexBuildGate;

namespace {

QAction* IndexAction(QObject* owner, const char* name, const char* caption, const char* hint) {
    auto* action = new QAction(Cz(caption), owner);
    action->setObjectName(name);
    action->setStatusTip(Cz(hint));
    action->setToolTip(Cz(hint));
    action->setEnabled(false);
    return action;
}

// How a build on the worker ended.
struct BuildEnd {
    std::optional<store::IndexBuildResult> result;
    int64_t bytes = 0;
    std::exception_ptr failure;
};

}  // namespace

IndexCommands::IndexCommands(QWidget& window, viewer::DatabaseSession& session)
    : QObject(&window),
      window_(window),
      session_(session),
      build_(IndexAction(this, "buildSubstringIndex", "Vytvořit rejstřík pro rychlé hledání",
                         "Rejstřík zrychlí hledání slov ve velké databázi")),
      drop_(IndexAction(this, "dropSubstringIndex", "Odstranit rejstřík pro rychlé hledání",
                        "Odstranění rejstříku pro rychlé hledání z databáze")) {
    connect(build_, &QAction::triggered, this,
            [this] { ShowFailuresOf(&window_, [this] { Build(); }); });
    connect(drop_, &QAction::triggered, this,
            [this] { ShowFailuresOf(&window_, [this] { Drop(); }); });
}

void IndexCommands::UpdateEnabled() {
    build_->setEnabled(session_.IsOpen());
    drop_->setEnabled(session_.IsOpen());
}

// The build writes through a connection of its own on a worker thread; the window's connection
// goes on reading meanwhile. The window waits in the progress window's own event loop.
void IndexCommands::Build() {
    if (!session_.IsOpen()) return;
    const std::string path = session_.Store().Path();
    stop_ = false;

    QProgressDialog progress(Cz("Vytvářím rejstřík pro rychlé hledání..."), Cz("&Stop"), 0, 100,
                             &window_);
    progress.setObjectName("indexProgress");
    progress.setWindowTitle(Cz("Rejstřík pro rychlé hledání"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress_ = &progress;
    connect(&progress, &QProgressDialog::canceled, this, [this] { RequestStop(); });

    BuildEnd end;
    QEventLoop wait;
    std::thread worker([&, path] {
        try {
            store::MessageStore store = store::MessageStore::Open(path);
            end.result =
                store::BuildSubstringIndex(store, [&](const store::IndexBuildProgress& at) {
                    if (indexBuildGate) indexBuildGate(at);
                    QMetaObject::invokeMethod(
                        this, [this, at] { ShowProgress(at); }, Qt::QueuedConnection);
                    return stop_.load();
                });
            if (*end.result == store::IndexBuildResult::Built)
                end.bytes = store::SubstringIndexSize(store.Db());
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
            ShowError(&window_, messages::SubstringIndexFailedText(failure.what()));
        }
        return;
    }
    if (end.result == store::IndexBuildResult::Built)
        ShowInformation(&window_, messages::SubstringIndexBuiltText(end.bytes));
}

void IndexCommands::Drop() {
    if (!session_.IsOpen()) return;
    try {
        ShowInformation(&window_, store::DropSubstringIndex(session_.Store())
                                      ? messages::SubstringIndexDroppedText()
                                      : messages::NoSubstringIndexText());
    } catch (const store::EngineError& failure) {
        ShowError(&window_, messages::SubstringIndexFailedText(failure.what()));
    }
}

void IndexCommands::ShowProgress(const store::IndexBuildProgress& progress) {
    if (!progress_ || progress.total <= 0) return;
    progress_->setValue(static_cast<int>(progress.messages * 100 / progress.total));
}

}  // namespace tolvaro::gui
