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

#include "gui/util/QtText.h"

namespace tolvaro::gui {
namespace {

// File systems of the kernel and of packaging, which hold nothing a user imports.
bool IsPseudoFileSystem(const QByteArray& type) {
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
    for (const char* system : {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var/lib"}) {
        const QString prefix = QString::fromLatin1(system);
        if (root == prefix || root.startsWith(prefix + '/'))
            return !root.startsWith(QStringLiteral("/run/media/"));
    }
    return false;
}

// The place of the combo box that holds the directory: the longest one it lies under.
int PlaceIndexOf(const QStringList& places, const QString& directory) {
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
        if (!places.contains(root)) places << root;
    }
    return places;
}

SelectDirDialog::SelectDirDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName("fSelectDir");
    setWindowTitle(Cz("Výběr adresáře"));

    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath(QDir::rootPath());
    model_->setReadOnly(true);

    lPath_ = new QLabel;
    lPath_->setObjectName("lPath");
    lPath_->setTextFormat(Qt::PlainText);
    lPath_->setFixedWidth(300);
    lPath_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lPath_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lbDirectory_ = new QTreeView;
    lbDirectory_->setObjectName("lbDirectory");
    lbDirectory_->setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) lbDirectory_->hideColumn(column);
    lbDirectory_->header()->hide();
    lbDirectory_->setFixedSize(300, 260);
    lbDirectory_->setUniformRowHeights(true);
    connect(lbDirectory_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { SelectionChanged(); });
    connect(lbDirectory_, &QTreeView::doubleClicked, lbDirectory_, &QTreeView::expand);

    cbDrive_ = new QComboBox;
    cbDrive_->setObjectName("cbDrive");
    for (const QString& place : Places()) {
        const QString caption =
            place == QDir::homePath() ? Cz("Domovský adresář (") + place + ")" : place;
        cbDrive_->addItem(caption, place);
    }
    cbDrive_->setFixedWidth(300);
    connect(cbDrive_, &QComboBox::activated, this, &SelectDirDialog::PlaceChosen);

    btOK_ = new QPushButton("OK");
    btOK_->setObjectName("btOK");
    btOK_->setDefault(true);
    btCancel_ = new QPushButton(Cz("&Zrušit"));
    btCancel_->setObjectName("BitBtn2");
    connect(btOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOK_);
    buttons->addWidget(btCancel_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->addWidget(lPath_);
    layout->addWidget(lbDirectory_);
    layout->addWidget(cbDrive_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    SetDirectory(QDir::currentPath());
}

QString SelectDirDialog::SelectDirectory(QWidget* parent, const QString& initial) {
    SelectDirDialog dialog(parent);
    if (!initial.isEmpty()) dialog.SetDirectory(initial);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.Directory();
}

void SelectDirDialog::SetDirectory(const QString& directory) {
    const QFileInfo info(directory);
    if (!info.isDir()) return;
    const QModelIndex index = model_->index(QDir::cleanPath(info.absoluteFilePath()));
    if (!index.isValid()) return;
    for (QModelIndex above = index.parent(); above.isValid(); above = above.parent())
        lbDirectory_->expand(above);
    lbDirectory_->setCurrentIndex(index);
    lbDirectory_->scrollTo(index, QAbstractItemView::PositionAtCenter);
    SelectionChanged();
}

QString SelectDirDialog::Directory() const {
    const QModelIndex current = lbDirectory_->currentIndex();
    return current.isValid() ? model_->filePath(current) : QString();
}

void SelectDirDialog::SelectionChanged() {
    const QString directory = Directory();
    lPath_->setText(directory);
    lPath_->setToolTip(directory);
    btOK_->setEnabled(!directory.isEmpty());
    SyncPlaceBox(directory);
}

void SelectDirDialog::PlaceChosen(int index) {
    SetDirectory(cbDrive_->itemData(index).toString());
    lbDirectory_->expand(lbDirectory_->currentIndex());
}

void SelectDirDialog::SyncPlaceBox(const QString& directory) {
    QStringList places;
    for (int index = 0; index < cbDrive_->count(); ++index)
        places << cbDrive_->itemData(index).toString();
    cbDrive_->setCurrentIndex(PlaceIndexOf(places, directory));
}

}  // namespace tolvaro::gui
