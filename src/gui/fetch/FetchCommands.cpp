#include "gui/fetch/FetchCommands.h"

#include <QAction>
#include <chrono>

#include "core/fetch/FetchSettings.h"
#include "core/import/ImportReport.h"
#include "core/settings/SideFile.h"
#include "gui/fetch/FetchDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkerProgress.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/FetchTexts.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

std::function<void(const fetch::FetchProgress&)> fetchProgressGate;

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
    UpdateEnabled();
}

void FetchCommands::UpdateEnabled() {
    const bool open = window_.Model().IsOpen();
    window_.Commands().addFromWeb->setEnabled(open);
    window_.Commands().updateLists->setEnabled(open);
}

void FetchCommands::AddFromWeb() {
    FetchDialog dialog(window_.DialogParent());
    if (dialog.exec() != QDialog::Accepted) return;
    fetch::FetchRequest request;
    request.address = dialog.Address();
    request.since = dialog.Since();
    request.until = dialog.Until();
    Run(request);
}

void FetchCommands::UpdateLists() {
    Run({});
}

void FetchCommands::Run(const fetch::FetchRequest& asked) {
    if (!window_.Model().IsOpen()) return;
    fetch::FetchRequest request = asked;
    request.databasePath = window_.Model().Session().DatabasePath();
    const fetch::FetchSettings settings = fetch::LoadFetchSettings(window_.SettingsPath());
    const settings::ImportRules rules = window_.Settings().importRules;

    session::DatabaseSession& session = window_.Model().Session();
    const import::ImportAccount account(session.Store());
    WorkerProgress progress(window_.DialogParent(),
                            {"fetchProgress", Cz("Stahování z webu"), Cz("Načítám seznam měsíců…")},
                            stop_);
    auto lastText = std::chrono::steady_clock::time_point{};
    fetch::FetchCallbacks callbacks;
    callbacks.stopAsked = [&progress] { return progress.StopRequested(); };
    callbacks.progress = [&](const fetch::FetchProgress& at) {
        if (fetchProgressGate) fetchProgressGate(at);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastText < kTextEvery && at.messagesRead > 0) return;
        lastText = now;
        const QString text = ToQt(texts::FetchProgressText(at));
        progress.Post([text](QProgressDialog& window) { window.setLabelText(text); });
        progress.Report(at.month, at.months);
    };
    std::vector<Failure> warnings;
    callbacks.warning = [&](const Failure& failure) { warnings.push_back(failure); };
    const fetch::FetchResult result = progress.Run([&] {
        auto store = store::MessageStore::Open(request.databasePath);
        return fetch::RunFetch(request, settings, rules, store, callbacks);
    });
    window_.ReloadMessages();
    // The journal tells of the months stored, as of an import.
    if (result.monthsImported > 0) {
        if (const auto failure = account.WriteReport(
                session.Store(), fetch::AsImportResult(result), {}, settings::JournalTimestampNow(),
                [&session](std::string_view label, std::string_view text) {
                    session.AppendJournalLine(label, text);
                }))
            ShowError(window_.DialogParent(), texts::ImportReportFailedText(*failure));
    }
    for (const Failure& warning : warnings)
        ShowWarning(window_.DialogParent(), texts::FailureText(warning));
    switch (result.exit) {
        case fetch::FetchExit::Regular:
            window_.ShowStatusText(ToQt(texts::FetchSummary(result)));
            break;
        case fetch::FetchExit::Stopped:
            window_.ShowStatusText(ToQt(texts::FetchStoppedText()));
            break;
        case fetch::FetchExit::Failed:
            window_.ShowStatusText(ToQt(texts::FetchSummary(result)));
            ShowError(window_.DialogParent(), texts::FailureText(*result.failure));
            break;
    }
}

}  // namespace tolvaro::gui
