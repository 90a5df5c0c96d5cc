#include "gui/settings/EditBookmarksDialog.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "gui/settings/NewBookmarkDialog.h"
#include "gui/util/Icons.h"
#include "gui/util/MessageBoxes.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

constexpr int kFolderRole = Qt::UserRole;

}  // namespace

// ---------------------------------------------------------------------------------------------
// tvBook

bool BookmarkTreeWidget::IsFolderItem(const QTreeWidgetItem* item) {
    return item && item->data(0, kFolderRole).toBool();
}

void BookmarkTreeWidget::MarkItem(QTreeWidgetItem* item, bool folder) {
    item->setData(0, kFolderRole, folder);
}

bool BookmarkTreeWidget::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    QTreeWidgetItem* item = itemFromIndex(index);
    // A click on the selected label waits for a possible double click in the base class, which
    // then asks again with every trigger; only that second request opens the name dialog.
    if (item && !IsFolderItem(item) && trigger != SelectedClicked) {
        const bool asked = trigger == AllEditTriggers || (editTriggers() & trigger);
        if (asked && bookmarkEditRequested) bookmarkEditRequested(item);
        // The request was answered, by the name dialog instead of an editor.
        return asked;
    }
    return QTreeWidget::edit(index, trigger, event);
}

void BookmarkTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    if (event->source() != this) return event->ignore();
    QTreeWidget::dragEnterEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void BookmarkTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (event->source() != this) return event->ignore();
    // The base class draws the drop indicator; whether the drop moves anything is the dialog's
    // decision, so it is accepted anywhere over the tree.
    QTreeWidget::dragMoveEvent(event);
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void BookmarkTreeWidget::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    setState(NoState);
    if (dropped) dropped(event->position().toPoint());
    // Reported as a copy: a move would make the drag's source remove the selected items, which
    // the dialog has already put where they belong.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// The dialog

EditBookmarksDialog::EditBookmarksDialog(QWidget* parent, NewBookmarkDialog& nameDialog)
    : QDialog(parent), nameDialog_(nameDialog) {
    setObjectName("fEditMenuBook");
    setWindowTitle(Cz("Editace záložek"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setMinimumSize(355, 275);
    resize(420, 330);

    tvBook_ = new BookmarkTreeWidget(this);
    tvBook_->setObjectName("tvBook");
    tvBook_->setHeaderHidden(true);
    tvBook_->setColumnCount(1);
    tvBook_->setSelectionMode(QAbstractItemView::SingleSelection);
    tvBook_->setDragEnabled(true);
    tvBook_->setAcceptDrops(true);
    tvBook_->setDropIndicatorShown(true);
    tvBook_->setDragDropMode(QAbstractItemView::InternalMove);
    tvBook_->setEditTriggers(QAbstractItemView::SelectedClicked);
    tvBook_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The selection stays visible while a button has the focus.
    QPalette palette = tvBook_->palette();
    palette.setBrush(QPalette::Inactive, QPalette::Highlight,
                     palette.brush(QPalette::Active, QPalette::Highlight));
    palette.setBrush(QPalette::Inactive, QPalette::HighlightedText,
                     palette.brush(QPalette::Active, QPalette::HighlightedText));
    tvBook_->setPalette(palette);

    tvBook_->bookmarkEditRequested = [this](QTreeWidgetItem* item) { RenameBookmark(item); };
    tvBook_->dropped = [this](const QPoint& at) { DropAt(at); };
    connect(tvBook_, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { FolderRenamed(item); });
    connect(tvBook_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { ExpansionChanged(item, true); });
    connect(tvBook_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { ExpansionChanged(item, false); });
    connect(tvBook_, &QTreeWidget::currentItemChanged, this, [this] { UpdateActions(); });

    BuildActions();

    auto button = [this](const char* name, const char* caption) {
        auto* created = new QPushButton(Cz(caption), this);
        created->setObjectName(name);
        created->setAutoDefault(false);
        return created;
    };
    btLeft = button("btLeft", "Doleva");
    btUP = button("btUP", "&Nahoru");
    btDown = button("btDown", "&Dolů");
    btNewFolder = button("btNewFolder", "&Nová");
    btDel = button("btDel", "&Smazat");
    btOK = button("btOK", "&OK");
    btOK->setDefault(true);
    btCancel = button("btCancel", "&Zrušit");

    connect(btLeft, &QPushButton::clicked, this, [this] { MoveLeft(); });
    connect(btUP, &QPushButton::clicked, this, [this] { MoveUp(); });
    connect(btDown, &QPushButton::clicked, this, [this] { MoveDown(); });
    connect(btNewFolder, &QPushButton::clicked, this, [this] { NewFolder(); });
    connect(btDel, &QPushButton::clicked, this, [this] { Delete(); });
    connect(btOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* moving : {btLeft, btUP, btDown}) buttons->addWidget(moving);
    buttons->addSpacing(12);
    buttons->addWidget(btNewFolder);
    buttons->addWidget(btDel);
    buttons->addStretch(1);
    buttons->addWidget(btOK);
    buttons->addWidget(btCancel);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tvBook_, 1);
    layout->addLayout(buttons);
}

void EditBookmarksDialog::BuildActions() {
    auto action = [this](const char* name, const char* caption, QKeySequence key,
                         void (EditBookmarksDialog::*command)()) {
        auto* created = new QAction(Cz(caption), this);
        created->setObjectName(name);
        created->setShortcut(key);
        addAction(created);
        connect(created, &QAction::triggered, this, [this, command] { (this->*command)(); });
        return created;
    };
    acbNewFolder = action("acbNewFolder", "&Nová složka", QKeySequence(Qt::Key_Insert),
                          &EditBookmarksDialog::NewFolder);
    acbRename =
        action("acbRename", "&Přejmenovat", QKeySequence(Qt::Key_F2), &EditBookmarksDialog::Rename);
    acbDelete =
        action("acbDelete", "&Smazat", QKeySequence(Qt::Key_Delete), &EditBookmarksDialog::Delete);
    acLeft = action("acLeft", "Doleva", {}, &EditBookmarksDialog::MoveLeft);
    acUp = action("acUp", "&Nahoru", {}, &EditBookmarksDialog::MoveUp);
    acDown = action("acDown", "&Dolů", {}, &EditBookmarksDialog::MoveDown);
    acbNewFolder->setIcon(CommandIcon("bookmarks"));

    pmEdBook_ = new QMenu(this);
    pmEdBook_->setObjectName("pmEdBook");
    pmEdBook_->addActions({acbNewFolder, acbRename, acbDelete});
    pmEdBook_->addSeparator();
    pmEdBook_->addActions({acLeft, acUp, acDown});
    connect(tvBook_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateActions();
        pmEdBook_->popup(tvBook_->viewport()->mapToGlobal(at));
    });
}

bool EditBookmarksDialog::Edit(settings::BookmarkTree& menu) {
    FillTreeFromMenu(menu);
    if (exec() != QDialog::Accepted) return false;
    ApplyTreeToMenu(menu);
    return true;
}

void EditBookmarksDialog::FillTreeFromMenu(const settings::BookmarkTree& menu) {
    tree_ = settings::FillTreeFromMenu(menu);
    Rebuild({});
}

void EditBookmarksDialog::ApplyTreeToMenu(settings::BookmarkTree& menu) const {
    settings::ApplyTreeToMenu(tree_, menu);
}

void EditBookmarksDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    tvBook_->setFocus();
}

// ---------------------------------------------------------------------------------------------
// The tree widget as a picture of the tree

void EditBookmarksDialog::Rebuild(const settings::NodePath& selected) {
    rebuilding_ = true;
    tvBook_->clear();
    AddItems(tree_, nullptr);
    tvBook_->setCurrentItem(ItemAt(selected));
    rebuilding_ = false;
    UpdateActions();
}

void EditBookmarksDialog::AddItems(const std::vector<settings::BookmarkNode>& nodes,
                                   QTreeWidgetItem* parent) {
    for (const settings::BookmarkNode& node : nodes) {
        auto* item = new QTreeWidgetItem({ToQt(node.label)});
        item->setIcon(0, node.folder ? CommandIcon("bookmarks") : BookmarkIcon());
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        BookmarkTreeWidget::MarkItem(item, node.folder);
        if (parent)
            parent->addChild(item);
        else
            tvBook_->addTopLevelItem(item);
        AddItems(node.children, item);
        item->setExpanded(node.expanded);
    }
}

QTreeWidgetItem* EditBookmarksDialog::ItemAt(const settings::NodePath& path) const {
    QTreeWidgetItem* item = nullptr;
    for (const size_t index : path) {
        const int row = static_cast<int>(index);
        item = item ? item->child(row) : tvBook_->topLevelItem(row);
        if (!item) return nullptr;
    }
    return item;
}

settings::NodePath EditBookmarksDialog::PathOf(QTreeWidgetItem* item) const {
    settings::NodePath path;
    for (; item; item = item->parent()) {
        const int row = item->parent() ? item->parent()->indexOfChild(item)
                                       : tvBook_->indexOfTopLevelItem(item);
        path.insert(path.begin(), static_cast<size_t>(row));
    }
    return path;
}

settings::NodePath EditBookmarksDialog::SelectedPath() const {
    return PathOf(tvBook_->currentItem());
}

void EditBookmarksDialog::SelectPath(const settings::NodePath& path) {
    tvBook_->setCurrentItem(ItemAt(path));
}

void EditBookmarksDialog::ExpansionChanged(QTreeWidgetItem* item, bool expanded) {
    if (settings::BookmarkNode* node = settings::NodeAt(tree_, PathOf(item)))
        node->expanded = expanded;
}

void EditBookmarksDialog::UpdateActions() {
    const settings::NodePath selected = SelectedPath();
    acbRename->setEnabled(!selected.empty());
    acbDelete->setEnabled(!selected.empty());
    acUp->setEnabled(settings::HasPreviousSibling(tree_, selected));
    acDown->setEnabled(settings::HasNextSibling(tree_, selected));
    acLeft->setEnabled(selected.size() > 1);
}

// ---------------------------------------------------------------------------------------------
// Commands

void EditBookmarksDialog::NewFolder() {
    const QString name = nameDialog_.AskName(Cz("Nová složka"), Cz("Název nové složky:"));
    if (name.isEmpty()) return;
    Rebuild(settings::AddFolderNode(tree_, SelectedPath(), ToCp1250(name)));
}

void EditBookmarksDialog::Rename() {
    if (QTreeWidgetItem* item = tvBook_->currentItem()) tvBook_->editItem(item);
}

void EditBookmarksDialog::RenameBookmark(QTreeWidgetItem* item) {
    const settings::NodePath path = PathOf(item);
    settings::BookmarkNode* node = settings::NodeAt(tree_, path);
    if (!node) return;
    const settings::BookmarkLabelParts parts = settings::SplitBookmarkLabel(node->label);
    nameDialog_.NameField()->setText(ToQt(parts.name));
    const QString name = nameDialog_.AskName(Cz("Přejmenování záložky"), Cz("Nové jméno záložky:"));
    if (name.isEmpty()) return;
    node->label = settings::BookmarkLabel(ToCp1250(name), parts.id);
    Rebuild(path);
}

void EditBookmarksDialog::FolderRenamed(QTreeWidgetItem* item) {
    if (rebuilding_) return;
    settings::BookmarkNode* node = settings::NodeAt(tree_, PathOf(item));
    if (!node || !node->folder) return;
    node->label = ToCp1250(item->text(0));
    // Characters the code page lacks show as they will be kept.
    rebuilding_ = true;
    item->setText(0, ToQt(node->label));
    rebuilding_ = false;
}

void EditBookmarksDialog::Delete() {
    const settings::NodePath selected = SelectedPath();
    if (selected.empty()) return;
    if (!AskYesNo(this, Cz("Opravdu chcete smazat vybranou položku?"))) return;
    Rebuild(settings::DeleteNode(tree_, selected));
}

void EditBookmarksDialog::MoveUp() {
    const settings::NodePath selected = SelectedPath();
    if (!selected.empty()) Rebuild(settings::MoveNodeUp(tree_, selected));
}

void EditBookmarksDialog::MoveDown() {
    const settings::NodePath selected = SelectedPath();
    if (!selected.empty()) Rebuild(settings::MoveNodeDown(tree_, selected));
}

void EditBookmarksDialog::MoveLeft() {
    const settings::NodePath selected = SelectedPath();
    if (!selected.empty()) Rebuild(settings::MoveNodeLeft(tree_, selected));
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

settings::DropPlace EditBookmarksDialog::DropPlaceAt(const QPoint& at,
                                                     settings::NodePath& target) const {
    QTreeWidgetItem* item = tvBook_->itemAt(at);
    target = PathOf(item);
    // Every row spans the whole width, so a point on no item lies below the last one.
    if (!item) return settings::DropPlace::BelowLast;

    const QRect cell = tvBook_->visualItemRect(item);
    if (at.x() < cell.left()) {
        const bool onButton =
            item->childCount() > 0 && at.x() >= cell.left() - tvBook_->indentation();
        return onButton ? settings::DropPlace::Elsewhere : settings::DropPlace::Indent;
    }
    const QStyle* style = tvBook_->style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tvBook_) + 1;
    const int icon = tvBook_->iconSize().isValid()
                         ? tvBook_->iconSize().width()
                         : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, tvBook_);
    const int labelRight =
        cell.left() + 4 * margin + icon + tvBook_->fontMetrics().horizontalAdvance(item->text(0));
    return at.x() <= labelRight ? settings::DropPlace::OnLabel : settings::DropPlace::Elsewhere;
}

void EditBookmarksDialog::DropAt(const QPoint& at) {
    settings::NodePath target;
    const settings::DropPlace place = DropPlaceAt(at, target);
    if (const auto moved = settings::DropNode(tree_, SelectedPath(), target, place))
        Rebuild(*moved);
}

}  // namespace tolvaro::gui
