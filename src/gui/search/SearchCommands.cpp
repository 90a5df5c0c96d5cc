#include "gui/search/SearchCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <utility>

#include "gui/search/FindDialog.h"
#include "gui/search/FindInTextDialog.h"
#include "gui/search/WaitDialog.h"
#include "gui/util/ExceptionDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

SearchCommands::SearchCommands(WindowServices& window)
    : QObject(window.DialogParent()),
      window_(window),
      findDialog_(new FindDialog(window.DialogParent())),
      findInTextDialog_(new FindInTextDialog(window.DialogParent())) {
    setObjectName("searchCommands");
    const CommandSet& c = window.Commands();
    auto on = [this](QAction* action, void (SearchCommands::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            ShowFailuresOf(window_.DialogParent(), [this, handler] { (this->*handler)(); });
        });
    };
    on(c.find, &SearchCommands::SearchTable);
    on(c.findInText, &SearchCommands::EditFindWords);
    on(c.findNextInText, &SearchCommands::FindNextWord);
    on(c.saveSelection, &SearchCommands::SaveSelection);
    on(c.loadSelection, &SearchCommands::LoadSelection);
}

SearchCommands::~SearchCommands() = default;

void SearchCommands::SearchTable() {
    const session::DatabaseSession& session = window_.Model().Session();
    if (!session.IsOpen()) return;
    findDialog_->SetTexts(session.Texts());
    findDialog_->SetHistory(session.Side().findHistory);
    findDialog_->SetFoundSetAvailable(!window_.Model().Search().found.Empty());
    // The box and the settings dialog show one setting; the message pane follows it too.
    settings::SearchOptions& options = window_.Settings().searchOptions;
    findDialog_->IgnoreDiacritics()->setChecked(options.ignoreDiacritics);
    if (findDialog_->exec() != QDialog::Accepted) return;

    const search::SearchRequest request = findDialog_->Request();
    options.ignoreDiacritics = request.IgnoreDiacritics;
    RememberExpression(request.Expression);
    ShowOutcome(RunSearch(request));
}

// The history belongs to the database: its side file keeps it, in code page 1250 whatever the
// database's encoding.
void SearchCommands::RememberExpression(const std::string& typed) {
    SessionModel& model = window_.Model();
    const std::vector<std::string>& history = model.Session().Side().findHistory;
    const size_t before = history.size();
    model.RememberExpression(text::Converted(typed, model.Texts(), TextEncoding::Cp1250));
    if (history.size() != before) findDialog_->SetHistory(history);
}

// The progress window appears once the expression has been accepted and the run is about to
// move through the table; a badly written expression never shows it.
void SearchCommands::ShowProgressWindow() {
    if (progressShown_) return;
    progressShown_ = true;
    if (!waitDialog_) waitDialog_ = std::make_unique<WaitDialog>();
    waitDialog_->ShowFor(findDialog_->FindWord()->currentText(), window_.DialogParent());
}

void SearchCommands::EndProgressWindow() {
    if (!std::exchange(progressShown_, false)) return;
    waitDialog_->Finish();
    window_.DialogParent()->activateWindow();
}

// The progress window shows once the run switches the view, that is once the expression has
// been accepted.
search::SearchOutcome SearchCommands::RunSearch(const search::SearchRequest& request) {
    try {
        const search::SearchOutcome outcome = window_.Model().RunSearch(
            request, [this](const search::SearchPlan& plan) { return RunOnWorker(plan); },
            [this] { ShowProgressWindow(); });
        EndProgressWindow();
        return outcome;
    } catch (...) {
        // Whatever ends the run, the progress window goes before the user hears about it.
        EndProgressWindow();
        throw;
    }
}

// The run judges on a worker thread over the session's read-only search connection, kept from
// one search to the next with the pages it read, behind the progress window, which shows its
// reports as they come and passes Stop on.
search::SearchResult SearchCommands::RunOnWorker(const search::SearchPlan& plan) {
    store::MessageStore& store = window_.Model().Reader();
    store::MessageStore* connection = nullptr;
    try {
        connection = &window_.Model().SearchReader();
    } catch (const store::EngineError&) {
        // The file cannot be opened once more (moved away while open): the store's own
        // connection reads it, on this thread, and the progress window shows the figures
        // without taking Stop.
        return search::RunSearch(plan, store, [this](const search::SearchProgress& progress) {
            ShowProgressWindow();
            waitDialog_->ShowProgress(progress);
            return false;
        });
    }
    if (!waitDialog_) waitDialog_ = std::make_unique<WaitDialog>();
    WorkRunner run(*waitDialog_, window_.Observer());
    return run.Run([this, &run, &plan, &connection] {
        return search::RunSearch(
            plan, *connection, [this, &run](const search::SearchProgress& progress) {
                return run.Report(progress.processed, progress.total, [this, progress] {
                    ShowProgressWindow();
                    waitDialog_->ShowProgress(progress);
                });
            });
    });
}

void SearchCommands::ShowOutcome(const search::SearchOutcome& outcome) {
    switch (outcome.status) {
        case search::SearchStatus::WordTooLong:
        case search::SearchStatus::WordsDoNotFit:
            ShowError(window_.DialogParent(), texts::SearchProblemText(outcome.status));
            return;
        case search::SearchStatus::BadExpression:
            ShowPlainMessage(window_.DialogParent(), texts::SearchProblemText(outcome.status));
            break;
        case search::SearchStatus::Ran:
            break;
    }
    if (outcome.found == 0) {
        ShowInformation(window_.DialogParent(), texts::NoResultText());
        return;
    }
    window_.ShowStatusText(ToQt(texts::FoundStatusText(outcome.found)));
}

}  // namespace tolvaro::gui
