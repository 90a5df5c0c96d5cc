#include "gui/search/IndexCommands.h"

#include <QAction>
#include <QWidget>

#include "core/store/MessageStore.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkerProgress.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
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

IndexCommands::IndexCommands(WindowServices& window)
    : QObject(window.DialogParent()),
      window_(window),
      build_(IndexAction(this, "buildSubstringIndex", "Vytvořit rejstřík pro rychlé hledání",
                         "Rejstřík zrychlí hledání slov ve velké databázi")),
      drop_(IndexAction(this, "dropSubstringIndex", "Odstranit rejstřík pro rychlé hledání",
                        "Odstranění rejstříku pro rychlé hledání z databáze")) {
    connect(build_, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { Build(); }); });
    connect(drop_, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { Drop(); }); });
    connect(&window.Model(), &SessionModel::databaseChanged, this, &IndexCommands::UpdateEnabled);
    UpdateEnabled();
}

void IndexCommands::UpdateEnabled() {
    build_->setEnabled(window_.Model().IsOpen());
    drop_->setEnabled(window_.Model().IsOpen());
}

// The build writes through a connection of its own on a worker thread; the window's connection
// goes on reading meanwhile.
void IndexCommands::Build() {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    SessionModel::StoreWriter writing = model.WriteStore();
    const std::string path = writing.Store().Path();
    WorkerProgress progress(window_.DialogParent(),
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
        ShowError(window_.DialogParent(), texts::SubstringIndexFailedText(failure));
        return;
    }
    if (end.result == store::IndexBuildResult::Built)
        ShowInformation(window_.DialogParent(), texts::SubstringIndexBuiltText(end.bytes));
}

void IndexCommands::Drop() {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    SessionModel::StoreWriter writing = model.WriteStore();
    try {
        ShowInformation(window_.DialogParent(), store::DropSubstringIndex(writing.Store())
                                                    ? texts::SubstringIndexDroppedText()
                                                    : texts::NoSubstringIndexText());
    } catch (const store::EngineError& failure) {
        ShowError(window_.DialogParent(), texts::SubstringIndexFailedText(failure));
    }
}

}  // namespace tolvaro::gui
