// The window's open session as one object: the core's DatabaseSession (database, cursor and
// its order), the search's state (found set, find words) and whether the found view is shown.
// It is the only way to change them: each operation changes the session and then tells the
// views by its signals, so that the grid, the info panel, the pane, the status bar and the
// commands' enabled states follow without any caller refreshing them. Everyone else reads the
// session through const views.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/search/SearchRun.h"
#include "core/session/DatabaseSession.h"
#include "core/session/OpenMark.h"

namespace tolvaro::gui {

class SessionModel : public QObject {
    Q_OBJECT

  public:
    // Computes the keys an order reads where the database lacks them; false when that was
    // stopped or failed (and told). Without one every order is taken as ready.
    using OrderPreparation = std::function<bool(store::SortOrder order)>;

    explicit SessionModel(session::FailureReporter report, QObject* parent = nullptr);

    // ----- Read-only views

    const session::DatabaseSession& Session() const { return session_; }
    const store::MessageCursor& Cursor() const { return session_.Cursor(); }
    // The search's state; its find words are in the encoding of SearchTexts().
    const search::SearchState& Search() const { return search_; }
    // The encoding of the find words: the open database's, or the last one's while none is open.
    TextEncoding SearchTexts() const { return searchTexts_; }
    bool IsOpen() const { return session_.IsOpen(); }
    // The encoding of the open database's texts, in which the widgets' texts meet the core.
    TextEncoding Texts() const { return session_.Texts(); }
    bool HasFoundSet() const { return session_.IsOpen() && !search_.found.Empty(); }
    bool FoundViewShown() const { return foundViewShown_; }
    // The figure of the status bar: the found set's size in the found view, otherwise the
    // messages listed; 0 without a database.
    int32_t RowCount() const;
    // The order the messages are listed in; while no database is open, the one the next
    // opening lists in.
    store::SortOrder Order() const { return order_; }
    // The direction of the order, kept the same way.
    store::SortDirection Direction() const { return direction_; }
    // Whether the cursor stands on a message.
    bool HasCurrent() const;

    // ----- Reading the open database on the window's thread

    // The open database's own connection. The core reads through a connection it may use, so
    // this is no const view; what changes the file goes through StoreWriter.
    store::MessageStore& Reader();
    // The connection the window's searches read through on a worker thread, kept while the
    // database stays open (DatabaseSession::SearchReader). Throws EngineError when the file
    // cannot be opened again.
    store::MessageStore& SearchReader();
    // The row at a position of the list, and the current message with its text; throw
    // EngineError when it cannot be read.
    store::MessageRecord RowAt(int32_t position);
    const store::MessageRecord& Current();
    // Whether another connection has committed since the list was last read.
    bool ChangedElsewhere();

    // ----- Databases

    void SetOrderPreparation(OrderPreparation prepare) { prepare_ = std::move(prepare); }
    // Opens the database and lists all its messages in the order (in ID order when the order's
    // keys were not computed). Throws UserError (DatabaseSession::Open) and keeps the open
    // database then. databaseChanged follows either way, viewChanged a successful opening.
    void Open(const std::string& path, store::SortOrder order);
    // Creates and opens a new database; returns the path created. Throws UserError and leaves
    // no database open when the file cannot be made.
    std::string Create(const std::string& path, store::SortOrder order);
    void Close();
    // Whether another window of the program had the open database open when it was opened.
    bool OpenElsewhere() const { return openMark_.OpenElsewhere(); }
    // The keys of the order, computed where missing; false when that was stopped or failed.
    bool PrepareOrder(store::SortOrder order);
    // Lists the messages in the order; false (nothing changed) when its keys were not
    // computed. Without a database only the order is kept for the next opening.
    bool SetOrder(store::SortOrder order);
    // The same in the direction given; SetOrder alone keeps the direction.
    bool SetOrder(store::SortOrder order, store::SortDirection direction);
    // Lists the messages again, as the file now holds them (after an import, or when another
    // program stored some): on the first message, or kept on the current one.
    enum class Place { First, KeepCurrent };
    void ListMessages(Place place = Place::First);
    // Writes the side file of the open database; a failure goes to the reporter.
    void SaveSideFile() { session_.SaveSideFile(); }

    // ----- The found set and the found view

    // Shows only the found set (on) or every message; the cursor is switched to that view.
    void ShowFoundView(bool on);
    // Replaces the found set and shows it.
    void ShowFoundSet(search::FoundSet found);
    // Replaces the found set by a selection file's IDs and shows it; false when the file
    // could not be read (the IDs read up to then are shown).
    bool LoadSelection(const std::string& path);
    // A search over the cursor's view: prepared here, judged by `judge` (the plan's IDs, on
    // whatever thread it likes), finished here. `viewChanging` is called before the run switches
    // the view. The found set is told as replaced also when the run failed; what the run found
    // is shown in the found view. Folded threads are opened first, so that it walks them too.
    search::SearchOutcome RunSearch(
        const search::SearchRequest& request,
        const std::function<search::SearchResult(const search::SearchPlan&)>& judge,
        const std::function<void()>& viewChanging);
    // The same over the tokens given (a plain AND of words) instead of the request's expression.
    search::SearchOutcome RunSearch(
        const search::SearchRequest& request, search::TokenList tokens,
        const std::function<search::SearchResult(const search::SearchPlan&)>& judge,
        const std::function<void()>& viewChanging);
    // The find-in-text words, in the encoding of SearchTexts(); the pane shows them marked.
    void SetFindWords(std::vector<std::string> words);

    // ----- Moving through the list (currentChanged follows a move)

    void MoveTo(int32_t position);
    // To the message of the ID when it is listed; false otherwise.
    bool MoveToId(int32_t id);
    // To the first listed message at or after the ID, or after the subject (in the database's
    // encoding), as MessageCursor::FindNearest goes; false when it went to the last one instead.
    // A folded thread that holds the message moved to by ID is opened first (viewChanged).
    bool MoveToNearest(int32_t id);
    bool MoveToNearestSubject(std::string_view subject);
    void First();
    void Last();
    void Next();
    void Previous();
    // To the next or previous message of the current one's thread; false when there is none.
    // Throws EngineError when the messages cannot be read.
    bool StepInThread(bool forward);
    // Folding threads in thread order (MessageCursor::CollapseThread): the current thread, or
    // all of them. viewChanged follows when the rows listed changed, after currentChanged when
    // the current message was folded away onto its thread's first row.
    void CollapseThread();
    void ExpandThread();
    void SetAllThreadsCollapsed(bool collapsed);

    // ----- The side file of the open database

    // Puts an expression (code page 1250) at the top of the find history, unless it is there.
    void RememberExpression(const std::string& cp1250Expression);
    void ClearFindHistory();
    void SetBookmarks(std::vector<std::string> bookmarks);
    void AppendJournalLine(std::string_view label, std::string_view text);

    // ----- Writing the open database

    // The open database's connection lent for writing; when the writer goes, storeChanged tells
    // whoever shows what the file holds beside its messages (its substring index).
    class StoreWriter {
      public:
        explicit StoreWriter(SessionModel& model) : model_(model) {}
        ~StoreWriter() { emit model_.storeChanged(); }
        StoreWriter(const StoreWriter&) = delete;
        StoreWriter& operator=(const StoreWriter&) = delete;
        store::MessageStore& Store() { return model_.Reader(); }

      private:
        SessionModel& model_;
    };
    StoreWriter WriteStore() { return StoreWriter(*this); }

    // The message in the pane is to be shown again (new fonts, new settings).
    void RequestMessageShown() { emit messageShowRequested(); }

  signals:
    // A database was opened, created or closed, or an opening failed.
    void databaseChanged();
    // The cursor's view changed: all messages or the found set, another order, listed again.
    void viewChanged();
    // The cursor moved to another row.
    void currentChanged();
    // The found set was replaced (a search, a loaded selection, the overview's click).
    void foundSetChanged();
    // The open database's file was written through a StoreWriter.
    void storeChanged();
    // The current message is to be rendered again with the present settings.
    void messageShowRequested();

  private:
    // The order to list in after the opening in ID order: the chosen one when its keys are at
    // hand, otherwise the ID order.
    store::SortOrder PreparedOrder(store::SortOrder order);
    void List(store::SortOrder order);
    void FollowOpenedDatabase(store::SortOrder order);
    void NoteStoreState();
    search::SearchOutcome Run(
        const std::function<std::variant<search::SearchPlan, search::SearchOutcome>(
            const search::SearchHooks&)>& prepare,
        const std::function<search::SearchResult(const search::SearchPlan&)>& judge,
        const std::function<void()>& viewChanging);

    session::DatabaseSession session_;
    search::SearchState search_;
    TextEncoding searchTexts_ = TextEncoding::Cp1250;
    store::SortOrder order_ = store::SortOrder::ById;
    store::SortDirection direction_ = store::SortDirection::Ascending;
    bool foundViewShown_ = false;
    session::OpenMark openMark_;
    OrderPreparation prepare_;
};

}  // namespace tolvaro::gui
