// NewBookmarkDialog: the small dialog that asks for a name, for a new bookmark, a new folder of the
// bookmark editor or a bookmark's new name. It is created on its first use and kept, so its
// field keeps the last text unless the caller fills it first.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tolvaro::gui {

class NewBookmarkDialog : public QDialog {
    Q_OBJECT
  public:
    explicit NewBookmarkDialog(QWidget* parent = nullptr);

    // Shows the dialog modally with the title and prompt; the field's text after OK, an empty
    // text after "&Zrušit", Esc or the close box.
    QString AskName(const QString& title, const QString& prompt);

    QLabel* PromptLabel() const { return nameLabel_; }
    QLineEdit* NameField() const { return name_; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* nameLabel_;
    QLineEdit* name_;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tolvaro::gui
