/*
 * Builds the main window and keeps its message grid, info panel, attachment bar, text pane, status
 * bar and menus in step with one SessionModel. Commands act on the session, and the session's
 * signals drive the redraw: databaseChanged, viewChanged and currentChanged lead to
 * FollowDatabase, FollowView and CurrentRowChanged, and the last of these starts a 100 ms timer
 * that ends in ShowMail. The grid and the session's cursor can each move the other; comparing
 * their rows ends the circle. Window state, display settings and recent files are loaded in the
 * constructor and written by SaveAppSettings. Construction has a fixed order: widgets, then
 * settings, then the command objects that use both.
 */
#include "gui/viewer/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "core/import/InputRecognition.h"
#include "core/mail/AuthorName.h"
#include "core/settings/SideFile.h"
#include "core/util/TextHelpers.h"
#include "core/util/UserError.h"
#include "core/viewer/CommandLine.h"
#include "core/viewer/LineSegments.h"
#include "core/viewer/WindowPlacement.h"
#include "gui/export/ExportCommands.h"
#include "gui/fetch/FetchCommands.h"
#include "gui/import/ImportCommand.h"
#include "gui/search/FilterBox.h"
#include "gui/search/FindBar.h"
#include "gui/search/IndexCommands.h"
#include "gui/search/SearchCommands.h"
#include "gui/settings/BookmarkCommands.h"
#include "gui/settings/SettingsCommand.h"
#include "gui/stats/OverviewCommand.h"
#include "gui/store/UpgradeCommand.h"
#include "gui/util/FileChooser.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"
#include "gui/util/UserPrompts.h"
#include "gui/viewer/AboutDialog.h"
#include "gui/viewer/AttachmentBar.h"
#include "gui/viewer/DatabaseInfoDialog.h"
#include "gui/viewer/DisplayFonts.h"
#include "gui/viewer/HelpDialog.h"
#include "gui/viewer/LinkCommands.h"
#include "gui/viewer/MessageGridModel.h"
#include "gui/viewer/MessageView.h"
#include "gui/viewer/OrderKeysCommand.h"
#include "gui/viewer/PrintCommand.h"
#include "gui/viewer/SourceCommand.h"
#include "texts/MessageCatalogue.h"

namespace tolvaro::gui {
namespace {

// In pixels. It is the starting width of the ID column and the least that IdColumnWidth returns,
// with or without an open database.
constexpr int kIdColumnWidth = 43;
// The message pane keeps this much beside the grid, whatever width the grid was given.
constexpr int kPaneMinimumWidth = 160;
// The lower bound SetGridWidth hands to FitGridWidth. It does not bind the widget itself, whose
// own minimum width is set to 3 in BuildWindow.
constexpr int kGridMinimumWidth = 40;
// What a window restored from stored bounds is at least.
constexpr int kSensibleWidth = 640;
constexpr int kSensibleHeight = 420;
// In pixels, not characters: RebuildRecentFilesMenu measures the names with the file menu's font.
constexpr int kRecentFileWidth = 250;
// Pairs of a shown name and its pattern, all separated by "|"; the name repeats the pattern in
// brackets for the user to read.
const QString kDatabaseFilter = QStringLiteral("Databáze (*.db)|*.db|Všechny soubory (*.*)|*.*");

QString HomeDirectory() {
    return QDir::homePath();
}

// The table is indexed by the enumerator's number, so it must follow the declaration order of
// ListOrder and grow with it. The argument must be one of the five orders listed.
store::SortOrder SortOrderOf(settings::ListOrder order) {
    static const store::SortOrder orders[] = {store::SortOrder::ById, store::SortOrder::BySubject,
                                              store::SortOrder::ByDate, store::SortOrder::ByAuthor,
                                              store::SortOrder::ByThreads};
    return orders[static_cast<int>(order)];
}

// The inverse of SortOrderOf, indexed by SortOrder. The two tables must change together, or an
// order stored by CurrentWindowState would come back as a different one in ApplyWindowState.
settings::ListOrder ListOrderOf(store::SortOrder order) {
    static const settings::ListOrder orders[] = {
        settings::ListOrder::Id, settings::ListOrder::Subject, settings::ListOrder::Date,
        settings::ListOrder::Author, settings::ListOrder::Threads};
    return orders[static_cast<int>(order)];
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

MainWindow::MainWindow(const std::vector<std::string>& parameters,
                       const std::string& defaultSettingsPath, UserPrompts* prompts)
    : session_(new SessionModel(
          [this](const Failure& failure) { ReportFailure(texts::FailureText(failure)); }, this)),
      commands_(this) {
    // Done before the rest of the constructor, so that prompts handed in are in place before the
    // settings are read and the command objects are made. Null leaves this step out.
    if (prompts) GivePrompts(*this, *prompts);
    setObjectName("mainWindow");
    // This size stands when ApplyWindowState gets a state whose status is 0; otherwise its
    // setGeometry replaces it.
    resize(647, 440);
    setMinimumSize(300, 200);

    // The widgets, menus and timers must exist first: the steps below read pane_, grid_,
    // splitter_, fileMenu_ and the checks of the commands.
    BuildWindow();
    orderKeys_ = new OrderKeysCommand(*this);
    databaseInfo_ = new DatabaseInfoDialog(this);

    // A non-empty defaultSettingsPath takes the place of the path derived from the program's
    // directory. Either one is just the fallback given to ReadCommandLine, whose answer is the
    // path used from here on.
    const std::string fallbackSettings =
        defaultSettingsPath.empty()
            ? settings::DefaultSettingsPath(PathFromQt(QCoreApplication::applicationDirPath()))
            : defaultSettingsPath;
    const viewer::CommandLine line = viewer::ReadCommandLine(parameters, fallbackSettings);
    settingsPath_ = line.settingsPath;
    commandLineDatabase_ = line.databasePath;

    // Sizes and other numbers show with "." whatever the user's locale.
    QLocale::setDefault(QLocale::c());
    InstallFontSubstitutions();

    // The built-in fonts and the window's present state go in first as starting values, and
    // LoadAppSettings then works on them. Applied after the load, the built-in fonts could replace
    // the user's.
    ApplyBuiltInDisplayFonts(appSettings_.display, pane_->palette());
    settings::WindowState state = CurrentWindowState();
    // Asked before the settings are loaded. A negative size is taken to mean that there is no
    // settings file; an existing file of 0 bytes does not count as a first start.
    const bool firstStart = FileSizeOf(settingsPath_) < 0;
    settings::LoadAppSettings(settingsPath_, appSettings_, state, recentFiles_);
    settings::FollowDesktopColors(appSettings_.display, IsDarkPalette(pane_->palette()));
    ApplyWindowState(state);
    // Comes after ApplyWindowState because that sets the splitter and the column widths too, and
    // would undo the first-start layout.
    if (firstStart) FitColumnsToFirstGrid();
    // Kept until OpenLastDatabase takes it, because no database is open yet in which to look for
    // the message.
    lastMessageId_ = state.lastMessageId;
    RebuildRecentFilesMenu();
    UpdateCaption();
    UpdateCommands();
    // The command objects reach for the window's parts in their own constructors, as LinkCommands
    // does with Pane(), InfoValue(), Commands() and Model(), so none of them can be made before
    // BuildWindow has run.
    searchCommands_ = new SearchCommands(*this);
    settingsCommand_ = new SettingsCommand(*this);
    linkCommands_ = new LinkCommands(*this);
    printCommand_ = new PrintCommand(*this);
    sourceCommand_ = new SourceCommand(*this);
    importCommand_ = new ImportCommand(*this);
    bookmarkCommands_ = new BookmarkCommands(*this);
    AddIndexCommands();
    exportCommands_ = new ExportCommands(*this);
    // No member holds this object, since nothing else in the window's code calls it.
    new FetchCommands(*this);
    overviewCommand_ = new OverviewCommand(*this);
}

// The index commands and the conversion into the newest format follow "Přidat data" in the
// file menu.
void MainWindow::AddIndexCommands() {
    indexCommands_ = new IndexCommands(*this);
    const QList<QAction*> items = fileMenu_->actions();
    // In the menu as BuildMenus leaves it, "addData" is the action at index 3, so after is 4 and
    // the new entries go before "addFromWeb". Were addData the last action, the null passed below
    // would make Qt append them.
    const qsizetype after = items.indexOf(commands_.addData) + 1;
    fileMenu_->insertActions(after < items.size() ? items[after] : nullptr,
                             {indexCommands_->BuildAction(), indexCommands_->DropAction(),
                              (new UpgradeCommand(*this))->Action()});
}

// Defined here, where MessageView is a complete type, because deleting the view that messageView_
// owns needs its definition.
MainWindow::~MainWindow() = default;

// A file manager also hands the program mailbox files and mail folders: those, recognised by
// their content, are imported; anything else is opened as a database, or refused as one.
void MainWindow::OpenDatabaseFromCommandLine() {
    if (!commandLineDatabase_) {
        OpenLastDatabase();
        return;
    }
    // The path is taken out of the member, so a second call finds it empty and goes to
    // OpenLastDatabase instead of opening the same file again.
    const std::string path = *std::exchange(commandLineDatabase_, std::nullopt);
    if (import::RecognizeInputKind(path) != import::InputKind::MailboxFile)
        importCommand_->ImportInput(path);
    else
        OpenDatabase(path);
}

// A file that no longer opens is told by OpenDatabase, and the window stays empty.
void MainWindow::OpenLastDatabase() {
    // Taken before the early return, so the stored ID is used up by the first call even when no
    // database is opened. It belongs to the database of the last run and must not be applied to
    // one opened later.
    const int32_t lastMessage = std::exchange(lastMessageId_, 0);
    if (!appSettings_.openLastDatabase || recentFiles_.Paths().empty()) return;
    OpenDatabase(recentFiles_.Paths().front());
    // OpenDatabase reports its own failure and returns normally, so whether it worked is seen from
    // IsOpen. An ID of 0 stands for no stored message.
    if (session_->IsOpen() && lastMessage > 0) session_->MoveToId(lastMessage);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The settings are saved before the session closes, because CurrentWindowState reads the
    // current message's ID and the sort order from it. The result is not looked at: a refused
    // settings file is reported but does not keep the window open.
    SaveAppSettings();
    session_->Close();
    event->accept();
}

// Returns false when the settings file was refused, after the user has been told. The result says
// nothing about the side file.
bool MainWindow::SaveAppSettings() {
    bool saved = true;
    try {
        settings::SaveAppSettings(settingsPath_, appSettings_, CurrentWindowState(), recentFiles_);
    } catch (const UserError& failure) {
        ReportFailure(texts::FailureText(failure.Details()));
        saved = false;
    }
    // The side file is another file: it is written even when the settings file was refused,
    // so that a journal or history is not lost with it.
    session_->SaveSideFile();
    return saved;
}

// The text arrives as bytes in code page 1250, the encoding the one-argument ToQt is relied on to
// read. Fields of messages go through the two-argument form with the session's encoding instead.
void MainWindow::ReportFailure(const std::string& cp1250Message) {
    ShowError(this, ToQt(cp1250Message));
}

// ---------------------------------------------------------------------------------------------
// The window's parts

void MainWindow::BuildWindow() {
    setFont(FontOf(settings::FontSetting{.charset = 238}));

    BuildToolArea();

    grid_ = new QTableView;
    grid_->setObjectName("messageGrid");
    model_ = new MessageGridModel(*session_, this);
    grid_->setModel(model_);
    connect(model_, &MessageGridModel::readFailed, this,
            [this](const QString& message) { ShowError(this, message); });
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setTabKeyNavigation(false);
    // The grid follows the cursor up and down itself (SyncGridToCursor); Qt's own scrolling to
    // the current cell would also scroll sideways to the subject and hide the ID column.
    grid_->setAutoScroll(false);
    grid_->verticalHeader()->hide();
    // All rows share the font's height plus 4 pixels, so a font 16 pixels high gives rows of 20;
    // the Fixed mode below keeps them from being resized.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without a minimum of 0 the header would refuse the width 0 with which SetIdColumnShown hides
    // the ID column.
    grid_->horizontalHeader()->setMinimumSectionSize(0);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    grid_->setWordWrap(false);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->installEventFilter(this);
    // One width for each column in the model's order, the ID first. They hold until
    // ApplyWindowState puts in the widths of the loaded state.
    const int widths[] = {kIdColumnWidth, 200, 200, 150};
    for (int column = 0; column < MessageGridModel::kColumnCount; ++column)
        grid_->setColumnWidth(column, widths[column]);
    // Connected after setModel, because setModel gives the view a new selection model and a
    // connection to the earlier one would be lost.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { GridRowSelected(current); });
    // The ID column's check follows its width, also when the column is dragged narrow.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                // setChecked emits toggled but not triggered, so this does not run the command's
                // handler and change the width in turn.
                if (column == MessageGridModel::kId) commands_.showIdColumn->setChecked(width > 0);
            });
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { ShowFailuresOf(this, [this, column] { SortByColumn(column); }); });

    infoPanel_ = new QFrame;
    infoPanel_->setObjectName("infoPanel");
    static_cast<QFrame*>(infoPanel_)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    infoPanel_->setFixedHeight(57);
    auto* infoLayout = new QGridLayout(infoPanel_);
    infoLayout->setContentsMargins(6, 2, 6, 2);
    infoLayout->setVerticalSpacing(1);
    // The row order of subject, author and date is also the index into infoValues_.
    // RefreshInfoPanel, ColorInfoValues and the field number of LinkCommands::InfoPopup all rely
    // on it.
    const char* captions[] = {"Subject:", "Autor:", "Datum:"};
    const char* names[] = {"subjectValue", "authorValue", "dateValue"};
    for (int row = 0; row < 3; ++row) {
        auto* caption = new QLabel(Cz(captions[row]));
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        infoValues_[row] = new QLabel;
        infoValues_[row]->setObjectName(names[row]);
        // A label left to guess would render text that looks like markup; a subject holding "<b>"
        // must show those characters as they are.
        infoValues_[row]->setTextFormat(Qt::PlainText);
        if (row == 0) infoValues_[row]->setFont(bold);
        infoValues_[row]->setContextMenuPolicy(Qt::CustomContextMenu);
        infoLayout->addWidget(caption, row, 0);
        infoLayout->addWidget(infoValues_[row], row, 1);
    }
    infoLayout->setColumnStretch(1, 1);
    ColorInfoValues();

    pane_ = new QTextEdit;
    pane_->setObjectName("messagePane");
    pane_->setReadOnly(true);
    pane_->setAcceptRichText(false);
    pane_->setLineWrapMode(QTextEdit::WidgetWidth);
    pane_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pane_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    pane_->setContextMenuPolicy(Qt::CustomContextMenu);
    pane_->installEventFilter(this);
    messageView_ = std::make_unique<MessageView>(pane_);
    // The copy command depends on whether the pane has a selection, which the session's signals do
    // not tell.
    connect(pane_, &QTextEdit::selectionChanged, this, [this] { UpdateCommands(); });
    // textChanged comes also when a long message's rendered document replaces the pane's.
    connect(pane_, &QTextEdit::textChanged, this, [this] { UpdateCommands(); });

    auto* right = new QWidget;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(0);
    attachmentBar_ = new AttachmentBar(*session_);
    rightLayout->addWidget(infoPanel_);
    rightLayout->addWidget(attachmentBar_);
    rightLayout->addWidget(pane_, 1);
    findBar_ = new FindBar(*this);
    rightLayout->addWidget(findBar_);

    splitter_ = new QSplitter(Qt::Horizontal);
    splitter_->setHandleWidth(4);
    splitter_->setOpaqueResize(true);
    // A dragged handle stops at a side's minimum width instead of folding the side away, so the
    // pane keeps kPaneMinimumWidth.
    splitter_->setChildrenCollapsible(false);
    // The filter box belongs to the list it filters.
    auto* left = new QWidget;
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    filterBox_ = new FilterBox(*this);
    leftLayout->addWidget(filterBox_);
    leftLayout->addWidget(grid_, 1);
    splitter_->addWidget(left);
    splitter_->addWidget(right);
    grid_->setMinimumWidth(3);
    right->setMinimumWidth(kPaneMinimumWidth);
    // Only the right side has a stretch factor, so a wider window gives its extra width to the
    // pane and the list keeps its own.
    splitter_->setStretchFactor(1, 1);
    // A starting split until a stored width is applied. CurrentWindowState falls back to the same
    // 240 should the splitter report no sizes.
    splitter_->setSizes({240, 400});
    // splitterMoved comes from the user's drag and not from setSizes, so the window's own fitting
    // in SetGridWidth does not end the wait.
    connect(splitter_, &QSplitter::splitterMoved, this, [this] { maximizedGridWidth_.reset(); });

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolArea_);
    layout->addWidget(splitter_, 1);
    setCentralWidget(central);

    BuildStatusBar();
    BuildMenus();
    ConnectCommands();

    displayTimer_ = new QTimer(this);
    displayTimer_->setObjectName("displayTimer");
    displayTimer_->setSingleShot(true);
    displayTimer_->setInterval(100);
    connect(displayTimer_, &QTimer::timeout, this, [this] { ShowMail(); });
    outsideChanges_ = new QTimer(this);
    outsideChanges_->setObjectName("outsideChangesTimer");
    outsideChanges_->setInterval(2000);
    connect(outsideChanges_, &QTimer::timeout, this, [this] { CheckOutsideChanges(); });
    // Runs for the whole life of the window; CheckOutsideChanges itself returns at once while no
    // database is open.
    outsideChanges_->start();
    // Qt calls slots in the order they were connected. These handlers therefore bring the grid and
    // pane up to date before the UpdateCommands connections below read them for the same signal.
    connect(session_, &SessionModel::databaseChanged, this, [this] { FollowDatabase(); });
    connect(session_, &SessionModel::currentChanged, this, [this] { CurrentRowChanged(); });
    connect(session_, &SessionModel::viewChanged, this, [this] { FollowView(); });
    // A requested message is drawn at once, without the 100 ms wait that follows a change of row.
    connect(session_, &SessionModel::messageShowRequested, this, [this] { ShowMail(); });
    // The commands' enabled states follow every change of the session and of the pane.
    for (auto change :
         {&SessionModel::databaseChanged, &SessionModel::viewChanged, &SessionModel::currentChanged,
          &SessionModel::foundSetChanged, &SessionModel::storeChanged})
        connect(session_, change, this, [this] { UpdateCommands(); });
}

void MainWindow::BuildToolArea() {
    toolArea_ = new QWidget;
    toolArea_->setObjectName("toolArea");
    auto* layout = new QHBoxLayout(toolArea_);
    layout->setContentsMargins(2, 1, 2, 1);
    layout->setSpacing(4);

    const CommandSet& c = commands_;
    mainToolBar_ = new QToolBar;
    mainToolBar_->setObjectName("mainToolBar");
    mainToolBar_->setIconSize(QSize(16, 16));
    // A null entry in the list below marks a place for a separator, which keeps the whole bar
    // readable as one sequence.
    QAction* const separator = nullptr;
    for (QAction* action :
         {c.newDatabase,  c.openDatabase,   separator,       c.addData,       separator,
          c.find,         c.findNextInText, c.goToMessage,   c.bookmarks,     separator,
          c.showAll,      c.showFound,      c.saveSelection, c.loadSelection, separator,
          c.settings,     separator,        c.sortById,      c.sortBySubject, c.sortByDate,
          c.sortByAuthor, c.sortByThreads,  separator}) {
        if (action)
            mainToolBar_->addAction(action);
        else
            mainToolBar_->addSeparator();
    }

    quickSearchPanel_ = new QWidget;
    quickSearchPanel_->setObjectName("quickSearchPanel");
    auto* quickLayout = new QHBoxLayout(quickSearchPanel_);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    quickSearch_ = new QLineEdit;
    quickSearch_->setObjectName("quickSearch");
    quickSearch_->setFixedWidth(149);
    // Both colours are set, so that the text stays dark on the light yellow when the desktop's
    // palette has light text.
    quickSearch_->setStyleSheet("QLineEdit { background: #ffff80; color: black; }");
    quickSearch_->installEventFilter(this);
    quickLayout->addWidget(quickSearch_);
    quickSearchPanel_->hide();
    connect(quickSearch_, &QLineEdit::textChanged, this,
            [this](const QString& text) { QuickSearchChanged(text); });

    secondToolBar_ = new QToolBar;
    secondToolBar_->setObjectName("secondToolBar");
    secondToolBar_->setIconSize(QSize(16, 16));
    secondToolBar_->addAction(c.help);
    secondToolBar_->addAction(c.databaseInfo);
    secondToolBar_->addAction(c.overview);
    secondToolBar_->addAction(c.about);

    layout->addWidget(mainToolBar_);
    layout->addWidget(quickSearchPanel_);
    layout->addWidget(secondToolBar_);
    layout->addStretch(1);
}

// The panels are addressed by index elsewhere: 1 takes hints and status texts, 2 the size of the
// message and 3 the row count. A changed order here must be followed there.
void MainWindow::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("statusBar");
    bar->setSizeGripEnabled(true);
    const int widths[] = {40, 300, 50, 60, 50};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                        Qt::AlignHCenter, Qt::AlignRight};
    for (int panel = 0; panel < 5; ++panel) {
        auto* label = new QLabel;
        label->setObjectName(QString("statusPanel%1").arg(panel));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(alignments[panel] | Qt::AlignVCenter);
        // Panel 1 gets its 300 pixels only for a start; resizeEvent then sets it from the width of
        // the status bar.
        label->setFixedWidth(widths[panel]);
        if (panel < 4) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        bar->addWidget(label);
        statusPanels_[panel] = label;
    }
}

void MainWindow::BuildMenus() {
    const CommandSet& c = commands_;
    QMenuBar* bar = menuBar();

    fileMenu_ = bar->addMenu(Cz("&Soubor"));
    fileMenu_->setObjectName("fileMenu");
    fileMenu_->menuAction()->setStatusTip(Cz("Základní operace s databází příspěvků"));
    fileMenu_->addActions({c.newDatabase, c.openDatabase});
    fileMenu_->addSeparator();
    fileMenu_->addActions({c.addData, c.addFromWeb, c.updateLists});
    fileMenu_->addSeparator();
    fileMenu_->addActions({c.loadSelection, c.saveSelection});
    fileMenu_->addSeparator();
    fileMenu_->addActions({c.exportMbox, c.exportPdf});
    fileSeparator1_ = fileMenu_->addSeparator();
    // RebuildRecentFilesMenu inserts the recent files before this action, so it has to stay in the
    // menu even while it is not visible.
    fileSeparator2_ = fileMenu_->addSeparator();
    fileSeparator2_->setVisible(false);
    fileMenu_->addAction(c.exit);

    QMenu* edit = bar->addMenu(Cz("Ú&pravy"));
    edit->addActions({c.copy, c.selectAll});
    edit->addSeparator();
    edit->addActions({c.print, c.printPreview, c.mailToAuthor});

    QMenu* find = bar->addMenu(Cz("&Hledat"));
    find->menuAction()->setStatusTip(Cz("Hledání v příspěvcích"));
    find->addActions({c.find, c.findInText, c.findNextInText, c.goToMessage, c.focusFilter});
    find->addSeparator();
    find->addActions({c.nextInThread, c.priorInThread});

    QMenu* view = bar->addMenu(Cz("&Zobrazit"));
    view->menuAction()->setStatusTip(Cz("Nastavení zobrazování (schovávání) komponent"));
    view->addActions({c.showHeader, c.showToolBar, c.showStatusBar});
    view->addSeparator();
    view->addActions({c.showIdColumn, c.showAuthorColumn, c.showDateColumn});
    view->addSeparator();
    view->addActions({c.showAll, c.showFound});
    view->addSeparator();
    view->addAction(c.bookmarks);
    view->addSeparator();
    view->addAction(c.showSource);

    QMenu* options = bar->addMenu(Cz("&Nastavení"));
    options->menuAction()->setStatusTip(Cz("Nastavení prostředí a programu"));
    options->addActions({c.settings, c.editBookmarks, c.saveSettings});
    options->addSeparator();
    QMenu* sort = options->addMenu(Cz("Třídit dle"));
    sort->menuAction()->setStatusTip(Cz("Způsob třídění záznamů"));
    sort->addActions({c.sortById, c.sortBySubject, c.sortByDate, c.sortByAuthor, c.sortByThreads});

    QMenu* info = bar->addMenu(Cz("&Informace"));
    info->menuAction()->setStatusTip(Cz("Informace a nápověda"));
    info->addActions({c.databaseInfo, c.overview, c.help});
    info->addSeparator();
    info->addAction(c.about);

    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName("gridMenu");
    gridMenu_->addActions({c.bookmarks, c.addBookmark, c.goToMessage});
    gridMenu_->addSeparator();
    gridMenu_->addAction(c.mailToAuthor);
    // A scroll area reports the position of a context menu in its viewport's coordinates, so the
    // viewport does the mapping. Mapping by the grid would shift the menu by the header's height.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { gridMenu_->popup(grid_->viewport()->mapToGlobal(at)); });

    // Not connected to the pane here: LinkCommands opens this menu through PaneMenu(), after
    // storing the text that the copy entry is to copy.
    paneMenu_ = new QMenu(this);
    paneMenu_->setObjectName("paneMenu");
    paneMenu_->addActions({c.openLink, c.copyLink, c.copyToClipboard, c.mailToAuthor});
    paneMenu_->addSeparator();
    paneMenu_->addAction(c.showSource);

    bookmarkMenu_ = new QMenu(this);
    bookmarkMenu_->setObjectName("bookmarkMenu");
    bookmarkMenu_->addActions({c.addBookmark, c.editBookmarks});
    bookmarkMenu_->addSeparator();

    // The word-wrap command has only its key.
    addAction(c.wordWrap);
}

void MainWindow::ConnectCommands() {
    const CommandSet& c = commands_;
    // Connects a command so that a failure thrown by its handler is shown by ShowFailuresOf rather
    // than leaving a Qt slot. It listens to triggered, not toggled, so the setChecked calls that
    // only update a check mark do not run the command again.
    auto on = [this](QAction* action, auto handler) {
        connect(action, &QAction::triggered, this,
                [this, handler] { ShowFailuresOf(this, handler); });
    };
    on(c.newDatabase, [this] { NewDatabaseCommand(); });
    on(c.openDatabase, [this] { OpenDatabaseCommand(); });
    // Goes through closeEvent, so leaving by the menu saves the settings just as closing the
    // window does.
    on(c.exit, [this] { close(); });
    // Qt has already flipped the check of a checkable action when triggered arrives, so
    // isChecked() gives the state the user now wants. The same holds for the other show commands
    // below.
    on(c.showHeader, [this] { SetHeaderShown(commands_.showHeader->isChecked()); });
    on(c.showToolBar, [this] { SetToolAreaShown(commands_.showToolBar->isChecked()); });
    on(c.showStatusBar, [this] { SetStatusBarShown(commands_.showStatusBar->isChecked()); });
    on(c.showIdColumn, [this] { SetIdColumnShown(commands_.showIdColumn->isChecked()); });
    on(c.showAuthorColumn, [this] {
        SetColumnShown(MessageGridModel::kAuthor, commands_.showAuthorColumn->isChecked());
    });
    on(c.showDateColumn,
       [this] { SetColumnShown(MessageGridModel::kDate, commands_.showDateColumn->isChecked()); });
    on(c.showAll, [this] { session_->ShowFoundView(false); });
    on(c.showFound, [this] { session_->ShowFoundView(true); });
    on(c.wordWrap, [this] {
        // The present mode is read from the pane itself, so there is no second flag to keep in
        // step. CurrentWindowState does not record the mode.
        const bool wrapped = pane_->lineWrapMode() != QTextEdit::NoWrap;
        pane_->setLineWrapMode(wrapped ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    });
    on(c.saveSettings, [this] { SaveAppSettings(); });
    on(c.sortById, [this] { ChooseSortOrder(store::SortOrder::ById); });
    on(c.sortBySubject, [this] { ChooseSortOrder(store::SortOrder::BySubject); });
    on(c.sortByDate, [this] { ChooseSortOrder(store::SortOrder::ByDate); });
    on(c.sortByAuthor, [this] { ChooseSortOrder(store::SortOrder::ByAuthor); });
    on(c.sortByThreads, [this] { ChooseSortOrder(store::SortOrder::ByThreads); });
    on(c.nextInThread, [this] { StepInThread(true); });
    on(c.priorInThread, [this] { StepInThread(false); });
    on(c.goToMessage, [this] { GoToMessage(); });
    on(c.focusFilter, [this] {
        filterBox_->Edit()->setFocus(Qt::ShortcutFocusReason);
        filterBox_->Edit()->selectAll();
    });
    on(c.bookmarks, [this] { bookmarkMenu_->popup(grid_->mapToGlobal(QPoint(0, 0))); });
    on(c.copy, [this] { pane_->copy(); });
    on(c.selectAll, [this] { pane_->selectAll(); });
    on(c.databaseInfo, [this] { DatabaseInfoCommand(); });
    on(c.about, [this] { AboutCommand(); });
    on(c.help, [this] { HelpCommand(); });
}

// The commands that need an open database, a found set, text in the pane or a selection.
void MainWindow::UpdateCommands() {
    const CommandSet& c = commands_;
    const bool open = session_->IsOpen();
    const bool found = session_->HasFoundSet();
    // Printing and selecting work on what the pane holds, so they follow its document rather than
    // the session.
    const bool paneHasText = !pane_->document()->isEmpty();
    for (QAction* action : {c.addData, c.find, c.findNextInText, c.goToMessage, c.focusFilter,
                            c.loadSelection, c.sortById, c.sortBySubject, c.sortByDate,
                            c.sortByAuthor, c.sortByThreads, c.nextInThread, c.priorInThread,
                            c.bookmarks, c.addBookmark, c.mailToAuthor, c.databaseInfo})
        action->setEnabled(open);
    for (QAction* action : {c.showAll, c.showFound, c.saveSelection}) action->setEnabled(found);
    c.copy->setEnabled(pane_->textCursor().hasSelection());
    c.selectAll->setEnabled(paneHasText);
    c.print->setEnabled(paneHasText);
    c.printPreview->setEnabled(paneHasText);
    c.overview->setEnabled(open);
    // The && keeps the cursor from being asked for its count without an open database. The exports
    // need a found set or at least one message.
    const bool hasMessage = open && session_->Cursor().RecordCount() > 0;
    c.exportMbox->setEnabled(found || hasMessage);
    c.exportPdf->setEnabled(found || hasMessage);
    c.showSource->setEnabled(session_->HasCurrent());
}

// ---------------------------------------------------------------------------------------------
// Window state

settings::WindowState MainWindow::CurrentWindowState() const {
    settings::WindowState state;
    // A maximised window is stored with the bounds it returns to.
    const bool normal = !(isMaximized() || isMinimized() || isFullScreen());
    // The || binds before the ?:, so geometry() is used for a normal window and also when Qt has
    // no valid normal bounds to offer.
    const QRect bounds = normal || !normalGeometry().isValid() ? geometry() : normalGeometry();
    state.top = bounds.top();
    state.left = bounds.left();
    state.width = bounds.width();
    state.height = bounds.height();
    state.maximized = isMaximized();
    state.toolBar = commands_.showToolBar->isChecked();
    state.statusBar = commands_.showStatusBar->isChecked();
    state.info = commands_.showHeader->isChecked();
    // A window closed before it reached its maximised size keeps the width it was to get.
    state.splitter = maximizedGridWidth_.value_or(splitter_->sizes().value(0, 240));
    for (int column = 0; column < MessageGridModel::kColumnCount; ++column) {
        state.columns[column].fieldName = MessageGridModel::FieldName(column);
        state.columns[column].visible = !grid_->isColumnHidden(column);
        state.columns[column].width = grid_->columnWidth(column);
    }
    // Order, direction and current message come from the session, so this must run while the
    // database is still open if the message is to be remembered. Without a current message
    // lastMessageId keeps its default.
    state.order = ListOrderOf(session_->Order());
    if (session_->HasCurrent()) state.lastMessageId = session_->Cursor().CurrentId();
    state.descending = session_->Direction() == store::SortDirection::Descending;
    return state;
}

// Applies bounds first, then the visible parts, the split, the columns and the sort order. The
// split needs the window's width, which is why the bounds come before it.
void MainWindow::ApplyWindowState(const settings::WindowState& state) {
    // Carried along in a variable so that the split is fitted to the normal width even when the
    // window has been asked to maximise.
    int windowWidth = width();
    if (state.status != 0) {
        // Fitted to the screen it will be on: bounds from a larger screen or taken while
        // maximised would put the title bar off the screen and leave nothing to restore to.
        const QRect stored(state.left, state.top, state.width, state.height);
        // The centre of the stored bounds chooses the screen. With left 2000 and width 800 the
        // centre lies at 2399; if the only screen is 1920 wide, no screen contains it and the
        // primary one is used.
        const QScreen* screen = QGuiApplication::screenAt(stored.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        QRect fitted = stored;
        if (screen) {
            const QRect available = screen->availableGeometry();
            const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
            const viewer::Bounds bounds = viewer::FitToScreen(
                {stored.left(), stored.top(), stored.width(), stored.height()},
                {available.left(), available.top(), available.width(), available.height()},
                {0, 0, kSensibleWidth, kSensibleHeight}, titleBar);
            fitted = QRect(bounds.left, bounds.top, bounds.width, bounds.height);
        }
        setGeometry(fitted);
        windowWidth = fitted.width();
        // Set after setGeometry, so that the fitted bounds are the ones the window returns to when
        // it is restored.
        if (state.maximized) setWindowState(windowState() | Qt::WindowMaximized);
    }
    SetToolAreaShown(state.toolBar);
    SetStatusBarShown(state.statusBar);
    SetHeaderShown(state.info);
    SetGridWidth(state.splitter, windowWidth);
    // The window reaches its maximised size only once shown; the width stored then is fitted
    // again to that size, which the normal bounds above would squeeze.
    if (state.maximized) maximizedGridWidth_ = state.splitter;
    SetColumnShown(MessageGridModel::kAuthor, state.columns[MessageGridModel::kAuthor].visible);
    SetColumnShown(MessageGridModel::kDate, state.columns[MessageGridModel::kDate].visible);
    // A negative stored width is treated as 0. For the ID column that means hidden.
    for (int column = 0; column < MessageGridModel::kColumnCount; ++column)
        grid_->setColumnWidth(column, std::max(0, state.columns[column].width));
    // Set explicitly, because sectionResized comes only when a width changes; a stored width equal
    // to the present one would leave the check as it was.
    commands_.showIdColumn->setChecked(state.columns[MessageGridModel::kId].width > 0);
    // The session holds the order from here on, and OpenDatabase passes it back in when it opens a
    // file.
    session_->SetOrder(SortOrderOf(state.order), state.descending
                                                     ? store::SortDirection::Descending
                                                     : store::SortDirection::Ascending);
}

// A grid width stored while the window was wider must not squeeze the pane away.
void MainWindow::SetGridWidth(int stored, int windowWidth) {
    // The pane gets what the fitted grid leaves. A grid of 240 in a width of 640 leaves the pane
    // 400; if less than 160 remained, the pane would still be asked for at 160.
    const int grid =
        viewer::FitGridWidth(stored, windowWidth, kGridMinimumWidth, kPaneMinimumWidth);
    splitter_->setSizes({grid, std::max(windowWidth - grid, kPaneMinimumWidth)});
}

// The platform may tell the maximised size some resizes after the window was shown, so the
// stored width is applied at each resize while maximised until it fits; a restored window or
// a splitter moved by the user ends the wait.
void MainWindow::FitMaximizedGridWidth() {
    // Called only while maximizedGridWidth_ holds a value, which resizeEvent checks; the
    // dereference below depends on that.
    if (!isMaximized()) {
        maximizedGridWidth_.reset();
        return;
    }
    // The two sides share the splitter's width without its handle: 1920 pixels with a handle of 4
    // leave 1916.
    SetGridWidth(*maximizedGridWidth_, splitter_->width() - splitter_->handleWidth());
    // The wait ends once the splitter really has the stored width. A stored 900 that does not fit
    // while the splitter is still 640 wide stays pending, and is taken at a later resize that has
    // room for it.
    if (splitter_->sizes().value(0) == *maximizedGridWidth_) maximizedGridWidth_.reset();
}

// Used by the command and by ApplyWindowState alike. The check is set here so that it is right in
// the second case too, when no one has clicked; the two methods below work the same way.
void MainWindow::SetHeaderShown(bool shown) {
    commands_.showHeader->setChecked(shown);
    infoPanel_->setVisible(shown);
}

void MainWindow::SetToolAreaShown(bool shown) {
    commands_.showToolBar->setChecked(shown);
    toolArea_->setVisible(shown);
}

void MainWindow::SetStatusBarShown(bool shown) {
    commands_.showStatusBar->setChecked(shown);
    statusBar()->setVisible(shown);
}

void MainWindow::SetIdColumnShown(bool shown) {
    // The column stays in the grid; width 0 hides it, as the settings file records it.
    grid_->setColumnWidth(MessageGridModel::kId, shown ? IdColumnWidth() : 0);
    commands_.showIdColumn->setChecked(shown);
}

// What the open database's largest ID needs in the grid's font, the cell's margins included;
// the built-in width at least.
int MainWindow::IdColumnWidth() {
    // Without a database there is no largest ID to measure, so the built-in width has to do.
    if (!session_->IsOpen()) return kIdColumnWidth;
    const int textMargin =
        grid_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid_) + 1;
    const int digits = grid_->fontMetrics().horizontalAdvance(QString::number(LargestMessageId()));
    // One pixel more for the grid's line between the cells.
    return std::max(kIdColumnWidth, digits + 2 * textMargin + 1);
}

// A shown ID column narrower than the IDs need is widened; a wider one is the user's.
void MainWindow::FitIdColumn() {
    const int width = grid_->columnWidth(MessageGridModel::kId);
    // A width of 0 means the user has hidden the column, and it stays hidden. Where the IDs need
    // 55, a column of 43 grows to 55 and one of 80 is left alone.
    if (width > 0) grid_->setColumnWidth(MessageGridModel::kId, std::max(width, IdColumnWidth()));
}

// A first start has no widths of the user's: the grid takes half the window, the built-in
// splitter at least, and the columns after the ID share what it leaves in their built-in
// proportions, so that every column shows without scrolling.
void MainWindow::FitColumnsToFirstGrid() {
    // A window 647 wide gives the grid 323; at 400 the half would be 200, so the floor of 240
    // applies.
    const int grid = std::max(240, width() / 2);
    SetGridWidth(grid, width());
    // Room for the vertical scroll bar is set aside whether or not one shows yet, so that its
    // later appearance does not cover the last column.
    const int inner = grid - 2 * grid_->frameWidth() -
                      grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
    const int rest = std::max(0, inner - grid_->columnWidth(MessageGridModel::kId));
    const auto& builtIn = settings::kBuiltInColumnWidths;
    const int shares = builtIn[1] + builtIn[2] + builtIn[3];
    // Multiplying before dividing keeps the integer shares from becoming 0, and rounding down
    // keeps their sum within rest. With proportions of 200, 200 and 150 a rest of 262 gives 95, 95
    // and 71, together 261.
    for (int column :
         {MessageGridModel::kSubject, MessageGridModel::kAuthor, MessageGridModel::kDate})
        grid_->setColumnWidth(column, rest * builtIn[column] / shares);
}

// For the author and date columns only: any column other than kAuthor would change the check of
// the date command. The ID column is hidden by its width, in SetIdColumnShown.
void MainWindow::SetColumnShown(int column, bool shown) {
    grid_->setColumnHidden(column, !shown);
    (column == MessageGridModel::kAuthor ? commands_.showAuthorColumn : commands_.showDateColumn)
        ->setChecked(shown);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first; the pending grid width is fitted after that.
    QMainWindow::resizeEvent(event);
    if (maximizedGridWidth_) FitMaximizedGridWidth();
    const int rest = statusBar()->width() - 40 - 50 - 60 - 20;
    statusPanels_[1]->setFixedWidth(std::max(0, rest));
}

bool MainWindow::event(QEvent* event) {
    // Every hint of a menu entry or control goes to status panel 1.
    if (event->type() == QEvent::StatusTip) {
        // Returning true keeps QMainWindow from showing the tip as a temporary status bar message,
        // which would cover the panels. The empty tip sent when the pointer leaves an entry clears
        // the panel.
        statusPanels_[1]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    // The event still goes on to the base class, since the change of palette concerns the rest of
    // the window as well.
    if (event->type() == QEvent::PaletteChange) FollowDesktopPalette();
    return QMainWindow::event(event);
}

// The header's colours, lighter on a dark desktop theme so that they stay readable.
void MainWindow::ColorInfoValues() {
    const bool dark = IsDarkPalette(palette());
    const char* colors[] = {dark ? "#ff8a80" : "#800000", dark ? "#8ab4f8" : "#000080",
                            dark ? "#4dd0c0" : "#008080"};
    for (int row = 0; row < 3; ++row)
        infoValues_[row]->setStyleSheet(QString("color: %1").arg(colors[row]));
}

// A switch between a light and a dark desktop while the window is open: the built-in colours
// of the header and the pane are those of the new one, and the message is drawn in them.
void MainWindow::FollowDesktopPalette() {
    // The event can arrive while BuildWindow is still at work. The info values are made before the
    // pane, so once the pane exists ColorInfoValues has its labels.
    if (pane_ == nullptr) return;
    ColorInfoValues();
    settings::FollowDesktopColors(appSettings_.display, IsDarkPalette(palette()));
    session_->RequestMessageShown();
}

void MainWindow::ShowStatusText(const QString& text) {
    statusPanels_[1]->setText(text);
    // Painted at once rather than at the next turn of the event loop, so the text is visible even
    // when long work follows the call.
    statusPanels_[1]->repaint();
}

void MainWindow::ShowRowCount() {
    statusPanels_[3]->setText(QString::number(session_->RowCount()));
}

void MainWindow::ShowDatabaseTotal() {
    ShowStatusText(ToQt(texts::DatabaseTotalText(session_->Cursor().RecordCount())));
}

void MainWindow::FocusGrid() {
    if (grid_->isEnabled() && grid_->isVisible()) grid_->setFocus();
}

void MainWindow::UpdateCaption() {
    QString caption = "Tolvaro";
    if (session_->IsOpen()) {
        QString name = PathToQt(session_->Session().DatabaseName());
        // Only the last extension is cut: "mail.2001.db" shows as "Tolvaro [mail.2001]", and a
        // name without a dot is shown whole.
        const qsizetype dot = name.lastIndexOf('.');
        if (dot >= 0) name.truncate(dot);
        caption += " [" + name + "]";
    }
    setWindowTitle(caption);
}

// ---------------------------------------------------------------------------------------------
// Databases

void MainWindow::OpenDatabase(const std::string& path) {
    try {
        // The present order is handed in, so a newly opened database is sorted as the previous one
        // was.
        session_->Open(path, session_->Order());
    } catch (const UserError& failure) {
        // The session keeps the database that was open; a file that would not open is not
        // remembered among the recent files.
        ReportFailure(texts::FailureText(failure.Details()));
        return;
    }
    ShowDatabaseTotal();
    // Remembers the path as the session holds it, not as the caller wrote it.
    AddRecentFile(session_->Session().DatabasePath());
    if (session_->OpenElsewhere()) ShowInformation(this, texts::OpenElsewhereText());
}

void MainWindow::ReloadMessages() {
    // Goes to the first message, whereas CheckOutsideChanges asks for the current one to be kept.
    ListMessages(SessionModel::Place::First);
}

void MainWindow::ListMessages(SessionModel::Place place) {
    if (!session_->IsOpen()) return;
    try {
        session_->ListMessages(place);
    } catch (const UserError& failure) {
        ReportFailure(texts::FailureText(failure.Details()));
        return;
    }
    ShowDatabaseTotal();
}

void MainWindow::CheckOutsideChanges() {
    // A nested event loop is other work under way (a search, an import, a modal dialog).
    if (!session_->IsOpen() || QThread::currentThread()->loopLevel() > 1) return;
    bool changed = false;
    try {
        changed = session_->ChangedElsewhere();
    } catch (const store::EngineError&) {
        // Asked again at the next turn; a file that can no longer be read says so when read.
        return;
    }
    // Stands outside the try block because ListMessages reports its own failures; only the
    // question whether something changed is passed over in silence.
    if (changed) ListMessages(SessionModel::Place::KeepCurrent);
}

void MainWindow::CloseDatabase() {
    session_->Close();
}

void MainWindow::CreateDatabase(const std::string& path) {
    AddRecentFile(path);
    try {
        AddRecentFile(session_->Create(path, session_->Order()));
    } catch (const UserError& failure) {
        ReportFailure(texts::FailureText(failure.Details()));
        return;
    }
    ShowDatabaseTotal();
}

void MainWindow::NewDatabaseCommand() {
    CloseDatabase();
    const QString chosen = ChooseFile(
        this,
        {Cz("Nová databáze"), PathToQt(RememberedDirectory("DataPath")), kDatabaseFilter, true});
    if (chosen.isEmpty()) return;
    RememberDirectory("DataPath", chosen);
    CreateDatabase(session::DatabaseFileName(PathFromQt(chosen)));
}

void MainWindow::OpenDatabaseCommand() {
    const QString chosen =
        ChooseFile(this, {Cz("Otevřít databázi"), PathToQt(RememberedDirectory("DataPath")),
                          kDatabaseFilter, false});
    // An empty name means that the dialog was cancelled; the open database and the remembered
    // folder then stay as they are.
    if (chosen.isEmpty()) return;
    OpenDatabase(PathFromQt(chosen));
    // Reached even when the file did not open, because OpenDatabase reports a failure and returns.
    // The next dialog then starts in the folder the user last chose from.
    RememberDirectory("DataPath", chosen);
}

std::string MainWindow::RememberedDirectory(const char* key) const {
    // The home directory is handed over as the value to fall back on. Both database dialogs use
    // the key "DataPath" and so share one folder.
    return settings::ReadPath(settingsPath_, key, PathFromQt(HomeDirectory()));
}

void MainWindow::RememberDirectory(const char* key, const QString& chosenFile) {
    try {
        // Written to the settings file right away instead of waiting for SaveAppSettings. A
        // failure is shown and goes no further, so the command that called carries on.
        settings::WritePath(settingsPath_, key, PathFromQt(QFileInfo(chosenFile).absolutePath()));
    } catch (const UserError& failure) {
        ReportFailure(texts::FailureText(failure.Details()));
    }
}

void MainWindow::AddRecentFile(const std::string& path) {
    // The menu is rebuilt only when AddRecentFile returns true, which spares the work when the
    // list has nothing new to show.
    if (recentFiles_.AddRecentFile(path)) RebuildRecentFilesMenu();
}

void MainWindow::RebuildRecentFilesMenu() {
    for (QAction* action : recentFileActions_) {
        fileMenu_->removeAction(action);
        // Not deleted directly: choosing a recent file runs OpenDatabase, which can come back here
        // through AddRecentFile while that action's own handler, and the path it holds, are still
        // in use.
        action->deleteLater();
    }
    recentFileActions_.clear();
    const QFontMetrics metrics(fileMenu_->font());
    // Handed to MinimizeName, so that the shortened name is judged by its drawn width in the
    // menu's font.
    const auto width = [&metrics](const std::string& text) {
        return metrics.horizontalAdvance(PathToQt(text));
    };
    size_t position = 0;
    for (const std::string& path : recentFiles_.Paths()) {
        const std::string shown = settings::MinimizeName(path, kRecentFileWidth, width);
        // The increment comes before use, so the entries are numbered from 1.
        auto* action = new QAction(PathToQt(settings::RecentFileCaption(++position, shown)), this);
        // The caption may hold a shortened name, so the full path is given in the status bar.
        action->setStatusTip(PathToQt(path));
        connect(action, &QAction::triggered, this,
                [this, path] { ShowFailuresOf(this, [this, &path] { OpenDatabase(path); }); });
        // Each action goes directly before the same separator, so the entries end up in the order
        // of the list.
        fileMenu_->insertAction(fileSeparator2_, action);
        recentFileActions_.push_back(action);
    }
}

void MainWindow::DatabaseInfoCommand() {
    if (!session_->IsOpen()) return;
    store::MessageStore& store = session_->Reader();
    databaseInfo_->SetSubstringIndex(
        ToQt(texts::SubstringIndexStateText(store::SubstringIndexInfoOf(store.Db()))));
    databaseInfo_->ShowFor(PathToQt(session_->Session().DatabaseName()),
                           PathToQt(session_->Session().DataDir()), store.CountRecords(),
                           session_->Session().Side().journal);
}

// The user guide stays open beside the window, so that one can read and try at once.
void MainWindow::HelpCommand() {
    // Made at the first request and then kept, with the window as its parent; later requests bring
    // back the same dialog where the reader left it.
    if (!help_) help_ = new HelpDialog(this);
    help_->show();
    // For a dialog that is already open, show() changes nothing; these two calls bring it to the
    // front and give it the keyboard.
    help_->raise();
    help_->activateWindow();
}

void MainWindow::AboutCommand() {
    AboutDialog about(this);
    // The dialog uses the pane's copy popup through LinkCommands. The connection ends with the
    // dialog, which lives only until this method returns.
    connect(&about, &AboutDialog::copyRequested, linkCommands_, &LinkCommands::ShowCopyMenu);
    about.exec();
}

// ---------------------------------------------------------------------------------------------
// The view of the cursor: grid, info panel and pane follow the current row.

// The caption names the open database; without one the grid, the pane, the info panel and the
// message's size and row count are emptied.
void MainWindow::FollowDatabase() {
    UpdateCaption();
    attachmentBar_->Clear();
    // With a database open only the ID column is fitted here; the rows are loaded by FollowView.
    if (session_->IsOpen()) {
        FitIdColumn();
        return;
    }
    model_->Reload(session_->Texts());
    messageView_->Clear();
    RefreshInfoPanel();
    statusPanels_[2]->clear();
    statusPanels_[3]->clear();
}

// The cursor told its new row before the grid's rows followed it: the grid goes there now.
void MainWindow::FollowView() {
    const bool on = session_->FoundViewShown();
    commands_.showAll->setChecked(!on);
    commands_.showFound->setChecked(on);
    // The model learns its sort column before Reload, so the reloaded rows go with the new order.
    FollowOrder();
    model_->Reload(session_->Texts());
    // Must follow Reload: the cursor's row is looked up in the model, which before that still has
    // the rows of the old view.
    SyncGridToCursor();
    if (session_->IsOpen()) ShowRowCount();
}

void MainWindow::FollowOrder() {
    OrderCommand(session_->Order())->setChecked(true);
    const int column = MessageGridModel::SortColumnOf(session_->Order());
    model_->SetSortColumn(column);
    const bool descending = session_->Direction() == store::SortDirection::Descending;
    // This only draws the arrow in the header. The rows are already in the session's order, and a
    // click on the header goes through SortByColumn.
    grid_->horizontalHeader()->setSortIndicator(
        column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void MainWindow::CurrentRowChanged() {
    // The grid and info panel follow at once, while the message text waits for the timer, so that
    // stepping quickly through the rows stays fluent.
    SyncGridToCursor();
    RefreshInfoPanel();
    RestartDisplayTimer();
}

// The grid set to the cursor's row comes back here with the row the cursor is on already.
void MainWindow::GridRowSelected(const QModelIndex& current) {
    // The view reports an invalid index when it has no current row, for instance after its rows
    // were reset; the cursor is not moved for that.
    if (!current.isValid()) return;
    const store::MessageCursor& cursor = session_->Cursor();
    // The comparison ends the circle between grid and cursor. A click on row 7 with the cursor on
    // 3 moves the cursor; SyncGridToCursor then finds the grid on 7 and only scrolls. When the
    // cursor moves first, the grid's signal arrives here with equal rows.
    if (cursor.IsOpen() && cursor.Position() != current.row()) session_->MoveTo(current.row());
}

void MainWindow::SyncGridToCursor() {
    const store::MessageCursor& cursor = session_->Cursor();
    if (!cursor.IsOpen() || cursor.Position() < 0) return;
    // The subject column is taken because no command hides it, while the ID, author and date
    // columns can be out of sight.
    const QModelIndex target = model_->index(cursor.Position(), MessageGridModel::kSubject);
    // Following the cursor scrolls the grid up and down only; the columns stay where they are.
    // A move made in the grid itself has set its row already, and is scrolled to here too.
    const int horizontal = grid_->horizontalScrollBar()->value();
    if (grid_->currentIndex().row() != target.row()) grid_->setCurrentIndex(target);
    grid_->scrollTo(target);
    // scrollTo may also move sideways to reach the subject; putting the old value back leaves the
    // columns where the user had them.
    grid_->horizontalScrollBar()->setValue(horizontal);
}

void MainWindow::RefreshInfoPanel() {
    // Cleared before the early returns, so that the address of the previous author does not remain
    // when there is no message or it cannot be read.
    infoValues_[1]->setToolTip({});
    if (!session_->HasCurrent()) {
        for (QLabel* value : infoValues_) value->clear();
        return;
    }
    store::MessageRecord row;
    try {
        row = session_->RowAt(session_->Cursor().Position());
    } catch (const store::EngineError& failure) {
        // The labels are emptied before the error is shown, so the panel does not go on showing
        // the message before.
        for (QLabel* value : infoValues_) value->clear();
        ShowError(this, ToQt(texts::MessageNotReadText(failure)));
        return;
    }
    infoValues_[0]->setText(ToQt(row.subject, session_->Texts()));
    infoValues_[1]->setText(ToQt(row.author, session_->Texts()));
    // The grid shows the name alone; here the whole field, and its address to copy by sight.
    infoValues_[1]->setToolTip(ToQt(mail::AuthorNameOf(row.author).address, session_->Texts()));
    infoValues_[2]->setText(ToQt(row.date, session_->Texts()));
}

// Each change of row starts the wait afresh. With a key held down and rows changing every 30 ms
// the timer never runs out, and only the message on which the cursor rests for 100 ms is read and
// drawn.
void MainWindow::RestartDisplayTimer() {
    displayTimer_->stop();
    displayTimer_->setInterval(100);
    displayTimer_->start();
}

void MainWindow::ShowMail() {
    if (!showEnabled_ || !session_->IsOpen() || !session_->Cursor().IsOpen()) return;
    // When the call came from messageShowRequested, a pending turn of the timer would draw the
    // same message a second time.
    displayTimer_->stop();
    const bool current = session_->HasCurrent();
    std::string mail;
    try {
        // Without a current row the text stays empty and the attachment bar gets the ID 0, so the
        // pane and bar are still updated rather than left on the old message.
        if (current) mail = session_->Current().mail;
        attachmentBar_->ShowMessage(current ? session_->Cursor().CurrentId() : 0);
    } catch (const store::EngineError& failure) {
        // Called from the display timer: the failure is told here and the pane left as it is.
        ShowError(this, ToQt(texts::MessageNotReadText(failure)));
        return;
    }
    // The window's palette, which the pane shares: on a switch of the desktop's the window has
    // the new one before its children.
    const QPalette palette = this->palette();
    const settings::DisplaySettings& display = appSettings_.display;
    // Filled by position, so the values must keep the order of DisplayStyle's fields. The four
    // formats share one type, and the compiler would not notice two of them exchanged.
    const DisplayStyle style{CharFormatOf(display.normalFont, palette),
                             CharFormatOf(display.quoteFont, palette),
                             CharFormatOf(display.hrefFont, palette),
                             CharFormatOf(display.findFont, palette),
                             session_->Search().findWords,
                             display.colorFindWords,
                             appSettings_.searchOptions.ignoreDiacritics,
                             session_->Texts()};
    // The size panel is filled from the length that Render reports through this callback, not from
    // mail.
    messageView_->Render(mail, style, [this](int64_t length) { ShowMailSize(length); });
}

void MainWindow::ShowMailSize(int64_t length) {
    statusPanels_[2]->setText(QString::fromStdString(viewer::FormatMailSize(length)));
}

}  // namespace tolvaro::gui
