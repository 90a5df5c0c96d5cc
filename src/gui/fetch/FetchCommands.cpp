/*
 * Connects two of the window's menu actions to a fetch of mailing-list archives. One action asks a
 * dialog for an address and a range of months, the other starts from an empty request, and both
 * end in the same run. That run fills in the database path, lets a worker do the fetching while a
 * progress window shows how far it is, then reloads the messages, writes the journal entry and
 * reports the outcome. Both actions are enabled only while a database is open.
 */
#include "gui/fetch/FetchCommands.h"

#include <QAction>
#include <chrono>

#include "core/fetch/FetchSettings.h"
#include "core/import/ImportReport.h"
#include "core/settings/SideFile.h"
#include "gui/fetch/FetchDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/ProgressWindow.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/FetchTexts.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

namespace {

// The window's text is changed at most this often: bytes arrive in many small pieces.
constexpr std::chrono::milliseconds kTextEvery{50};

}  // namespace

FetchCommands::FetchCommands(WindowServices& window)
    : QObject(window.DialogParent()), window_(window) {
    setObjectName("fetchCommands");
    const CommandSet& c = window_.Commands();
    connect(c.addFromWeb, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { AddFromWeb(); }); });
    connect(c.updateLists, &QAction::triggered, this,
            [this] { ShowFailuresOf(window_.DialogParent(), [this] { UpdateLists(); }); });
    connect(&window_.Model(), &SessionModel::databaseChanged, this, &FetchCommands::UpdateEnabled);
    // The signal tells only of later changes, so the state at start-up is set here.
    UpdateEnabled();
}

void FetchCommands::UpdateEnabled() {
    const bool open = window_.Model().IsOpen();
    window_.Commands().addFromWeb->setEnabled(open);
    window_.Commands().updateLists->setEnabled(open);
}

void FetchCommands::AddFromWeb() {
    FetchDialog dialog(window_.DialogParent());
    // Accepted means the dialog's own checks have passed, so a month missing below was left blank,
    // not mistyped.
    if (dialog.exec() != QDialog::Accepted) return;
    fetch::FetchRequest request;
    request.address = dialog.Address();
    request.since = dialog.Since();
    request.until = dialog.Until();
    Run(request);
}

void FetchCommands::UpdateLists() {
    // A request without an address or months stands for every list the database remembers.
    Run({});
}

// The fetch writes through a connection of its own on a worker thread, while the window's goes
// on reading; the model's writer is held for the whole fetch, so that its end tells the views
// of the new messages. The journal's entry is written afterwards, as after an import.
void FetchCommands::Run(const fetch::FetchRequest& asked) {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    fetch::FetchRequest request = asked;
    // Neither command sets the path; it is filled in here for both.
    request.databasePath = model.Session().DatabasePath();
    const fetch::FetchSettings settings = fetch::LoadFetchSettings(window_.SettingsPath());
    const settings::ImportRules rules = window_.Settings().importRules;
    QWidget* parent = window_.DialogParent();

    // Built before the fetch and used after it, so it has to stay ahead of the run.
    const import::ImportAccount account(model.Reader());
    ProgressWindow progress(parent, {.objectName = "fetchProgress",
                                     .title = Cz("Stahování z webu"),
                                     .label = Cz("Načítám seznam měsíců…")});
    WorkRunner run(progress, window_.Observer());
    auto lastText = std::chrono::steady_clock::time_point{};
    fetch::FetchCallbacks callbacks;
    callbacks.stopAsked = [&run] { return run.StopRequested(); };
    callbacks.progress = [&](const fetch::FetchProgress& at) {
        const auto now = std::chrono::steady_clock::now();
        // Updates at 0, 20 and 60 ms change the text at 0 and 60: lastText moves only when a text
        // is shown. An update with no messages read yet is shown whatever the time.
        if (now - lastText >= kTextEvery || at.messagesRead == 0) {
            lastText = now;
            const QString text = ToQt(texts::FetchProgressText(at));
            // The label belongs to the window's thread, so the change is posted; the text is
            // captured by value because `at` is only borrowed for this call.
            run.Post([&progress, text] { progress.SetLabel(text); });
        }
        run.Report(at.month, at.months);
    };
    // Only gathered while the worker runs; the boxes are shown once it has ended.
    std::vector<Failure> warnings;
    callbacks.warning = [&](const Failure& failure) { warnings.push_back(failure); };
    fetch::FetchResult result;
    {
        // The block ends the writer's life before the reload and the journal entry below.
        SessionModel::StoreWriter writing = model.WriteStore();
        result = run.Run([&] {
            // Opened inside the task, so the connection is made and closed within the worker's
            // run.
            auto store = store::MessageStore::Open(request.databasePath);
            return fetch::RunFetch(request, settings, rules, store, callbacks);
        });
    }
    window_.ReloadMessages();
    // The count decides, not the exit: a stopped or failed fetch that imported a month still gets
    // its entry.
    if (result.monthsImported > 0) {
        if (const auto failure = account.WriteReport(
                model.Reader(), fetch::AsImportResult(result), {}, settings::JournalTimestampNow(),
                [&model](std::string_view label, std::string_view text) {
                    model.AppendJournalLine(label, text);
                }))
            ShowError(parent, texts::ImportReportFailedText(*failure));
    }
    for (const Failure& warning : warnings) ShowWarning(parent, texts::FailureText(warning));
    switch (result.exit) {
        case fetch::FetchExit::Regular:
            window_.ShowStatusText(ToQt(texts::FetchSummary(result)));
            break;
        case fetch::FetchExit::Stopped:
            window_.ShowStatusText(ToQt(texts::FetchStoppedText()));
            break;
        // This exit must come with a failure set. The summary goes to the status bar before the
        // error box opens.
        case fetch::FetchExit::Failed:
            window_.ShowStatusText(ToQt(texts::FetchSummary(result)));
            ShowError(parent, texts::FailureText(*result.failure));
            break;
    }
}

}  // namespace tolvaro::gui
