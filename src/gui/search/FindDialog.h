// FindDialog: the search dialog. The user writes the expression (with the history of earlier ones
// at hand), chooses case and subject scanning, the extended conditions and the limit, and how
// much of the table to search. It is created once with the main window and keeps its values
// from one search to the next, except that the method goes back to the first item each time.
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/search/SearchRequest.h"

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

    // The drop-down history of cbFindWord (code page 1250, the most recent first). The typed
    // expression stays as it is.
    void SetHistory(const std::vector<std::string>& history);
    // Searching within the found messages and continuing need a found set.
    void SetFoundSetAvailable(bool available) { foundSetAvailable_ = available; }

    // The values as the search run takes them.
    search::SearchRequest Request() const;
    // The expression as typed, in code page 1250.
    std::string ExpressionText() const;

    QTabWidget* Pages() const { return pcFind_; }
    QComboBox* FindWord() const { return cbFindWord_; }
    QCheckBox* CaseSensitive() const { return cbCaseSensitiv_; }
    QCheckBox* IgnoreDiacritics() const { return cbIgnoreDiacritics_; }
    QCheckBox* SubjectToo() const { return cbSubjectToo_; }
    QCheckBox* Special() const { return cbSpecial_; }
    QCheckBox* ExtendedMirror() const { return cbSpec_; }
    QLineEdit* SubjectEdit() const { return edSubject_; }
    QComboBox* SubjectMode() const { return cbSubject_; }
    QLineEdit* FromEdit() const { return edFrom_; }
    QComboBox* FromMode() const { return cbFrom_; }
    QLineEdit* DateEdit() const { return edDate_; }
    QComboBox* DateMode() const { return cbDate_; }
    NumEdit* Count() const { return neCount_; }
    QRadioButton* MethodItem(int method) const { return rgMethod_[method]; }
    QPushButton* OkButton() const { return btOK_; }
    QPushButton* CancelButton() const { return btCancel_; }
    // The controls of the "Rozšířené" tab that follow the extended mode, labels included.
    const std::vector<QWidget*>& ConditionControls() const { return conditionControls_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* BuildNormalTab();
    QWidget* BuildSpecialTab();
    QWidget* BuildMethodTab();

    void FormActivate();
    void cbSpecialClick();
    void cbSpecClick();
    void EnableConditions(bool enabled);

    bool foundSetAvailable_ = false;
    std::vector<QWidget*> conditionControls_;

    QTabWidget* pcFind_;
    QComboBox* cbFindWord_ = nullptr;
    QCheckBox* cbCaseSensitiv_ = nullptr;
    QCheckBox* cbIgnoreDiacritics_ = nullptr;
    QCheckBox* cbSubjectToo_ = nullptr;
    QCheckBox* cbSpecial_ = nullptr;
    QCheckBox* cbSpec_ = nullptr;
    QLineEdit* edSubject_ = nullptr;
    QComboBox* cbSubject_ = nullptr;
    QLineEdit* edFrom_ = nullptr;
    QComboBox* cbFrom_ = nullptr;
    QLineEdit* edDate_ = nullptr;
    QComboBox* cbDate_ = nullptr;
    NumEdit* neCount_ = nullptr;
    QRadioButton* rgMethod_[3] = {};
    QPushButton* btOK_;
    QPushButton* btCancel_;
};

}  // namespace tolvaro::gui
