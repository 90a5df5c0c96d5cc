// The open database as the main window and the command-line tool hold it: which file is open,
// the read-only cursor over its messages, and what its side file keeps (find history,
// bookmarks, journal). Opening, creating and closing follow one order everywhere, so that a
// side file is always saved before another database takes its place.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/settings/SideFile.h"
#include "core/store/MessageCursor.h"
#include "core/store/MessageStore.h"
#include "core/util/Failure.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::session {

// Receives a failure that does not stop the operation in progress (a side file that could not
// be saved), to be told to the user at once.
using FailureReporter = std::function<void(const Failure& failure)>;

class DatabaseSession {
  public:
    explicit DatabaseSession(FailureReporter report);
    ~DatabaseSession();

    DatabaseSession(const DatabaseSession&) = delete;
    DatabaseSession& operator=(const DatabaseSession&) = delete;

    // A database is open exactly when its name is not empty.
    bool IsOpen() const { return !databaseName_.empty(); }
    const std::string& DataDir() const { return dataDir_; }
    const std::string& DatabaseName() const { return databaseName_; }
    const std::string& DatabasePath() const { return databasePath_; }
    std::string SideFilePath() const;

    store::MessageStore& Store() { return *store_; }
    // The encoding of the open database's texts; code page 1250 while none is open.
    TextEncoding Texts() const { return store_ ? store_->Texts() : TextEncoding::Cp1250; }
    store::MessageCursor& Cursor() { return cursor_; }
    const store::MessageCursor& Cursor() const { return cursor_; }
    // The connection the session's searches read through on a thread of their own
    // (MessageStore::ReopenForReading): opened at the first search and kept while the database
    // stays open, so that the pages a search read stay in its cache for the next one. Used by
    // one thread at a time. Throws EngineError when the file cannot be opened again.
    store::MessageStore& SearchReader();
    settings::SideFile& Side() { return side_; }
    const settings::SideFile& Side() const { return side_; }

    // Opens the database file in the given order. A missing file, a file that is no database
    // of this program and one whose messages cannot be read throw UserError (MessageStore::Open's
    // failures, or DatabaseEngineFailure when the cursor cannot read the messages) and leave the
    // open database as it was. Otherwise the side file of the open database is saved, the found-set
    // filter dropped, the new database opened and its side file read.
    void Open(const std::string& path, store::SortOrder order);
    // Opens the database as Open does but lists none of its messages: for a command that reads
    // only some of them (a search through the index, one message, the information). The cursor
    // stays closed until ListMessages. Of the index the listing reads only the first entry is,
    // so a file whose index is damaged at its root fails here as in Open.
    void OpenUnlisted(const std::string& path);

    // Re-opens the cursor of the open database in the given order; the filter stays in force.
    // Throws UserError DatabaseEngineFailure and leaves no database open when the messages cannot
    // be listed.
    void ListMessages(store::SortOrder order);

    // Saves the side file and closes the database. Does nothing when none is open.
    void Close();

    // Creates a new database file (the path's extension becomes ".db"), deletes a side file
    // left over from an earlier database of that name, opens the new one and writes the five
    // creation lines into its journal. Closes the open database first. Throws UserError (as
    // MessageStore::Create) when the file cannot be created; no database is open then. Returns the
    // path created.
    std::string Create(const std::string& path, store::SortOrder order);

    // Writes the side file of the open database; a failure goes to the reporter.
    void SaveSideFile();

    void AppendJournalLine(std::string_view label, std::string_view text);

  private:
    // The file checked as Open says, and opened; listed, when an order is given, before the
    // open database is given up.
    void OpenFile(const std::string& path, std::optional<store::SortOrder> order);
    void OpenCursor(store::SortOrder order);
    void ClearCurrentDatabase();

    FailureReporter report_;
    std::string dataDir_;
    std::string databaseName_;
    std::string databasePath_;
    std::unique_ptr<store::MessageStore> store_;
    std::optional<store::MessageStore> searchReader_;
    store::MessageCursor cursor_;
    settings::SideFile side_;
    // The side file as it was read or last saved: what this session changed since is what it
    // saves over whatever another program saved meanwhile.
    settings::SideFile loadedSide_;
};

// The path with its last extension replaced by ".db" (one appended when it has none).
std::string DatabaseFileName(const std::string& path);

}  // namespace tolvaro::session
