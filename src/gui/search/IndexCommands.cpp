/*
 * Builds and removes the substring index of the open database, each from its own action. A
 * triggered action runs Build or Drop inside ShowFailuresOf; both look for an open database, take
 * the model's StoreWriter and tell the user how the work ended. Build gives the long work to a
 * WorkRunner and gets a BuildEnd back, while Drop works directly on the writer's store. The
 * model's databaseChanged signal keeps the enabled state of the actions current.
 */
#include "gui/search/IndexCommands.h"

#include <QAction>
#include <QWidget>

#include "core/store/MessageStore.h"
#include "core/store/SubstringIndex.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/ProgressWindow.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

// The action belongs to the owner, which deletes it, and starts disabled until UpdateEnabled has
// asked the model.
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
    // The size in bytes has a meaning only when the result is Built; otherwise it stays 0.
    store::IndexBuildResult result = store::IndexBuildResult::Stopped;
    int64_t bytes = 0;
};

}  // namespace

// The QObject base is complete before the members are set, so "this" can already own the two
// actions in the initialiser list.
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
    // The signal tells only of later changes, so the state at construction is read here.
    UpdateEnabled();
}

void IndexCommands::UpdateEnabled() {
    build_->setEnabled(window_.Model().IsOpen());
    drop_->setEnabled(window_.Model().IsOpen());
}

// The build writes through a connection of its own on a worker thread; the window's connection
// goes on reading meanwhile. The model's writer is held for the whole build, so that its end
// tells the views that the file now holds an index.
void IndexCommands::Build() {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    SessionModel::StoreWriter writing = model.WriteStore();
    // The worker's function captures a copy of the path, so it needs nothing from the window's
    // store.
    const std::string path = writing.Store().Path();
    QWidget* parent = window_.DialogParent();
    ProgressWindow progress(parent, {.objectName = "indexProgress",
                                     .title = Cz("Rejstřík pro rychlé hledání"),
                                     .label = Cz("Vytvářím rejstřík pro rychlé hledání...")});
    WorkRunner run(progress, window_.Observer());
    BuildEnd end;
    try {
        end = run.Run([&run, path] {
            BuildEnd built;
            // The connection is local to this function, so it is opened, used and destroyed on the
            // worker thread, before the result is handled below.
            store::MessageStore store = store::MessageStore::Open(path);
            built.result =
                store::BuildSubstringIndex(store, [&](const store::IndexBuildProgress& at) {
                    // The answer of Report goes back to the builder at each step, which is how a
                    // press of Stop reaches the build.
                    return run.Report(at.messages, at.total);
                });
            // The size is read while the worker's connection is still there, and only when there
            // is a finished index to measure.
            if (built.result == store::IndexBuildResult::Built)
                built.bytes = store::SubstringIndexSize(store.Db());
            return built;
        });
    } catch (const store::EngineError& failure) {
        // Engine errors get the index's own text here; other exceptions go on to ShowFailuresOf in
        // the action's handler.
        ShowError(parent, texts::SubstringIndexFailedText(failure));
        return;
    }
    // A stopped build ends without a message.
    if (end.result == store::IndexBuildResult::Built)
        ShowInformation(parent, texts::SubstringIndexBuiltText(end.bytes));
}

void IndexCommands::Drop() {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    SessionModel::StoreWriter writing = model.WriteStore();
    try {
        // The index is dropped while the argument is worked out, so a failure reaches the catch
        // before any information is shown. A false result means that there was no index to remove,
        // which is told as information and not as an error.
        ShowInformation(window_.DialogParent(), store::DropSubstringIndex(writing.Store())
                                                    ? texts::SubstringIndexDroppedText()
                                                    : texts::NoSubstringIndexText());
    } catch (const store::EngineError& failure) {
        ShowError(window_.DialogParent(), texts::SubstringIndexFailedText(failure));
    }
}

}  // namespace tolvaro::gui
