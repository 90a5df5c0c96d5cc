#include "gui/search/IndexCommands.h"

#include <QAction>
#include <QWidget>

#include "core/store/MessageStore.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkerProgress.h"
#include "texts/MessageCatalogue.h"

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
    store::IndexBuildResult result = store::IndexBuildResult::Stopped;
    int64_t bytes = 0;
};

}  // namespace

IndexCommands::IndexCommands(QWidget& window, session::DatabaseSession& session)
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
// goes on reading meanwhile.
void IndexCommands::Build() {
    if (!session_.IsOpen()) return;
    const std::string path = session_.Store().Path();
    WorkerProgress progress(&window_,
                            {.objectName = "indexProgress",
                             .title = Cz("Rejstřík pro rychlé hledání"),
                             .label = Cz("Vytvářím rejstřík pro rychlé hledání...")},
                            stop_);
    BuildEnd end;
    try {
        end = progress.Run([&progress, path] {
            BuildEnd built;
            store::MessageStore store = store::MessageStore::Open(path);
            built.result =
                store::BuildSubstringIndex(store, [&](const store::IndexBuildProgress& at) {
                    if (indexBuildGate) indexBuildGate(at);
                    return progress.Report(at.messages, at.total);
                });
            if (built.result == store::IndexBuildResult::Built)
                built.bytes = store::SubstringIndexSize(store.Db());
            return built;
        });
    } catch (const store::EngineError& failure) {
        ShowError(&window_, texts::SubstringIndexFailedText(failure));
        return;
    }
    if (end.result == store::IndexBuildResult::Built)
        ShowInformation(&window_, texts::SubstringIndexBuiltText(end.bytes));
}

void IndexCommands::Drop() {
    if (!session_.IsOpen()) return;
    try {
        ShowInformation(&window_, store::DropSubstringIndex(session_.Store())
                                      ? texts::SubstringIndexDroppedText()
                                      : texts::NoSubstringIndexText());
    } catch (const store::EngineError& failure) {
        ShowError(&window_, texts::SubstringIndexFailedText(failure));
    }
}

}  // namespace tolvaro::gui
