// FindInTextDialog: the list of words that F3 looks for in the shown message and that the message
// pane highlights, one word or phrase a line, used exactly as typed. The main window's search
// state holds the list; the dialog's edit shows it for editing and is the list while it is open.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QString>
#include <string>
#include <vector>

#include "core/util/TextEncoding.h"

class QPlainTextEdit;
class QPushButton;

namespace tolvaro::gui {

class FindInTextDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FindInTextDialog(QWidget* parent = nullptr);

    // The encoding of the words (the search's, SessionModel::SearchTexts); code page 1250 until
    // set.
    void SetTexts(TextEncoding texts) { texts_ = texts; }
    // The edit's lines: a final line break opens no further line, so an
    // empty edit has no lines and one holding only a line break has one.
    std::vector<std::string> Words() const;
    void SetWords(const std::vector<std::string>& words);

    QPlainTextEdit* WordsEdit() const { return words_; }
    QPushButton* OkButton() const { return buttons_->button(QDialogButtonBox::Ok); }
    QPushButton* CancelButton() const { return buttons_->button(QDialogButtonBox::Cancel); }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TextEncoding texts_ = TextEncoding::Cp1250;
    QPlainTextEdit* words_;
    QDialogButtonBox* buttons_ = nullptr;
};

// The lines of the edit's text in the same way as Words().
std::vector<QString> EditLines(const QString& text);

}  // namespace tolvaro::gui
