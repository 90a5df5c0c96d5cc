// KindDialog, "Výběr druhu vstupních dat": which kind of input an import reads. The import
// command keeps one for the program's life, so it offers the kind chosen last time.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <functional>
#include <optional>
#include <vector>

#include "core/import/InputKind.h"

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace tolvaro::gui {

class KindDialog : public QDialog {
    Q_OBJECT

  public:
    explicit KindDialog(QWidget* parent = nullptr);

    import::InputKind Kind() const;
    void SetKind(import::InputKind kind);

    QGroupBox* KindGroup() const { return kinds_; }
    QRadioButton* KindItem(int index) const { return items_[index]; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

  private:
    QGroupBox* kinds_;
    std::vector<QRadioButton*> items_;  // one a registered kind, in their order
    QDialogButtonBox* buttons_ = nullptr;
};

// The kind selected when the user pressed OK, nothing otherwise; through the prompts of the
// dialog's window (UserPrompts::ChooseKind).
std::optional<import::InputKind> ChooseKind(KindDialog& dialog);
// Shows the dialog modally, as the real prompts do.
std::optional<import::InputKind> ChooseKindWithDialog(KindDialog& dialog);

}  // namespace tolvaro::gui
