// GoToNumberDialog: asks for the ID to jump to in the ID order. The dialog is kept from its first
// use to the end of the program, so the edit keeps the number typed last.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <optional>

class QPushButton;

namespace tolvaro::gui {

class NumEdit;

class GoToNumberDialog : public QDialog {
    Q_OBJECT
  public:
    explicit GoToNumberDialog(QWidget* parent = nullptr);

    // The highest number OK accepts (the largest ID of the table).
    void SetUpperBound(int bound) { upperBound_ = bound; }
    int UpperBound() const { return upperBound_; }

    // The number typed, read as "0" followed by the text; meaningful after OK.
    int Number() const;

    NumEdit* NumberEdit() const { return number_; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

    // OK closes the dialog only with a number from 1 to the upper bound; otherwise it says so
    // and the dialog stays open.
    void accept() override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void FocusNumber();

    int upperBound_ = 0;
    NumEdit* number_;
    QDialogButtonBox* buttons_ = nullptr;
};

// The text as the dialog reads it, "0" put before it, or nothing when that is no decimal number
// of the int range.
std::optional<int> ParseMessageNumber(const QString& text);

}  // namespace tolvaro::gui
