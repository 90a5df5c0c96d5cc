// SelectDirDialog, "Výběr adresáře": the program's small directory chooser. A tree of directories
// with the selected one spelled out above it, and a box of places (the file-system root, the
// home directory, mounted volumes) that moves the tree to another one.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <QStringList>

class QComboBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QTreeView;

namespace tolvaro::gui {

class SelectDirDialog : public QDialog {
    Q_OBJECT

  public:
    explicit SelectDirDialog(QWidget* parent = nullptr);

    // The chosen directory, or an empty string when the user cancels. An empty or unusable
    // initial directory starts at the process's current directory.
    static QString SelectDirectory(QWidget* parent, const QString& initial);

    // Selects the directory in the tree; one that does not exist leaves the selection alone.
    void SetDirectory(const QString& directory);
    // The directory selected in the tree, without a trailing "/" except for the root.
    QString Directory() const;

    QLabel* PathLabel() const { return path_; }
    QTreeView* DirectoryTree() const { return tree_; }
    QComboBox* PlaceBox() const { return places_; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

    // The places a user expects to start from: "/", the home directory, then the mounted
    // volumes a person keeps files on (pseudo and system file systems left out), each once.
    static QStringList Places();

  private:
    void SelectionChanged();
    void PlaceChosen(int index);
    void SyncPlaceBox(const QString& directory);

    QFileSystemModel* model_;
    QLabel* path_;
    QTreeView* tree_;
    QComboBox* places_;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tolvaro::gui
