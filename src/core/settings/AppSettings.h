// The application settings file: the values import, search and viewer read at the moment of
// use (AppSettings: ImportRules, SearchOptions, DisplaySettings), and the main window's state that
// the window applies after loading and hands over for saving (WindowState). Texts are code page
// 1250 bytes; paths are the file system's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings/DisplaySettings.h"
#include "core/settings/ImportRules.h"
#include "core/settings/SearchOptions.h"

namespace tolvaro::settings {

class RecentFiles;

// Everything the settings file holds for the program's parts, each part its own struct so that
// it goes only where it is needed: the import gets the import rules, the search and find in
// text the search options, the message pane the display settings.
struct AppSettings {
    ImportRules importRules;
    SearchOptions searchOptions;
    DisplaySettings display;
    // A start without a database named on the command line opens the most recent file.
    bool openLastDatabase = true;

    bool operator==(const AppSettings&) const = default;
};

inline constexpr std::array<int32_t, 4> kBuiltInColumnWidths = {43, 200, 200, 150};

struct GridColumn {
    std::string fieldName;
    bool visible = true;
    int32_t width = 0;

    bool operator==(const GridColumn&) const = default;
};

// The order of the message list as stored: "SortByID" keeps what versions that knew only the ID
// and subject orders read (true for the ID order alone), "SortOrder" names the order.
enum class ListOrder { Id, Subject, Date, Author, Threads };

// The main window's state as stored. The ID column is hidden by width 0 and keeps its visible
// flag set.
struct WindowState {
    int32_t top = 0;
    int32_t left = 0;
    int32_t width = 647;
    int32_t height = 440;
    bool maximized = false;
    // As loaded: 0 when the file had no placement to apply (the bounds above were left alone),
    // 1 for a normal window, 3 for a maximised one, anything else placement only.
    int32_t status = 0;
    bool toolBar = true;
    bool statusBar = true;
    bool info = true;
    int32_t splitter = 240;  // the grid's width
    std::array<GridColumn, 4> columns{{{"ID", true, kBuiltInColumnWidths[0]},
                                       {"SUBJECT", true, kBuiltInColumnWidths[1]},
                                       {"AUTOR", true, kBuiltInColumnWidths[2]},
                                       {"DATUM", true, kBuiltInColumnWidths[3]}}};  // grid order
    ListOrder order = ListOrder::Id;
    // The ID of the message current when the window closed, in the most recent file (0: none).
    int32_t lastMessageId = 0;
    // Newest first ("SortDescending", written only when set).
    bool descending = false;

    bool operator==(const WindowState&) const = default;
};

// The state of a window that has no settings file (the same as a default WindowState).
WindowState BuiltInWindowState();

// A list entry as it is written: between two double quotes, so its blanks survive reading.
std::string QuoteEntry(std::string_view text);

// Reads the settings file into the three objects; reading never fails. Values the file lacks
// keep what the objects hold where the file's rules say "the current value" (placement, column
// widths, fonts); everything else falls back to its built-in value. The stored recent files are
// added to the list, key "1" ending on top.
void LoadAppSettings(const std::string& path, AppSettings& settings, WindowState& window,
                     RecentFiles& recentFiles);

// Writes everything LoadAppSettings reads (not [Path]) and flushes the file. Throws UserError
// SettingsNotSaved with the path when the file cannot be written; the file then stays as it was.
// The open database's side file is not written here: the caller saves it after this call, as
// the one that knows which database is open.
void SaveAppSettings(const std::string& path, const AppSettings& settings,
                     const WindowState& window, const RecentFiles& recentFiles);

// Where the settings file lives when no "/i=" argument names another:
// $XDG_CONFIG_HOME/tolvaro/tolvaro.ini ($XDG_CONFIG_HOME defaulting to $HOME/.config), whose
// directory the first save creates; "tolvaro.ini" in the executable's directory only when that
// file is already there (a portable copy). A writable build or install directory is never
// given a settings file of its own.
std::string DefaultSettingsPath(const std::string& executableDir);

// The path of the last argument that starts with "/i=" (either case of the letter) and names an
// existing file; the default when there is none. The path is used as given.
std::string SettingsPathFromArguments(const std::vector<std::string>& args,
                                      std::string defaultPath);

}  // namespace tolvaro::settings
