// NewBookmarkDialog: the small dialog that asks for a name, for a new bookmark, a new folder of the
// bookmark editor or a bookmark's new name. It is created on its first use and kept, so its
// field keeps the last text unless the caller fills it first.
#pragma once

#include <QDialog>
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

    QLabel* PromptLabel() const { return Label1_; }
    QLineEdit* NameField() const { return edNazev_; }
    QPushButton* OkButton() const { return btOK_; }
    QPushButton* CancelButton() const { return btCancel_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLabel* Label1_;
    QLineEdit* edNazev_;
    QPushButton* btOK_;
    QPushButton* btCancel_;
};

}  // namespace tolvaro::gui
