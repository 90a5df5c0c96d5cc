// The attachments of the current message, in a bar between the info panel and the message
// pane: each with its name and size, opened with the desktop's program for its type, saved under
// a chosen name, or all of them saved into a chosen directory. Only a message read from an mbox
// file or a Maildir into a database that keeps originals has them; for every other message the
// bar is hidden.
#pragma once

#include <QTemporaryDir>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/mail/Attachments.h"
#include "core/mail/MailParser.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace tolvaro::gui {

class SessionModel;

using Attachment = mail::MailAttachment;
using AttachmentNames = mail::AttachmentNames;

class AttachmentBar : public QWidget {
    Q_OBJECT

  public:
    explicit AttachmentBar(SessionModel& model, QWidget* parent = nullptr);

    // Reads the attachments of the message (0 for none) from its original. The original is read
    // once per message: showing the same message again (new fonts, new find words) keeps them.
    void ShowMessage(int32_t id);
    // Forgets the message, as when the database is closed or another one opened.
    void Clear();

    const std::vector<Attachment>& Attachments() const { return attachments_; }
    // The attachment the list has chosen, -1 when there are none.
    int CurrentIndex() const;
    void SetCurrentIndex(int index);

    void OpenCurrent();
    void SaveCurrentAs();
    void SaveAll();

    // "faktura únor.pdf (48 KB)": the name the file is saved under and its size.
    static QString Caption(const Attachment& attachment);

  private:
    void Fill();

    SessionModel& model_;
    int32_t shownId_ = 0;
    std::vector<Attachment> attachments_;
    QLabel* caption_ = nullptr;
    QComboBox* list_;
    QToolButton* open_;
    QToolButton* saveAs_;
    QToolButton* saveAll_;
    // Opened attachments live until the window closes: the program that shows one may read it
    // long after the command returned.
    std::unique_ptr<QTemporaryDir> openedFiles_;
    AttachmentNames openedNames_;
    QString lastDirectory_;
};

}  // namespace tolvaro::gui
