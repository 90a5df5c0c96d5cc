#include "gui/search/FilterBox.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>
#include <string>
#include <utility>

#include "core/search/Expression.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/WorkRunner.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {

namespace {

// A run that was stopped (by the next keystroke, another database or found set): its result is
// dropped.
struct FilterSuperseded {};

}  // namespace

FilterBox::FilterBox(WindowServices& window, QWidget* parent)
    : QWidget(parent), window_(window), edit_(new QLineEdit), pause_(new QTimer(this)) {
    setObjectName("filterBox");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    auto* label = new QLabel(Cz("Filtr:"));
    label->setBuddy(edit_);
    edit_->setObjectName("filterEdit");
    edit_->setPlaceholderText(Cz("Filtrovat předmět, autora a text…"));
    edit_->setClearButtonEnabled(true);
    edit_->installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(edit_, 1);

    pause_->setSingleShot(true);
    pause_->setInterval(kPauseMs);
    connect(pause_, &QTimer::timeout, this, [this] { Apply(); });
    connect(edit_, &QLineEdit::textChanged, this, [this] { Typed(); });
    // Another database lists all its messages, and another found set (the search dialog's, a
    // selection, the overview's click) is what the list shows: the words typed no longer say
    // what is listed, and the result of a filter that runs (the window takes input meanwhile)
    // would replace what the user chose since. The filter's own found set comes after its work.
    connect(&window.Model(), &SessionModel::databaseChanged, this, [this] { Forget(); });
    connect(&window.Model(), &SessionModel::foundSetChanged, this, [this] {
        if (!running_ || stop_) Forget();
    });
}

void FilterBox::Forget() {
    if (stop_) stop_();
    const QSignalBlocker quiet(edit_);
    edit_->clear();
    pause_->stop();
}

// The keystroke's run is no longer wanted: it stops at its next report, and the pause starts
// again for the words now typed.
void FilterBox::Typed() {
    if (stop_) stop_();
    pause_->start();
}

void FilterBox::Clear() {
    edit_->clear();
    Apply();
}

bool FilterBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !edit_->text().isEmpty()) {
        Clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The runs follow one another on this frame, never inside each other: a pause that ends while a
// run is stopping asks for one more run after it.
void FilterBox::Apply() {
    pause_->stop();
    if (running_) {
        again_ = true;
        return;
    }
    do {
        again_ = false;
        ShowFailuresOf(window_.DialogParent(), [this] { RunOnce(); });
    } while (again_);
}

void FilterBox::RunOnce() {
    SessionModel& model = window_.Model();
    if (!model.IsOpen()) return;
    const std::string words = FromQt(edit_->text(), model.Texts());
    search::TokenList tokens = search::AllOfWords(words);
    if (tokens.empty()) {
        model.ShowFoundView(false);
        window_.ShowStatusText(ToQt(texts::DatabaseTotalText(model.Cursor().RecordCount())));
        return;
    }
    running_ = true;
    search::SearchOutcome outcome;
    try {
        outcome = model.RunSearch(
            RequestFor(words), std::move(tokens),
            [this](const search::SearchPlan& plan) { return RunOnWorker(plan); }, [] {});
    } catch (const FilterSuperseded&) {
        // The run was stopped (the next keystroke, whose own run follows, another database or
        // another found set): its result is dropped.
        running_ = false;
        return;
    } catch (...) {
        running_ = false;
        throw;
    }
    running_ = false;
    ShowOutcome(outcome);
}

// Unlike the search dialog's, a filter that finds nothing lists nothing: the list shows what the
// box asks for, and the status bar says so instead of a box.
void FilterBox::ShowOutcome(const search::SearchOutcome& outcome) {
    if (outcome.found == 0) {
        window_.Model().ShowFoundView(true);
        window_.ShowStatusText(ToQt(texts::NoResultText()));
        return;
    }
    window_.ShowStatusText(ToQt(texts::FoundStatusText(outcome.found)));
}

// The settings' diacritics option is the search dialog's, which the pane follows too.
search::SearchRequest FilterBox::RequestFor(const std::string& words) const {
    search::SearchRequest request;
    request.Expression = words;
    request.CaseSensitive = false;
    request.IgnoreDiacritics = window_.Settings().searchOptions.ignoreDiacritics;
    request.SubjectToo = true;
    request.AuthorToo = true;
    request.Method = search::SearchMethod::All;
    return request;
}

// As the search's run: on a worker over a read-only connection of its own; a file that cannot
// be opened once more is read on this thread, where no keystroke can stop it.
search::SearchResult FilterBox::RunOnWorker(const search::SearchPlan& plan) {
    store::MessageStore& store = window_.Model().Reader();
    std::optional<store::MessageStore> connection;
    try {
        connection.emplace(store.ReopenForReading());
    } catch (const store::EngineError&) {
        return search::RunSearch(plan, store, nullptr);
    }
    WorkRunner run(*this, window_.Observer());
    search::SearchResult result = run.Run([&run, &plan, &connection] {
        return search::RunSearch(plan, *connection, [&run](const search::SearchProgress& progress) {
            return run.Report(progress.processed, progress.total);
        });
    });
    if (run.StopRequested()) throw FilterSuperseded{};
    return result;
}

void FilterBox::Begin(std::function<void()> stop) {
    stop_ = std::move(stop);
}

void FilterBox::End() {
    stop_ = nullptr;
}

}  // namespace tolvaro::gui
