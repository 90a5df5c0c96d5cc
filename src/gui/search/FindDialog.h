// FindDialog: the search dialog. The user writes the expression (with the history of earlier ones
// at hand), chooses case and subject scanning, the extended conditions and the limit, and how
// much of the table to search. It is created once with the main window and keeps its values
// from one search to the next, except that the method goes back to the first item each time.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <string>
#include <vector>

#include "core/search/SearchRequest.h"
#include "core/util/TextEncoding.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace tolvaro::gui {

class NumEdit;

class FindDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FindDialog(QWidget* parent = nullptr);

    // The drop-down history of the expression (code page 1250, the most recent first). The typed
    // expression stays as it is.
    void SetHistory(const std::vector<std::string>& history);
    // Searching within the found messages and continuing need a found set.
    void SetFoundSetAvailable(bool available) { foundSetAvailable_ = available; }

    // The encoding of the open database, in which the typed texts reach the search; code page
    // 1250 until set.
    void SetTexts(TextEncoding texts) { texts_ = texts; }
    // The values as the search run takes them.
    search::SearchRequest Request() const;
    // The expression as typed, in the database's encoding.
    std::string ExpressionText() const;

    QTabWidget* Pages() const { return pages_; }
    QComboBox* FindWord() const { return expression_; }
    QCheckBox* CaseSensitive() const { return caseSensitive_; }
    QCheckBox* IgnoreDiacritics() const { return ignoreDiacritics_; }
    QCheckBox* SubjectToo() const { return subjectToo_; }
    QCheckBox* Special() const { return extended_; }
    QCheckBox* ExtendedMirror() const { return extendedMirror_; }
    QLineEdit* SubjectEdit() const { return subjectText_; }
    QComboBox* SubjectMode() const { return subjectMode_; }
    QLineEdit* FromEdit() const { return authorText_; }
    QComboBox* FromMode() const { return authorMode_; }
    QLineEdit* DateEdit() const { return dateText_; }
    QComboBox* DateMode() const { return dateMode_; }
    NumEdit* Count() const { return limit_; }
    QRadioButton* MethodItem(int method) const { return methodItems_[method]; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }
    // The controls of the "Rozšířené" tab that follow the extended mode, labels included.
    const std::vector<QWidget*>& ConditionControls() const { return conditionControls_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildNormalTab();
    QWidget* BuildSpecialTab();
    QWidget* BuildMethodTab();

    void PrepareForShowing();
    void ExtendedToggledOnGeneralPage();
    void ExtendedToggledOnConditionsPage();
    void EnableConditions(bool enabled);

    bool foundSetAvailable_ = false;
    TextEncoding texts_ = TextEncoding::Cp1250;
    std::vector<QWidget*> conditionControls_;

    QTabWidget* pages_;
    QComboBox* expression_ = nullptr;
    QCheckBox* caseSensitive_ = nullptr;
    QCheckBox* ignoreDiacritics_ = nullptr;
    QCheckBox* subjectToo_ = nullptr;
    QCheckBox* extended_ = nullptr;
    QCheckBox* extendedMirror_ = nullptr;
    QLineEdit* subjectText_ = nullptr;
    QComboBox* subjectMode_ = nullptr;
    QLineEdit* authorText_ = nullptr;
    QComboBox* authorMode_ = nullptr;
    QLineEdit* dateText_ = nullptr;
    QComboBox* dateMode_ = nullptr;
    NumEdit* limit_ = nullptr;
    QRadioButton* methodItems_[3] = {};
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tolvaro::gui
