#include "gui/search/SearchCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>

#include "gui/search/FindDialog.h"
#include "gui/search/FindInTextDialog.h"
#include "gui/search/WaitDialog.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/viewer/MainWindow.h"

namespace tolvaro::gui {

SearchCommands::SearchCommands(MainWindow& window)
    : QObject(&window),
      window_(window),
      fFind_(new FindDialog(&window)),
      fFindInText_(new FindInTextDialog(&window)) {
    setObjectName("searchCommands");
    const CommandSet& c = window.Commands();
    auto on = [this](QAction* action, void (SearchCommands::*handler)()) {
        connect(action, &QAction::triggered, this, [this, handler] {
            (this->*handler)();
            window_.UpdateCommands();
        });
    };
    on(c.acFind, &SearchCommands::acFindExecute);
    on(c.acFindInText, &SearchCommands::acFindInTextExecute);
    on(c.acFindNextInText, &SearchCommands::acFindNextInTextExecute);
    on(c.acSaveFilter, &SearchCommands::acSaveFilterExecute);
    on(c.acLoadFilter, &SearchCommands::acLoadFilterExecute);
}

SearchCommands::~SearchCommands() = default;

void SearchCommands::acFindExecute() {
    viewer::DatabaseSession& session = window_.Session();
    if (!session.IsOpen()) return;
    fFind_->SetHistory(session.Side().findHistory);
    fFind_->SetFoundSetAvailable(!window_.Search().found.Empty());
    // The box and the settings dialog show one setting; the message pane follows it too.
    settings::AppSettings& settings = window_.Settings();
    fFind_->IgnoreDiacritics()->setChecked(settings.ignoreDiacritics);
    if (fFind_->exec() != QDialog::Accepted) return;

    const search::SearchRequest request = fFind_->Request();
    settings.ignoreDiacritics = request.IgnoreDiacritics;
    RememberExpression(request.Expression);
    window_.DetachView();
    ShowOutcome(RunSearch(request));
}

// The history belongs to the database: its side file keeps it.
void SearchCommands::RememberExpression(const std::string& expression) {
    std::vector<std::string>& history = window_.Session().Side().findHistory;
    if (expression.empty() || (!history.empty() && history.front() == expression)) return;
    history.insert(history.begin(), expression);
    fFind_->SetHistory(history);
}

search::SearchOutcome SearchCommands::RunSearch(const search::SearchRequest& request) {
    // The progress window appears once the expression has been accepted and the run is about
    // to move through the table; a badly written expression never shows it.
    bool running = false;
    auto showProgressWindow = [this, &running] {
        if (running) return;
        running = true;
        if (!fWait_) fWait_ = std::make_unique<WaitDialog>();
        fWait_->ShowFor(fFind_->FindWord()->currentText(), &window_);
        window_.hide();
    };
    auto endRun = [this, &running] {
        if (!running) return;
        fWait_->Finish();
        window_.show();
        window_.activateWindow();
    };

    search::SearchHooks hooks;
    hooks.progress = [this, &showProgressWindow](const search::SearchProgress& progress) {
        showProgressWindow();
        fWait_->ShowProgress(progress);
        return fWait_->StopRequested();
    };
    hooks.showFoundView = [this, &showProgressWindow](bool on) {
        showProgressWindow();
        window_.ShowFoundView(on);
    };

    viewer::DatabaseSession& session = window_.Session();
    try {
        const search::SearchOutcome outcome = search::SearchMessages(
            window_.Search(), request, session.Store(), session.Cursor(), hooks);
        endRun();
        return outcome;
    } catch (...) {
        // Whatever ends the run, the user gets the main window back before hearing about it.
        endRun();
        window_.AttachView();
        throw;
    }
}

void SearchCommands::ShowOutcome(const search::SearchOutcome& outcome) {
    switch (outcome.status) {
        case search::SearchStatus::WordsDoNotFit:
            ShowError(&window_, outcome.message);
            window_.AttachView();
            return;
        case search::SearchStatus::BadExpression:
            ShowPlainMessage(&window_, outcome.message);
            break;
        case search::SearchStatus::Ran:
            break;
    }
    if (outcome.found == 0) {
        ShowInformation(&window_, search::NoResultText());
        window_.AttachView();
        return;
    }
    window_.ShowStatusText(ToQt(search::FoundStatusText(outcome.found)));
    window_.SetRowCount(outcome.found);
    window_.AttachView();
    window_.ShowFoundView(true);
}

}  // namespace tolvaro::gui
