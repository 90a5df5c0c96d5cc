// The main window: builds the message grid, the info panel, the message pane and the status
// bar, which follow the session model's signals; holds the application settings and owns every
// command and the controllers, to which it offers itself as WindowServices.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/search/SearchRun.h"
#include "core/session/DatabaseSession.h"
#include "core/settings/AppSettings.h"
#include "core/settings/RecentFiles.h"
#include "gui/viewer/CommandSet.h"
#include "gui/viewer/SessionModel.h"
#include "gui/viewer/WindowServices.h"

namespace tolvaro::gui {

class AttachmentBar;
class BookmarkCommands;
class ExportCommands;
class FilterBox;
class FindBar;
class ImportCommand;
class IndexCommands;
class LinkCommands;
class MessageGridModel;
class MessageView;
class OrderKeysCommand;
class OverviewCommand;
class PrintCommand;
class SettingsCommand;
class SourceCommand;
class SearchCommands;
class UserPrompts;
class DatabaseInfoDialog;
class GoToNumberDialog;
class HelpDialog;

class MainWindow : public QMainWindow, public WindowServices {
    Q_OBJECT

  public:
    // Start-up: settles the settings file from the command line (parameters without the
    // program's name), loads the settings and applies them. The database named on the command
    // line is opened by OpenDatabaseFromCommandLine once the window is shown. The window and
    // everything shown over it ask the prompts given (which must outlive it), or the real
    // dialogs.
    explicit MainWindow(const std::vector<std::string>& parameters,
                        const std::string& defaultSettingsPath = {},
                        UserPrompts* prompts = nullptr);
    ~MainWindow() override;

    // The database named on the command line; without one the most recent file, on the message
    // current when the window last closed, unless the settings say otherwise.
    void OpenDatabaseFromCommandLine();
    // Run every few seconds: messages another program has stored meanwhile (an import from the
    // command line) join the list, with the current message and the found view kept. Only while
    // the window waits for the user, never inside other work or a dialog.
    void CheckOutsideChanges();

    // Operations other parts of the program call.
    void OpenDatabase(const std::string& path) override;
    void CreateDatabase(const std::string& path) override;
    void CloseDatabase();
    void ReloadMessages() override;
    void ShowStatusText(const QString& text) override;
    void ShowMail();
    bool SaveAppSettings() override;
    QWidget* DialogParent() override { return this; }
    void FocusGrid() override;

    // What the commands need of the window (WindowServices); tests reach the session through
    // the model and the widgets by their object names.
    const std::string& SettingsPath() const override { return settingsPath_; }
    SessionModel& Model() override { return *session_; }
    settings::AppSettings& Settings() override { return appSettings_; }
    const settings::RecentFiles& RecentFiles() const { return recentFiles_; }
    const CommandSet& Commands() const override { return commands_; }
    WorkObserver* Observer() const override { return workObserver_; }
    // For tests: the observer hears every report of the long work the window runs from now on
    // (null for none); it must outlive that work.
    void ObserveWork(WorkObserver* observer) { workObserver_ = observer; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QTextEdit* Pane() const override { return pane_; }
    QLabel* InfoValue(int index) const override { return infoValues_[index]; }
    QMenu* BookmarkMenu() const override { return bookmarkMenu_; }
    QMenu* PaneMenu() const override { return paneMenu_; }

    void BuildWindow();
    void BuildMenus();
    void BuildToolArea();
    void BuildStatusBar();
    void ColorInfoValues();
    void FollowDesktopPalette();
    void ConnectCommands();
    void AddIndexCommands();
    // One routine decides every enabled state; it follows the session's and the pane's signals.
    void UpdateCommands();

    void ApplyWindowState(const settings::WindowState& state);
    settings::WindowState CurrentWindowState() const;
    void RebuildRecentFilesMenu();
    void AddRecentFile(const std::string& path);
    void OpenLastDatabase();
    std::string RememberedDirectory(const char* key) const;
    void RememberDirectory(const char* key, const QString& chosenFile);

    void SetGridWidth(int stored, int windowWidth);
    void FitMaximizedGridWidth();
    void SetHeaderShown(bool shown);
    void SetToolAreaShown(bool shown);
    void SetStatusBarShown(bool shown);
    void SetIdColumnShown(bool shown);
    int IdColumnWidth();
    void FitIdColumn();
    void FitColumnsToFirstGrid();
    void SetColumnShown(int column, bool shown);

    // The command of an order; the checked one follows the session's order.
    QAction* OrderCommand(store::SortOrder order) const;
    void FollowOrder();
    void ChooseSortOrder(store::SortOrder order);
    void ChooseSortOrder(store::SortOrder order, store::SortDirection direction);
    void SortByColumn(int column);
    void StepInThread(bool forward);
    void GoToMessage();
    int32_t LargestMessageId();
    void QuickSearchChanged(const QString& text);
    void LeaveQuickSearch();
    void ListMessages(SessionModel::Place place);
    void NewDatabaseCommand();
    void OpenDatabaseCommand();
    void DatabaseInfoCommand();
    void AboutCommand();
    void HelpCommand();

    void CurrentRowChanged();
    void UpdateCaption();
    void ShowRowCount();
    void ShowDatabaseTotal();
    void FollowDatabase();
    void FollowView();
    void GridRowSelected(const QModelIndex& current);
    void SyncGridToCursor();
    void RefreshInfoPanel();
    void RestartDisplayTimer();
    void ShowMailSize(int64_t length);
    bool HandleGridKey(QKeyEvent* key, bool pressed);
    bool HandleThreadFoldKey(QKeyEvent* key);
    bool HandlePaneKey(QKeyEvent* key);
    void ReportFailure(const std::string& cp1250Message);

    std::string settingsPath_;
    std::optional<std::string> commandLineDatabase_;
    // The message to go to once the most recent file has opened at start.
    int32_t lastMessageId_ = 0;
    // The grid's width stored with a maximised window, until the window is maximised.
    std::optional<int> maximizedGridWidth_;
    settings::AppSettings appSettings_;
    settings::RecentFiles recentFiles_;
    SessionModel* session_ = nullptr;
    bool showEnabled_ = true;

    CommandSet commands_;
    QWidget* toolArea_ = nullptr;
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* secondToolBar_ = nullptr;
    QWidget* quickSearchPanel_ = nullptr;
    QLineEdit* quickSearch_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTableView* grid_ = nullptr;
    MessageGridModel* model_ = nullptr;
    QWidget* infoPanel_ = nullptr;
    QLabel* infoValues_[3] = {};
    AttachmentBar* attachmentBar_ = nullptr;
    QTextEdit* pane_ = nullptr;
    std::unique_ptr<MessageView> messageView_;
    QLabel* statusPanels_[5] = {};
    QMenu* fileMenu_ = nullptr;
    QAction* fileSeparator1_ = nullptr;
    QAction* fileSeparator2_ = nullptr;
    std::vector<QAction*> recentFileActions_;
    QMenu* gridMenu_ = nullptr;
    QMenu* paneMenu_ = nullptr;
    QMenu* bookmarkMenu_ = nullptr;
    QTimer* displayTimer_ = nullptr;
    QTimer* outsideChanges_ = nullptr;
    DatabaseInfoDialog* databaseInfo_ = nullptr;
    GoToNumberDialog* numberDialog_ = nullptr;
    HelpDialog* help_ = nullptr;
    SettingsCommand* settingsCommand_ = nullptr;
    LinkCommands* linkCommands_ = nullptr;
    PrintCommand* printCommand_ = nullptr;
    SourceCommand* sourceCommand_ = nullptr;
    SearchCommands* searchCommands_ = nullptr;
    FilterBox* filterBox_ = nullptr;
    FindBar* findBar_ = nullptr;
    ImportCommand* importCommand_ = nullptr;
    BookmarkCommands* bookmarkCommands_ = nullptr;
    IndexCommands* indexCommands_ = nullptr;
    OrderKeysCommand* orderKeys_ = nullptr;
    ExportCommands* exportCommands_ = nullptr;
    OverviewCommand* overviewCommand_ = nullptr;
    WorkObserver* workObserver_ = nullptr;
};

}  // namespace tolvaro::gui
