// One import run as the input readers (InputReader.h) see it: the line reader over the input,
// the fields and body of the message being read, storing a message unless it is a duplicate,
// the pool that parses mail files, the counters and progress, and ending the run with a
// message. A reader drives it through its input; RunImport (ImportRun.h) makes one per run,
// checks the input against its kind, and commits and reports whatever the reader left.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/FieldCleanup.h"
#include "core/import/ImportRun.h"
#include "core/import/readers/MailboxReader.h"
#include "core/mail/Attachments.h"
#include "core/mail/Mime.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/util/Failure.h"

namespace tolvaro::mail {
struct MailAttachment;
struct ParsedMail;
}  // namespace tolvaro::mail

namespace tolvaro::import {

class MailParsingPool;
class OriginalPacker;

// How a run ends before the whole input is read; thrown inside the run and caught at its top.
struct RunEnd {
    ImportExit exit;
    std::optional<Failure> failure;
};

class ImportSession {
  public:
    ImportSession(const ImportRequest& request, const settings::ImportRules& rules,
                  store::MessageWriter& writer, const ImportCallbacks& callbacks);
    ~ImportSession();

    const settings::ImportRules& Rules() const { return rules_; }
    mail::CharsetHandling Charsets() const { return charsets_; }
    // Whether the database keeps the originals of its messages (OriginalStore.h), so that each
    // message's original goes to the store beside it.
    bool KeepsOriginals() const { return keepOriginals_; }

    // The line reader over the input (or the page or message file being read) and the line it
    // read last.
    MailboxReader& Reader() { return reader_; }
    std::string& Line() { return line_; }
    int64_t LineCount() const { return lineCount_; }
    // Every line read counts with two bytes for its end: the estimate of a text file's share.
    int64_t BytesRead() const { return bytesRead_; }

    // The fields of the message being read, and its body lines.
    MessageFields& Fields() { return fields_; }
    std::vector<std::string>& Body() { return body_; }

    // How the bar's share of the input is measured, and the position shown instead of it;
    // a reader sets those that apply to its kind. SetPercent sets the share directly (100 at
    // the end of a whole input).
    void MeasureShareBy(std::function<int32_t()> share) { share_ = std::move(share); }
    void ShowPositionBy(std::function<std::string()> position) { position_ = std::move(position); }
    void SetPercent(int32_t percent) { percent_ = percent; }

    // Counts a message begun; the stop asked for during the message before takes effect here,
    // between two messages (RunEnd).
    void BeginMessage();
    void ReadLine();
    // A body line: it also counts toward the next progress update.
    void ReadBodyLine();

    // Stores the message of Fields() and Body() unless it is a duplicate, its MIME body decoded
    // by the rules of a mailbox text file (MailboxTextRules).
    void StoreMessage(std::string_view boundary);
    void ConvertFields();
    // The kinds read by StoreMessage: from now on, when the run keeps originals, the reader
    // keeps every byte it reads, and each StoreMessage takes those read since the one before as
    // the message's original, which a thread of its own packs (OriginalPacker.h).
    void CaptureMessageInput();

    // Mail files (mbox, Maildir): readMessages reads the messages, each with BeginMessage,
    // ReadMailFileHeader, lines appended by AppendMessageLine and SubmitMessage; the pool's
    // workers parse them by the rules of mail and they are stored here in their order. Whatever
    // ends the reading (its end, a stop, a read failure), the messages read before are stored
    // first; a failure of the store ends the run at once.
    //
    // The message's original is the lines appended, each with the line end the input gave it.
    // With mboxQuoting, a header line quoted as ">From " is the original's with one ">" less (the
    // reader undoes the quoting of the body lines itself); the parser reads it as it stands.
    void ReadMailFiles(const std::function<void()>& readMessages);
    void ReadMailFileHeader(bool mboxQuoting = false);
    void AppendMessageLine();
    // Takes the line appended last off the message again.
    void DropLastMessageLine();
    // The message read is handed to the workers.
    void SubmitMessage();
    // A message the reader composed itself (a web page's fields and text as mail) is handed to
    // the workers instead, with the bytes it was made of as its original.
    void SubmitComposedMessage(std::string message, std::string original);

    // Ends the run (RunEnd) with a failure.
    [[noreturn]] void Fail(Failure failure) const;
    [[noreturn]] void FailToOpen(const std::string& path) const;
    // A message file of a Maildir that cannot be read: a warning, counted, and the run goes on.
    void SkipUnreadable(const std::string& path);
    [[noreturn]] void FailMissingDirectory(const std::string& path) const;
    // UnexpectedEnd with the lines read so far.
    [[noreturn]] void FailUnexpectedEnd() const;
    // A message cut short by damaged or truncated data is not stored.
    void FailWhenReadFailed() const;

    // The run's end: closes the input, commits what is stored; the counters for the result.
    void Finish(ImportResult& result);
    ImportProgress Progress() const;

  private:
    void StoreParsed(mail::ParsedMail mail);
    void StoreAllParsed();
    std::string SavedName(const mail::MailAttachment& attachment);
    bool IsSameMail(const mail::ParsedMail& mail);
    bool IsDuplicateByFields();
    void StoreUnlessDuplicate(const std::function<bool()>& isDuplicate,
                              const std::function<std::string()>& makeText,
                              const std::function<void(int64_t id)>& keepBeside);
    // Writes the originals packed so far beside their messages; with all, every one handed in.
    void WritePackedOriginals(bool all);
    void AppendQuotedHeaderLine();
    void Commit();
    void UpdateProgress();
    void CommitWhenDue();
    [[noreturn]] void FailStore(const char* engineMessage);

    const ImportRequest& request_;
    const settings::ImportRules& rules_;
    store::MessageWriter& writer_;
    const ImportCallbacks& callbacks_;
    const std::string attachmentDir_;
    const mail::CharsetHandling charsets_;
    const bool keepOriginals_;
    // The mail-file kinds keep subjects as sent and test messages by their identity.
    const bool mailWhole_;
    // The database's encoding; the mailbox text file and the web archive are read in code page
    // 1250 and their messages converted on their way into a database in UTF-8.
    const TextEncoding texts_;

    // The kinds read by StoreMessage: the bytes the reader read since the last message stored.
    // Declared before the reader, which appends to it until it is closed.
    std::string captured_;
    std::unique_ptr<OriginalPacker> packer_;
    MailboxReader reader_;
    std::string line_;
    MessageFields fields_;
    // The thread fields of the message being stored: of mail files only, the other kinds have none.
    store::MessageLinks links_;
    std::string message_;  // mail files: the bytes of the message being read
    // Mail files: the message's original where it differs from message_ inside (rare), where
    // the line appended last starts in each, and whether the input gave that line no line end
    // (message_ gives it one: the parser reads lines that end).
    std::optional<std::string> originalApart_;
    size_t lastLineStart_ = 0;
    size_t lastOriginalLineStart_ = 0;
    bool lastLineLacksLf_ = false;
    MailParsingPool* pool_ = nullptr;  // mail files: the workers that parse the messages
    bool storeFailed_ = false;
    std::vector<std::string> body_;
    mail::AttachmentNames attachmentNames_;
    std::function<int32_t()> share_;
    std::function<std::string()> position_;

    int64_t lineCount_ = 0;
    int64_t messageCount_ = 0;
    int64_t skippedCount_ = 0;
    int64_t skippedSameMessageId_ = 0;
    int64_t skippedSameOriginal_ = 0;
    int64_t unreadableCount_ = 0;
    // The mail-file message being read has gone beyond the request's limit or holds a line cut
    // at it: it is read past and left out.
    bool messageTooLarge_ = false;
    int64_t bytesRead_ = 0;
    int32_t percent_ = 0;
    int64_t committed_ = 0;     // messages of this run committed
    int64_t pending_ = 0;       // messages stored since the last commit
    int64_t pendingBytes_ = 0;  // the bytes of their texts
    int tick_ = 0;
    bool stop_ = false;
    std::chrono::steady_clock::time_point lastCommit_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration lastCommitDuration_{};
};

// The stored text: every line ends with CR LF, and a line that holds line breaks of its own
// (CR LF, lone CR or lone LF, from decoded text) is split at them.
std::string MailText(const std::vector<std::string>& body);

// The stored text of a mail-file message: a placeholder line for each attachment, the last
// attachment's on top, named by nameOf, then the message's text in its stored form.
std::string MailTextWithPlaceholders(
    const std::vector<mail::MailAttachment>& attachments, const std::string& storedText,
    TextEncoding encoding, const std::function<std::string(const mail::MailAttachment&)>& nameOf);

}  // namespace tolvaro::import
