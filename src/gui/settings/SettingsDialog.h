// SettingsDialog "Nastavení": the form over AppSettings. It has no copy of the settings: every
// change made in it is a change of the settings at once, so OK and "Storno" differ only in
// whether the caller writes the settings file. The search history it can clear belongs to the
// open database, so the form asks the caller to clear it.
#pragma once

#include <QDialog>
#include <functional>

#include "core/settings/AppSettings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace tolvaro::gui {

class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    SettingsDialog(settings::AppSettings& settings, std::function<void()> clearHistory,
                   QWidget* parent = nullptr);

    // Brings the controls in line with the settings; called before every showing.
    void ShowSettings();

    // The controls, for the tests.
    QLabel* lExample() const { return lExample_; }
    QListWidget* lbRe() const { return lbRe_; }
    QLineEdit* edRe() const { return edRe_; }
    QPushButton* Button1() const { return button1_; }
    QPushButton* btDel() const { return btDel_; }
    QPushButton* btAdd() const { return btAdd_; }
    QListWidget* lbEOM() const { return lbEOM_; }
    QLineEdit* edEOM() const { return edEOM_; }
    QPushButton* Button2() const { return button2_; }
    QPushButton* btDelEOM() const { return btDelEOM_; }
    QPushButton* btAddEOM() const { return btAddEOM_; }
    QCheckBox* cbFindInNext() const { return cbFindInNext_; }
    QCheckBox* cbSaveAttach() const { return cbSaveAttach_; }
    QCheckBox* cbConvertCharsets() const { return cbConvertCharsets_; }
    QCheckBox* cbIgnoreDiacritics() const { return cbIgnoreDiacritics_; }
    QLineEdit* edAttach() const { return edAttach_; }
    QPushButton* btAttach() const { return btAttach_; }
    QPushButton* btClearHistory() const { return btClearHistory_; }
    QPushButton* FontButton(int index) const { return fontButtons_[index]; }  // btNormal...btFind
    QCheckBox* cbColorFindWords() const { return cbColorFindWords_; }
    QLineEdit* edFrom() const { return edFrom_; }
    QLineEdit* edDate() const { return edDate_; }
    QLineEdit* edSubj() const { return edSubj_; }
    QPushButton* btOK() const { return btOK_; }
    QPushButton* btCancel() const { return btCancel_; }

  private:
    // One list of the two filter groups: its list box, edit field and buttons, and the list of
    // the settings it shows.
    struct FilterList {
        std::vector<std::string>* entries;
        QListWidget* list;
        QLineEdit* edit;
        QPushButton* restore;
        QPushButton* remove;
        QPushButton* add;
    };

    QGroupBox* BuildFilterGroup(const char* title, FilterList& filter);
    QGroupBox* BuildOtherGroup();
    QGroupBox* BuildColourGroup();
    QGroupBox* BuildSectionGroup();
    QLineEdit* SectionEdit(std::string& label);

    void FillList(const FilterList& filter);
    void AddEntry(const FilterList& filter);
    void DeleteEntry(const FilterList& filter);
    void RestoreEntries(const FilterList& filter, const char* question,
                        std::vector<std::string> (*builtIn)());
    void lbReClick();
    void cbSaveAttachClick();
    void btAttachClick();
    void btClearHistoryClick();
    void btNormalClick(int index);
    void ShowFontOnButton(int index);

    settings::AppSettings& settings_;
    std::function<void()> clearHistory_;
    FilterList replies_{};
    FilterList markers_{};
    settings::FontSetting* fonts_[4];

    QLabel* lExample_ = nullptr;
    QListWidget* lbRe_ = nullptr;
    QLineEdit* edRe_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* btDel_ = nullptr;
    QPushButton* btAdd_ = nullptr;
    QListWidget* lbEOM_ = nullptr;
    QLineEdit* edEOM_ = nullptr;
    QPushButton* button2_ = nullptr;
    QPushButton* btDelEOM_ = nullptr;
    QPushButton* btAddEOM_ = nullptr;
    QCheckBox* cbFindInNext_ = nullptr;
    QCheckBox* cbSaveAttach_ = nullptr;
    QCheckBox* cbConvertCharsets_ = nullptr;
    QCheckBox* cbIgnoreDiacritics_ = nullptr;
    QLineEdit* edAttach_ = nullptr;
    QPushButton* btAttach_ = nullptr;
    QPushButton* btClearHistory_ = nullptr;
    QPushButton* fontButtons_[4] = {};
    QCheckBox* cbColorFindWords_ = nullptr;
    QLineEdit* edFrom_ = nullptr;
    QLineEdit* edDate_ = nullptr;
    QLineEdit* edSubj_ = nullptr;
    QPushButton* btOK_ = nullptr;
    QPushButton* btCancel_ = nullptr;
};

}  // namespace tolvaro::gui
