#include "gui/search/IndexCommands.h"

#include <QAction>
#include <QWidget>

#include "core/session/DatabaseSession.h"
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
}

void IndexCommands::UpdateEnabled() {
    const bool open = window_.Model().Session().IsOpen();
    build_->setEnabled(open);
    drop_->setEnabled(open);
}

// The build writes through a connection of its own on a worker thread; the window's connection
// goes on reading meanwhile.
void IndexCommands::Build() {
    session::DatabaseSession& session = window_.Model().Session();
    if (!session.IsOpen()) return;
    const std::string path = session.Store().Path();
    QWidget* parent = window_.DialogParent();
    ProgressWindow progress(parent, {.objectName = "indexProgress",
                                     .title = Cz("Rejstřík pro rychlé hledání"),
                                     .label = Cz("Vytvářím rejstřík pro rychlé hledání...")});
    WorkRunner run(progress, window_.Observer());
    BuildEnd end;
    try {
        end = run.Run([&run, path] {
            BuildEnd built;
            store::MessageStore store = store::MessageStore::Open(path);
            built.result =
                store::BuildSubstringIndex(store, [&](const store::IndexBuildProgress& at) {
                    return run.Report(at.messages, at.total);
                });
            if (built.result == store::IndexBuildResult::Built)
                built.bytes = store::SubstringIndexSize(store.Db());
            return built;
        });
    } catch (const store::EngineError& failure) {
        ShowError(parent, texts::SubstringIndexFailedText(failure));
        return;
    }
    if (end.result == store::IndexBuildResult::Built)
        ShowInformation(parent, texts::SubstringIndexBuiltText(end.bytes));
}

void IndexCommands::Drop() {
    session::DatabaseSession& session = window_.Model().Session();
    if (!session.IsOpen()) return;
    try {
        ShowInformation(window_.DialogParent(), store::DropSubstringIndex(session.Store())
                                                    ? texts::SubstringIndexDroppedText()
                                                    : texts::NoSubstringIndexText());
    } catch (const store::EngineError& failure) {
        ShowError(window_.DialogParent(), texts::SubstringIndexFailedText(failure));
    }
}

}  // namespace tolvaro::gui
