// DatabaseInfoDialog: name, directory and row count of the open database, and its journal: how the
// database was created and filled.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolvaro::gui {

class DatabaseInfoDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DatabaseInfoDialog(QWidget* parent = nullptr);

    // Fills the dialog and shows it modally. The count is the caller's fresh count of rows.
    void ShowFor(const QString& name, const QString& path, qint64 count,
                 const std::vector<std::string>& journalCp1250);

    // Fills the dialog without showing it; journal lines are code page 1250.
    void Fill(const QString& name, const QString& path, qint64 count,
              const std::vector<std::string>& journalCp1250);

    QLabel* NameLabel() const { return name_; }
    QLabel* PathLabel() const { return path_; }
    // The substring index's line: "není" or its size and state.
    void SetSubstringIndex(const QString& state);

    QLabel* RecordCountLabel() const { return recordCount_; }
    QLabel* SubstringIndexLabel() const { return substringIndex_; }
    QPlainTextEdit* JournalBox() const { return comment_; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* name_;
    QLabel* path_;
    QLabel* recordCount_;
    QLabel* substringIndex_;
    QPlainTextEdit* comment_;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tolvaro::gui
