// The window's search commands: searching the table ("&Vyhledat") behind the progress window,
// finding the listed words in the shown message (Ctrl+F3 and F3), and saving and loading the
// found set as a selection file. The main window owns the state (the found set, the word list,
// the find history of the open database); this controller owns the dialogs and the handlers.
#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <string>

#include "core/search/SearchRun.h"

namespace tolvaro::gui {

class MainWindow;
class FindDialog;
class FindInTextDialog;
class WaitDialog;

class SearchCommands : public QObject {
    Q_OBJECT
  public:
    explicit SearchCommands(MainWindow& window);
    ~SearchCommands() override;

    FindDialog* FindWindow() const { return fFind_; }
    FindInTextDialog* FindInTextWindow() const { return fFindInText_; }
    // Created by the first search run and kept; null until then.
    WaitDialog* WaitWindow() const { return fWait_.get(); }

  private:
    // The search over the table.
    void acFindExecute();
    void RememberExpression(const std::string& expression);
    search::SearchOutcome RunSearch(const search::SearchRequest& request);
    void ShowOutcome(const search::SearchOutcome& outcome);

    // Find in text.
    void acFindInTextExecute();
    void acFindNextInTextExecute();
    void FindNextInText();
    void SelectInPane(size_t position, size_t length);

    // Selections.
    void acSaveFilterExecute();
    void acLoadFilterExecute();
    QString SelectionDirectory() const;
    void RememberSelectionDirectory(const QString& chosenFile);

    MainWindow& window_;
    FindDialog* fFind_;
    FindInTextDialog* fFindInText_;
    // A window of its own without the main window as parent: while the main window is hidden
    // it is the program's only window, and it is minimised on its own.
    std::unique_ptr<WaitDialog> fWait_;
};

// The name with ".sel" appended when its file name has no extension (no dot after the last
// "/"); "hledani.txt" keeps its name.
QString WithSelectionExtension(const QString& path);

}  // namespace tolvaro::gui
