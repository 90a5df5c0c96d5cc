// The window's open session as one object: the core's DatabaseSession (database, cursor and
// its order), the search's state (found set, find words), whether the found view is shown and
// the figure of rows found. Whoever changes the session through it tells the views by signals,
// so that the grid, the info panel, the pane, the status bar and the commands' enabled states
// follow without each action refreshing them by hand.
#pragma once

#include <QObject>
#include <cstdint>

#include "core/search/SearchRun.h"
#include "core/session/DatabaseSession.h"

namespace tolvaro::gui {

class SessionModel : public QObject {
    Q_OBJECT

  public:
    explicit SessionModel(session::FailureReporter report, QObject* parent = nullptr);

    session::DatabaseSession& Session() { return session_; }
    const session::DatabaseSession& Session() const { return session_; }
    // The search's state, its find words in the encoding of the open database: they are
    // converted when a database of the other encoding has been opened since they were last
    // asked for, and kept as they are while none is open.
    search::SearchState& Search();
    const search::SearchState& Search() const { return search_; }
    // The encoding of Search()'s find words: the open database's, or the last one's while none
    // is open.
    TextEncoding SearchTexts();
    bool IsOpen() const { return session_.IsOpen(); }
    // The encoding of the open database's texts, in which the widgets' texts meet the core.
    TextEncoding Texts() const { return session_.Texts(); }
    bool HasFoundSet() const { return session_.IsOpen() && !search_.found.Empty(); }

    // The rows the last opening or search counted (the grid's figure in the status bar).
    int32_t RowCount() const { return rowCount_; }
    void SetRowCount(int32_t count) { rowCount_ = count; }

    // Shows only the found set (on) or every message; the cursor is switched to that view.
    bool FoundViewShown() const { return foundViewShown_; }
    void ShowFoundView(bool on);

    // For those that changed the session directly (opened, created or closed a database,
    // replaced the found set): the views are told.
    void AnnounceDatabaseChanged() { emit databaseChanged(); }
    void AnnounceFoundSetChanged() { emit foundSetChanged(); }
    // The message in the pane was shown again (new fonts, new find words).
    void RequestMessageShown() { emit messageShowRequested(); }

  signals:
    // A database was opened, created or closed, or an opening failed.
    void databaseChanged();
    // The cursor's view changed: all messages or the found set, a new order.
    void viewChanged();
    // The cursor moved to another row.
    void currentChanged();
    // The found set was replaced (a search, a loaded selection).
    void foundSetChanged();
    // The current message is to be rendered again with the present settings.
    void messageShowRequested();

  private:
    session::DatabaseSession session_;
    search::SearchState search_;
    TextEncoding searchTexts_ = TextEncoding::Cp1250;
    int32_t rowCount_ = 0;
    bool foundViewShown_ = false;
};

}  // namespace tolvaro::gui
