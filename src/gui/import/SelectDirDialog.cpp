/*
 * Lets the user pick one directory from a tree, with a combo box of starting places kept in step
 * with it. The tree's current index is the only record of the choice: SetDirectory moves it,
 * Directory reads it back as a path, and SelectionChanged copies it to the label, the OK button
 * and the box. A place picked in the box also goes through SetDirectory, so both routes end in the
 * same refresh.
 */
#include "gui/import/SelectDirDialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>

#include "gui/util/DialogButtons.h"
#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

// File systems of the kernel and of packaging, which hold nothing a user imports.
bool IsPseudoFileSystem(const QByteArray& type) {
    // Types are compared by exact name, so a FUSE type other than the two listed here still counts
    // as a place.
    static const QSet<QByteArray> pseudo = {
        "autofs",      "binfmt_misc",    "bpf",      "cgroup",   "cgroup2", "configfs",
        "debugfs",     "devpts",         "devtmpfs", "efivarfs", "fusectl", "hugetlbfs",
        "mqueue",      "nsfs",           "overlay",  "proc",     "pstore",  "ramfs",
        "rpc_pipefs",  "securityfs",     "squashfs", "sysfs",    "tmpfs",   "tracefs",
        "fuse.portal", "fuse.gvfsd-fuse"};
    return pseudo.contains(type);
}

// System mount points are no places either; removable media under /run/media are.
bool IsSystemMountPoint(const QString& root) {
    // The added slash keeps whole path components apart: "/run/media/usb" falls under "/run" and
    // is let through by the exception, "/run/lock" is rejected, and "/runner" matches nothing.
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib"}) {
        const QString prefix = QString::fromLatin1(system);
        if (root == prefix || root.startsWith(prefix + '/'))
            return !root.startsWith(QStringLiteral("/run/media/"));
    }
    return false;
}

// The place of the combo box that holds the directory: the longest one it lies under.
int PlaceIndexOf(const QStringList& places, const QString& directory) {
    // With the places "/", "/home/u" and "/home/u/data", the directory "/home/u/data/x" gives 2,
    // while "/home/u2" falls back to 0, because "/home/u/" is no prefix of it. The root needs its
    // own test, since adding a slash to it would give "//".
    int best = 0;
    qsizetype bestLength = -1;
    for (int index = 0; index < places.size(); ++index) {
        const QString& place = places[index];
        const bool under = directory == place || place == "/" || directory.startsWith(place + '/');
        if (under && place.size() > bestLength) {
            best = index;
            bestLength = place.size();
        }
    }
    return best;
}

}  // namespace

QStringList SelectDirDialog::Places() {
    QStringList places = {QDir::rootPath(), QDir::homePath()};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady()) continue;
        const QString root = volume.rootPath();
        if (IsPseudoFileSystem(volume.fileSystemType()) || IsSystemMountPoint(root)) continue;
        // The root volume is in the list from the start, and so is a home directory that is a
        // mount point itself; without this test they would be listed twice.
        if (!places.contains(root)) places << root;
    }
    return places;
}

SelectDirDialog::SelectDirDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("selectDirDialog");
    setWindowTitle(Cz("Výběr adresáře"));

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QDir::rootPath());
    model_->setReadOnly(true);

    path_ = new QLabel;
    path_->setObjectName("path");
    path_->setTextFormat(Qt::PlainText);
    path_->setFixedWidth(300);
    path_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    path_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    tree_ = new QTreeView;
    tree_->setObjectName("directories");
    tree_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    tree_->setFixedSize(300, 260);
    tree_->setUniformRowHeights(true);
    // This has to follow setModel, which gives the view a new selection model; a connection made
    // earlier would stay with the old one.
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    connect(tree_, &QTreeView::doubleClicked, tree_, &QTreeView::expand);

    places_ = new QComboBox;
    places_->setObjectName("places");
    for (const QString& place : Places()) {
        const QString caption =
            place == QDir::homePath() ? Cz("Domovský adresář (") + place + ")" : place;
        // The bare path travels as item data, because the caption of the home directory has words
        // around it.
        places_->addItem(caption, place);
    }
    places_->setFixedWidth(300);
    // The activated signal comes only from the user's choice, so SyncPlaceBox can set the index
    // without throwing the tree back to the place itself.
    connect(places_, &QComboBox::activated, this, &SelectDirDialog::PlaceChosen);

    buttons_ = DialogButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(path_);
    layout->addWidget(tree_);
    layout->addWidget(places_);
    layout->addWidget(buttons_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Comes last because it leads to SelectionChanged, which uses the label, the buttons and the
    // combo box.
    SetDirectory(QDir::currentPath());
}

QString SelectDirDialog::SelectDirectory(QWidget* parent, const QString& initial) {
    SelectDirDialog dialog(parent);
    // If SetDirectory refuses the initial directory, the current directory set by the constructor
    // stays selected.
    if (!initial.isEmpty()) dialog.SetDirectory(initial);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.Directory();
}

void SelectDirDialog::SetDirectory(const QString& directory) {
    const QFileInfo info(directory);
    if (!info.isDir()) return;
    const QModelIndex index = model_->index(QDir::cleanPath(info.absoluteFilePath()));
    if (!index.isValid()) return;
    // Opens each ancestor up to the top, so that the selected row is visible and can be scrolled
    // to.
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        tree_->expand(above);
    tree_->setCurrentIndex(index);
    tree_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    // currentChanged stays silent when the directory was already current. The direct call still
    // brings the box back in line, for example after the user picks a place that is already
    // selected.
    SelectionChanged();
}

QString SelectDirDialog::Directory() const {
    const QModelIndex current = tree_->currentIndex();
    return current.isValid() ? model_->filePath(current) : QString();
}

void SelectDirDialog::SelectionChanged() {
    const QString directory = Directory();
    path_->setText(directory);
    path_->setToolTip(directory);
    OkButton()->setEnabled(!directory.isEmpty());
    SyncPlaceBox(directory);
}

void SelectDirDialog::PlaceChosen(int index) {
    SetDirectory(places_->itemData(index).toString());
    // SetDirectory expands only the ancestors; this also opens the place to show its
    // subdirectories.
    tree_->expand(tree_->currentIndex());
}

void SelectDirDialog::SyncPlaceBox(const QString& directory) {
    QStringList places;
    // The list is read back from the box rather than from Places(), whose answer can change as
    // volumes come and go, so the index found is a valid row of this box.
    for (int index = 0; index < places_->count(); ++index)
        places << places_->itemData(index).toString();
    places_->setCurrentIndex(PlaceIndexOf(places, directory));
}

}  // namespace tolvaro::gui
