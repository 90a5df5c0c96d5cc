// SettingsDialog "Nastavení": the form over AppSettings. It has no copy of the settings: every
// change made in it is a change of the settings at once, so OK and "Storno" differ only in
// whether the caller writes the settings file. The search history it can clear belongs to the
// open database, so the form asks the caller to clear it.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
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
    QLabel* Example() const { return example_; }
    QListWidget* ReplyPrefixes() const { return replyPrefixes_; }
    QLineEdit* ReplyPrefixEdit() const { return replyPrefixEdit_; }
    QPushButton* RestoreReplyPrefixes() const { return restoreReplyPrefixes_; }
    QPushButton* DeleteReplyPrefix() const { return deleteReplyPrefix_; }
    QPushButton* AddReplyPrefix() const { return addReplyPrefix_; }
    QListWidget* EndMarkers() const { return endMarkers_; }
    QLineEdit* EndMarkerEdit() const { return endMarkerEdit_; }
    QPushButton* RestoreEndMarkers() const { return restoreEndMarkers_; }
    QPushButton* DeleteEndMarker() const { return deleteEndMarker_; }
    QPushButton* AddEndMarker() const { return addEndMarker_; }
    QCheckBox* FindInNext() const { return findInNext_; }
    QCheckBox* SaveAttachments() const { return saveAttachments_; }
    QCheckBox* ConvertCharsets() const { return convertCharsets_; }
    QCheckBox* IgnoreDiacritics() const { return ignoreDiacritics_; }
    QCheckBox* OpenLastDatabase() const { return openLastDatabase_; }
    QLineEdit* AttachmentDir() const { return attachmentDir_; }
    QPushButton* ChooseAttachmentDir() const { return chooseAttachmentDir_; }
    QPushButton* ClearHistoryButton() const { return clearHistoryButton_; }
    QPushButton* FontButton(int index) const {
        return fontButtons_[index];
    }  // normal, quote, link, found word
    QCheckBox* ColourFindWords() const { return colourFindWords_; }
    QLineEdit* AuthorSectionLabel() const { return authorSectionLabel_; }
    QLineEdit* DateSectionLabel() const { return dateSectionLabel_; }
    QLineEdit* SubjectSectionLabel() const { return subjectSectionLabel_; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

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
    void ShowChosenReplyPrefix();
    void SaveAttachmentsToggled();
    void PickAttachmentDir();
    void ClearHistory();
    void ChooseFont(int index);
    void ShowFontOnButton(int index);

    settings::AppSettings& settings_;
    std::function<void()> clearHistory_;
    FilterList replies_{};
    FilterList markers_{};
    settings::FontSetting* fonts_[4];

    QLabel* example_ = nullptr;
    QListWidget* replyPrefixes_ = nullptr;
    QLineEdit* replyPrefixEdit_ = nullptr;
    QPushButton* restoreReplyPrefixes_ = nullptr;
    QPushButton* deleteReplyPrefix_ = nullptr;
    QPushButton* addReplyPrefix_ = nullptr;
    QListWidget* endMarkers_ = nullptr;
    QLineEdit* endMarkerEdit_ = nullptr;
    QPushButton* restoreEndMarkers_ = nullptr;
    QPushButton* deleteEndMarker_ = nullptr;
    QPushButton* addEndMarker_ = nullptr;
    QCheckBox* findInNext_ = nullptr;
    QCheckBox* saveAttachments_ = nullptr;
    QCheckBox* convertCharsets_ = nullptr;
    QCheckBox* ignoreDiacritics_ = nullptr;
    QCheckBox* openLastDatabase_ = nullptr;
    QLineEdit* attachmentDir_ = nullptr;
    QPushButton* chooseAttachmentDir_ = nullptr;
    QPushButton* clearHistoryButton_ = nullptr;
    QPushButton* fontButtons_[4] = {};
    QCheckBox* colourFindWords_ = nullptr;
    QLineEdit* authorSectionLabel_ = nullptr;
    QLineEdit* dateSectionLabel_ = nullptr;
    QLineEdit* subjectSectionLabel_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

}  // namespace tolvaro::gui
