#include "gui/stats/OverviewCommand.h"

#include <QAction>
#include <QCheckBox>
#include <optional>
#include <utility>

#include "core/search/FoundSet.h"
#include "core/store/MessageStore.h"
#include "gui/stats/OverviewWindow.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/ProgressWindow.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

OverviewCommand::OverviewCommand(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    setObjectName("overviewCommand");
    connect(window.Commands().overview, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { Open(); }); });
    connect(&window.Model(), &SessionModel::databaseChanged, this, [this] { DatabaseChanged(); });
    connect(&window.Model(), &SessionModel::foundSetChanged, this, [this] {
        if (overview_) overview_->SetFoundSetAvailable(window_.Model().HasFoundSet());
    });
}

void OverviewCommand::Open() {
    if (!window_.Model().IsOpen()) return;
    if (!overview_) {
        overview_ = new OverviewWindow(window_.DialogParent());
        overview_->settingsPath = window_.SettingsPath();
        overview_->messagesChosen = [this](const std::vector<int32_t>& ids) { ShowMessages(ids); };
        overview_->scopeChosen = [this](bool overFoundSet) {
            ShowFailuresOf(overview_, [this, overFoundSet] { Collect(overFoundSet); });
        };
    }
    const bool counted = Collect(overview_->isVisible() && overview_->FoundOnly()->isChecked() &&
                                 window_.Model().HasFoundSet());
    if (!counted && !overview_->isVisible()) return;
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
}

// The figures of the whole database, or of the found set when asked for and there is one; false
// when the keys or threads they are counted from were being computed and Stop was pressed (or
// the computation failed, which was told).
bool OverviewCommand::Collect(bool overFoundSet) {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return false;
    store::MessageStore& store = model.Reader();
    const store::SortOrder basis =
        store.HasMessageLinks() ? store::SortOrder::ByThreads : store::SortOrder::ByDate;
    if (!model.PrepareOrder(basis)) return false;
    overFoundSet = overFoundSet && model.HasFoundSet();
    const std::vector<int32_t> found =
        overFoundSet ? model.Search().found.Ids() : std::vector<int32_t>();
    overview_->Show(CollectOnWorker(overFoundSet ? &found : nullptr), overFoundSet, store.Texts());
    overview_->SetFoundSetAvailable(model.HasFoundSet());
    return true;
}

// The counting reads through a connection of its own on a worker thread; the window waits in
// the progress window's event loop. A stop shows the figures of the messages read so far.
stats::CollectedStats OverviewCommand::CollectOnWorker(const std::vector<int32_t>* ids) {
    store::MessageStore& store = window_.Model().Reader();
    std::optional<store::MessageStore> connection = store.ReaderForAnotherThread();
    stats::StatsOptions options;
    options.threads = OverviewWindow::kBusiestThreads;
    const auto count = [&options, ids](store::MessageStore& from) {
        return ids ? stats::CollectStats(from, *ids, options)
                   : stats::CollectStatsOfAll(from, options);
    };
    if (!connection) return count(store);

    // Application-modal as every progress window: the overview window too waits, so that no
    // second count starts from it meanwhile.
    ProgressWindow progress(window_.DialogParent(),
                            {.objectName = "overviewProgress",
                             .title = Cz("Přehled"),
                             .label = Cz("Počítám přehled databáze..."),
                             // Short counts finish before the window would be worth showing.
                             .showAfterMs = 500});
    WorkRunner run(progress, window_.Observer());
    options.every = 0;  // a report every hundredth
    options.progress = [&run](int64_t done, int64_t total) { return run.Report(done, total); };
    return run.Run([&] { return count(*connection); });
}

// The messages become the found set and the grid shows them, as after a search.
void OverviewCommand::ShowMessages(const std::vector<int32_t>& ids) {
    SessionModel& model = window_.Model();
    if (!model.IsOpen() || ids.empty()) return;
    search::FoundSet found(ids);
    found.Sort();
    model.ShowFoundSet(std::move(found));
    window_.ShowStatusText(ToQt(texts::FoundStatusText(static_cast<int32_t>(ids.size()))));
}

// The figures belong to the database they were counted in.
void OverviewCommand::DatabaseChanged() {
    if (overview_) overview_->close();
}

}  // namespace tolvaro::gui
