// The window's search commands: searching the table ("&Vyhledat") on a worker thread behind
// the progress window, finding the listed words in the shown message (Ctrl+F3 and F3), and saving
// and loading the found set as a selection file. The session model holds the state (the found
// set, the word list, the find history of the open database); this controller owns the dialogs
// and the handlers.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/search/SearchRun.h"

namespace tolvaro::gui {

class WindowServices;
class FindDialog;
class FindInTextDialog;
class WaitDialog;

class SearchCommands : public QObject {
    Q_OBJECT
  public:
    explicit SearchCommands(WindowServices& window);
    ~SearchCommands() override;

    FindDialog* FindWindow() const { return findDialog_; }
    FindInTextDialog* FindInTextWindow() const { return findInTextDialog_; }
    // Created by the first search run and kept; null until then.
    WaitDialog* WaitWindow() const { return waitDialog_.get(); }

  private:
    // The search over the table.
    void SearchTable();
    void RememberExpression(const std::string& typed);
    search::SearchOutcome RunSearch(const search::SearchRequest& request);
    search::SearchResult RunOnWorker(const search::SearchPlan& plan);
    void ShowProgressWindow();
    void EndProgressWindow();
    void ShowOutcome(const search::SearchOutcome& outcome);

    // Find in text.
    void EditFindWords();
    void FindNextWord();
    void FindNextInText(const std::vector<std::string>& words);
    void SelectInPane(size_t position, size_t length);

    // Selections.
    void SaveSelection();
    void LoadSelection();
    QString SelectionDirectory() const;
    void RememberSelectionDirectory(const QString& chosenFile);

    WindowServices& window_;
    FindDialog* findDialog_;
    FindInTextDialog* findInTextDialog_;
    // A window of its own without the main window as parent: while the main window is hidden
    // it is the program's only window, and it is minimised on its own.
    std::unique_ptr<WaitDialog> waitDialog_;
    bool progressShown_ = false;
};

// The name with ".sel" appended when its file name has no extension (no dot after the last
// "/"); "hledani.txt" keeps its name.
QString WithSelectionExtension(const QString& path);

}  // namespace tolvaro::gui
