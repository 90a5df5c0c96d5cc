// The databases opened most recently, for the File menu, and the directories each kind of file
// dialog remembers in [Path] of the settings file. Paths are the file system's bytes (UTF-8).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tolvaro::settings {

class RecentFiles {
  public:
    static constexpr size_t kMaxEntries = 4;

    // Full paths, the most recent first.
    const std::vector<std::string>& Paths() const { return paths_; }

    // Puts the path on top. An entry already listed under the same path without regard to case
    // (accented letters folded too) keeps its own spelling and moves up; when it is already on
    // top nothing changes and false is returned. The list never grows beyond kMaxEntries.
    bool AddRecentFile(const std::string& path);

  private:
    std::vector<std::string> paths_;
};

// A menu entry's caption: "&", its position counted from 1, two blanks, its display name.
std::string RecentFileCaption(size_t position, const std::string& displayName);

// Shortens a path until textWidth says it fits in maxWidth: the directories after the root are
// replaced by "..." one by one from the left, then the root goes, then the directory part
// altogether ("/a/b/konf.db", "/.../b/konf.db", "/.../konf.db", ".../konf.db", "konf.db"). The
// file name alone is returned even when it does not fit.
std::string MinimizeName(const std::string& path, int maxWidth,
                         const std::function<int(const std::string&)>& textWidth);

// The directory remembered under the key of [Path] in the settings file; fallbackDir when the
// key is missing or empty.
std::string ReadPath(const std::string& settingsPath, const std::string& name,
                     const std::string& fallbackDir);

// Remembers the directory (a trailing "/" dropped, the root kept) and writes the settings file
// at once. Throws UserError SettingsNotSaved with the settings path when it cannot be written.
void WritePath(const std::string& settingsPath, const std::string& name,
               const std::string& directory);

}  // namespace tolvaro::settings
