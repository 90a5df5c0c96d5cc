// The side file of a database: what belongs to that database alone (find history, bookmarks,
// journal), kept in an INI file beside it. Also the format of the journal's lines. Texts are
// code page 1250 bytes.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::settings {

struct SideFile {
    std::vector<std::string> findHistory;  // the most recent first
    // Bookmark paths: folder names, the bookmark's name and the message ID joined by "|", as in
    // "Databáze|Návody|Indexy|1234".
    std::vector<std::string> bookmarks;
    std::vector<std::string> journal;  // one line each

    bool operator==(const SideFile&) const = default;
};

// The database path with the extension of its file name replaced by ".ini", or ".ini" appended
// when the file name has no dot: "/a/konf.2003.db" gives "/a/konf.2003.ini".
std::string SideFilePath(const std::string& databasePath);

// Reads the three lists; a missing file or key gives empty lists or entries, except that empty
// bookmark values are skipped, as the bookmark menu would skip them. Values come back
// as the INI rules read them: without surrounding blanks or an enclosing quote pair, cut to
// 2047 characters.
SideFile LoadSideFile(const std::string& path);

// Writes [Find History], [Bookmarks] and [DB Comments] with their counts and flushes the file.
// Numbered keys beyond a count stay from earlier saves; readers go by the count. Throws
// UserError SettingsNotSaved with the path when the file cannot be written; it then stays as it
// was.
void SaveSideFile(const std::string& path, const SideFile& side);

// What a program saves of a side file that another program may have saved since this one loaded
// it (two imports at once, two windows, the window and the command line): the journal on disk
// with the lines this program appended to what it loaded; the find history and the bookmarks as
// this program has them where only it changed them, as on disk where only the other did, and
// where both did the list on disk less the entries this program removed, with those it added
// (find words first, bookmarks after the entry they follow here). A journal changed otherwise
// than by appending is saved as this program has it.
SideFile MergeSideFile(const SideFile& loaded, const SideFile& ours, const SideFile& onDisk);

// Reads the file again, merges (MergeSideFile) and saves, all under an exclusive lock of the
// file's directory that every program saving a side file takes, so that no save is lost to
// another made at the same time. Returns what it saved. Throws as SaveSideFile.
SideFile SaveSideFileMerged(const std::string& path, const SideFile& loaded, const SideFile& ours);

// Appends one journal line: for the label "-" a line of 54 "-"; for another non-empty label
// the label with ":" padded with blanks to 25 characters (a longer one kept whole), a blank and
// the text; for an empty label the text.
void AppendJournalLine(std::vector<std::string>& journal, std::string_view label,
                       std::string_view text);

// "d. mmmm yyyy (hh:nn:ss)" with the Czech month name, as in "7. březen 2003 (09:05:00)".
std::string JournalTimestamp(const std::tm& time);
std::string JournalTimestampNow();

}  // namespace tolvaro::settings
