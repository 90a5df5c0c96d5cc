#include "core/import/ImportSession.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/import/MailParsingPool.h"
#include "core/import/OriginalPacker.h"
#include "core/import/readers/Mbox.h"
#include "core/mail/MailParser.h"
#include "core/store/MailIdentity.h"
#include "core/store/OriginalStore.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

// A commit comes at the latest after this much text is stored since the last one.
constexpr int64_t kBytesPerCommit = int64_t{32} << 20;
// A progress update comes when the tick exceeds this: once every 51 ticks.
constexpr int kTicksPerUpdate = 50;
// The text kinds' originals: one thread packs faster than the run reads and stores; a second
// one would mostly wake and sleep beside it, which made the imports slower.
constexpr int kPackingThreads = 1;

// The first CR or LF from start on, or npos. Two memchr calls rather than find_first_of, which
// looks each byte up in the set: this runs over every byte of every stored message.
size_t LineBreakAt(const std::string& line, size_t start) {
    const size_t rest = line.size() - start;
    const void* lf = std::memchr(line.data() + start, '\n', rest);
    const size_t end =
        lf ? static_cast<size_t>(static_cast<const char*>(lf) - line.data()) : line.size();
    const void* cr = std::memchr(line.data() + start, '\r', end - start);
    if (cr) return static_cast<size_t>(static_cast<const char*>(cr) - line.data());
    return lf ? end : std::string::npos;
}

}  // namespace

std::string MailText(const std::vector<std::string>& body) {
    std::string text;
    size_t size = 0;
    for (const std::string& line : body) size += line.size() + 2;
    text.reserve(size);
    for (const std::string& line : body) {
        size_t start = 0;
        for (size_t at; (at = LineBreakAt(line, start)) != std::string::npos;) {
            text.append(line, start, at - start).append("\r\n");
            const bool crLf = line[at] == '\r' && at + 1 < line.size() && line[at + 1] == '\n';
            start = at + (crLf ? 2 : 1);
        }
        text.append(line, start).append("\r\n");
    }
    return text;
}

std::string MailTextWithPlaceholders(
    const std::vector<mail::MailAttachment>& attachments, const std::string& storedText,
    TextEncoding encoding, const std::function<std::string(const mail::MailAttachment&)>& nameOf) {
    std::vector<std::string> placeholders;
    placeholders.reserve(attachments.size());
    for (auto attachment = attachments.rbegin(); attachment != attachments.rend(); ++attachment)
        placeholders.push_back(mail::AttachmentPlaceholder(nameOf(*attachment), encoding));
    return MailText(placeholders) + storedText;
}

ImportSession::ImportSession(const ImportRequest& request, const settings::ImportRules& rules,
                             store::MessageWriter& writer, const ImportCallbacks& callbacks)
    : request_(request),
      rules_(rules),
      writer_(writer),
      callbacks_(callbacks),
      attachmentDir_(WithTrailingSlash(request.attachmentDir)),
      charsets_(rules.convertCharsets ? mail::CharsetHandling::Convert
                                      : mail::CharsetHandling::KeepBytes),
      keepOriginals_(writer.KeepsOriginals()),
      mailWhole_(writer.KeepsMailWhole()),
      texts_(writer.Texts()) {
    reader_.SetLineLimit(rules.maxMessageBytes);
    if (callbacks.waitingForWriter) writer.WaitForOtherWriters(callbacks.waitingForWriter);
}

ImportSession::~ImportSession() = default;

void ImportSession::Finish(ImportResult& result) {
    reader_.Close();
    try {
        Commit();
    } catch (const store::EngineError& failure) {
        if (result.exit != ImportExit::Failed) {
            result.exit = ImportExit::Failed;
            result.failure = Failure{FailureCode::StoreFailed, {}, failure.what()};
        }
    }
    result.final = Progress();
}

// The field clean-up, the text's stored form and the packing of the original need nothing of
// the run's state but the rules, which stay as they are: they are done on the workers.
void ImportSession::ReadMailFiles(const std::function<void()>& readMessages) {
    const std::vector<std::string>& replyPrefixes = rules_.replyPrefixes;
    const bool keepOriginals = keepOriginals_;
    const bool mailWhole = mailWhole_;
    MailParsingPool pool(request_.workers > 0 ? request_.workers : ImportWorkerCount(), texts_,
                         [&replyPrefixes, keepOriginals, mailWhole](mail::ParsedMail& mail,
                                                                    std::string_view original) {
                             if (mailWhole)
                                 KeepMailFileFields(mail.fields);
                             else
                                 CleanMailFileFields(mail.fields, replyPrefixes);
                             if (mailWhole)
                                 mail.originalFingerprint = store::OriginalFingerprint(original);
                             mail.storedText = MailText(mail.text);
                             mail.text.clear();
                             if (keepOriginals) mail.original = store::PackOriginal(original);
                         });
    pool_ = &pool;
    try {
        readMessages();
    } catch (RunEnd&) {
        if (!storeFailed_) StoreAllParsed();
        pool_ = nullptr;
        throw;
    }
    StoreAllParsed();
    pool_ = nullptr;
}

// The next message's buffer starts as large as this one's, rather than growing line by line.
// The line end given to a last line that had none is the parser's, not the original's.
void ImportSession::SubmitMessage() {
    if (messageTooLarge_) {
        // Told, and left out: parsing it would take several times its size again.
        if (callbacks_.warning)
            callbacks_.warning({FailureCode::MessageTooLarge, request_.inputName, {}, lineCount_});
        messageTooLarge_ = false;
        message_ = std::string();
        originalApart_.reset();
        return;
    }
    const size_t size = message_.size();
    MailInput input(std::move(message_));
    if (lastLineLacksLf_) --input.originalSize;
    if (originalApart_) {
        if (lastLineLacksLf_) originalApart_->pop_back();
        input.originalApart = std::move(originalApart_);
        originalApart_.reset();
    }
    pool_->Submit(std::move(input));
    message_ = std::string();
    message_.reserve(size);
    while (pool_->MustTake()) StoreParsed(pool_->TakeNext());
}

void ImportSession::SubmitComposedMessage(std::string message, std::string original) {
    MailInput input(std::move(message));
    input.originalApart = std::move(original);
    pool_->Submit(std::move(input));
    while (pool_->MustTake()) StoreParsed(pool_->TakeNext());
}

void ImportSession::StoreAllParsed() {
    while (!pool_->Empty()) StoreParsed(pool_->TakeNext());
}

void ImportSession::BeginMessage() {
    ++messageCount_;
    ++tick_;
    if (stop_) throw RunEnd{ImportExit::Stopped, {}};
}

// A mail header runs to its first empty line, or to the end of a message that has no body.
// The message is kept as its bytes, each line with the line end the file gave it, for GMime to
// read.
void ImportSession::ReadMailFileHeader(bool mboxQuoting) {
    messageTooLarge_ = false;
    message_.clear();
    originalApart_.reset();
    lastLineLacksLf_ = false;
    while (!reader_.AtEnd()) {
        ReadLine();
        if (mboxQuoting && IsQuotedFromLine(line_))
            AppendQuotedHeaderLine();
        else
            AppendMessageLine();
        if (line_.empty()) break;
    }
    FailWhenReadFailed();
}

// The original parts from the parser's bytes here, once: such a line hardly ever occurs.
void ImportSession::AppendQuotedHeaderLine() {
    if (!originalApart_) originalApart_ = message_;
    AppendMessageLine();
    originalApart_->erase(lastOriginalLineStart_, 1);
}

void ImportSession::AppendMessageLine() {
    // A message beyond the limit is read past to its end without keeping its bytes.
    if (messageTooLarge_) return;
    if (reader_.LineCut() || message_.size() + line_.size() > rules_.maxMessageBytes) {
        messageTooLarge_ = true;
        message_ = std::string();
        originalApart_.reset();
        return;
    }
    const auto append = [this](std::string& bytes) {
        bytes.append(line_);
        if (reader_.LineEndedWithCr()) bytes += '\r';
        bytes += '\n';
    };
    lastLineStart_ = message_.size();
    append(message_);
    if (originalApart_) {
        lastOriginalLineStart_ = originalApart_->size();
        append(*originalApart_);
    }
    lastLineLacksLf_ = !reader_.LineEndedWithLf();
}

// A line followed by another ended with a line end, so the one before the dropped line did.
void ImportSession::DropLastMessageLine() {
    if (messageTooLarge_) return;
    message_.resize(lastLineStart_);
    if (originalApart_) originalApart_->resize(lastOriginalLineStart_);
    lastLineLacksLf_ = false;
}

void ImportSession::FailWhenReadFailed() const {
    if (reader_.TooCompressed()) Fail({FailureCode::InputTooCompressed, request_.inputName});
    if (reader_.ReadFailed()) FailUnexpectedEnd();
}

// The placeholders go on top, the last attachment's first, as under the other kinds. The
// fields come cleaned and the text in its stored form (done on the workers, ReadMailFiles).
void ImportSession::StoreParsed(mail::ParsedMail mail) {
    fields_ = std::move(mail.fields);
    links_ = std::move(mail.links);
    StoreUnlessDuplicate(
        [&] { return mailWhole_ ? IsSameMail(mail) : IsDuplicateByFields(); },
        [&] {
            if (mail.attachments.empty()) return std::move(mail.storedText);
            return MailTextWithPlaceholders(
                mail.attachments, mail.storedText, texts_,
                [this](const mail::MailAttachment& attachment) { return SavedName(attachment); });
        },
        [&](int64_t id) {
            if (keepOriginals_) writer_.AddOriginal(id, mail.original);
            if (mailWhole_ && links_.messageId.empty())
                writer_.AddFingerprint(id, mail.originalFingerprint);
        });
}

// A database that keeps mail whole holds one copy of a message: by its Message-ID, or by its
// original byte for byte when it has none. The count of each reason goes to the report.
bool ImportSession::IsSameMail(const mail::ParsedMail& mail) {
    using SameMail = store::MessageWriter::SameMail;
    switch (writer_.IsSameMail(links_.messageId, mail.originalFingerprint, mail.original)) {
        case SameMail::No:
            return false;
        case SameMail::MessageId:
            ++skippedSameMessageId_;
            return true;
        case SameMail::Original:
            ++skippedSameOriginal_;
            return true;
    }
    return false;
}

bool ImportSession::IsDuplicateByFields() {
    return writer_.IsDuplicate(fields_.subject, fields_.author, fields_.date);
}

// Writes the attachment when attachments are written, and gives the name of the file, after
// any renaming (the run's mail::AttachmentNames keeps where each name's renaming has got to).
std::string ImportSession::SavedName(const mail::MailAttachment& attachment) {
    std::string fileName = mail::AttachmentFileName(attachment.name, texts_);
    if (attachmentDir_.empty()) return fileName;
    const std::string path =
        mail::SaveAttachmentBytes(attachment.bytes, attachmentDir_, text::ToUtf8(fileName, texts_),
                                  attachmentNames_, callbacks_.warning);
    return text::FromUtf8(path.substr(path.rfind('/') + 1), texts_);
}

void ImportSession::ReadLine() {
    reader_.ReadLine(line_);
    ++lineCount_;
    // The mail-file kinds leave such a message out (AppendMessageLine); the others keep what
    // fits of the line and say so.
    if (reader_.LineCut() && request_.kind != InputKind::Mbox &&
        request_.kind != InputKind::Maildir && callbacks_.warning)
        callbacks_.warning({FailureCode::LineShortened, request_.inputName, {}, lineCount_});
    bytesRead_ += static_cast<int64_t>(line_.size()) + 2;
}

void ImportSession::ReadBodyLine() {
    ReadLine();
    if (++tick_ > kTicksPerUpdate) UpdateProgress();
}

// The originals packed meanwhile are written as they come, so that they do not pile up until
// the commit.
void ImportSession::StoreMessage(std::string_view boundary) {
    reader_.TakeCaptured();
    // An input beyond the limit was not captured whole: the message is kept without it.
    const bool originalWhole = !reader_.CaptureOverflowed();
    reader_.ClearCaptureOverflow();
    if (texts_ != TextEncoding::Cp1250) ConvertFields();
    StoreUnlessDuplicate([&] { return IsDuplicateByFields(); },
                         [&] {
                             mail::MimeRules rules;
                             rules.charsets = charsets_;
                             rules.attachmentNames = &attachmentNames_;
                             mail::ProcessMimeBody(body_, attachmentDir_, boundary,
                                                   callbacks_.warning, rules);
                             std::string text = MailText(body_);
                             if (texts_ != TextEncoding::Cp1250)
                                 text = text::Converted(text, TextEncoding::Cp1250, texts_);
                             return text;
                         },
                         [this, originalWhole](int64_t id) {
                             if (!keepOriginals_ || !originalWhole) return;
                             const size_t size = captured_.size();
                             packer_->Submit(id, std::move(captured_));
                             captured_ = std::string();
                             captured_.reserve(size);
                         });
    captured_.clear();
    try {
        WritePackedOriginals(false);
    } catch (const store::EngineError& failure) {
        FailStore(failure.what());
    }
}

// The fields of the mailbox text file and the web archive, read in code page 1250, in the
// database's encoding, before the duplicate test compares them with the stored ones.
void ImportSession::ConvertFields() {
    for (std::string* field : {&fields_.subject, &fields_.author, &fields_.date})
        *field = text::Converted(*field, TextEncoding::Cp1250, texts_);
}

void ImportSession::CaptureMessageInput() {
    if (!keepOriginals_) return;
    reader_.CaptureInto(&captured_);
    if (!packer_) packer_ = std::make_unique<OriginalPacker>(kPackingThreads);
}

void ImportSession::WritePackedOriginals(bool all) {
    if (!packer_) return;
    packer_->Take(
        [this](int64_t id, const store::PackedOriginal& original) {
            writer_.AddOriginal(id, original);
        },
        all);
}

// isDuplicate compares the fields after clean-up, or the identity of a mail-file message where
// the database keeps mail whole. A message that occurs twice in one input is stored once, since
// the first copy is stored before the second is tested. Neither a duplicate's body nor its
// attachments are processed: makeText, which gives the text to store (and writes the
// attachments), runs only for a new message, and keepBeside, which hands on what goes beside it
// under its ID (its original), only for a new message.
void ImportSession::StoreUnlessDuplicate(const std::function<bool()>& isDuplicate,
                                         const std::function<std::string()>& makeText,
                                         const std::function<void(int64_t id)>& keepBeside) {
    try {
        if (isDuplicate()) {
            ++skippedCount_;
            return;
        }
        const std::string text = makeText();
        const int64_t id =
            writer_.Insert(fields_.subject, fields_.author, fields_.date, text, links_);
        keepBeside(id);
        ++pending_;
        pendingBytes_ += static_cast<int64_t>(text.size());
        if (request_.commitEveryMessages > 0 && pending_ >= request_.commitEveryMessages) Commit();
    } catch (const store::EngineError& failure) {
        FailStore(failure.what());
    }
    if (callbacks_.stored) callbacks_.stored(committed_, pending_);
}

// Every original handed to the packer is written first: a commit holds each message with its
// original.
void ImportSession::Commit() {
    WritePackedOriginals(true);
    writer_.Commit();
    committed_ += pending_;
    pending_ = 0;
    pendingBytes_ = 0;
}

void ImportSession::UpdateProgress() {
    CommitWhenDue();
    if (share_) percent_ = share_();
    if (callbacks_.progress && callbacks_.progress(Progress())) stop_ = true;
    tick_ = 0;
}

// A slow disk makes commits slow: the pause between two commits grows with the last one's
// duration, so that waiting for the disk takes at most a fifth of the run.
void ImportSession::CommitWhenDue() {
    if (request_.commitEveryMessages > 0) return;
    constexpr int kWorkPerCommitWait = 4;
    const auto now = std::chrono::steady_clock::now();
    const auto pause = std::max<std::chrono::steady_clock::duration>(
        request_.commitInterval, kWorkPerCommitWait * lastCommitDuration_);
    // Beside the time, the bytes: the write-ahead log, which the engine copies into the file after
    // each commit, then stays small, and so does what a killed import loses.
    if (now - lastCommit_ < pause && pendingBytes_ < kBytesPerCommit) return;
    try {
        Commit();
    } catch (const store::EngineError& failure) {
        FailStore(failure.what());
    }
    lastCommit_ = std::chrono::steady_clock::now();
    lastCommitDuration_ = lastCommit_ - now;
}

ImportProgress ImportSession::Progress() const {
    ImportProgress progress;
    progress.messageCount = messageCount_;
    progress.lineCount = lineCount_;
    progress.percent = percent_;
    progress.skippedCount = skippedCount_;
    progress.skippedSameMessageId = skippedSameMessageId_;
    progress.skippedSameOriginal = skippedSameOriginal_;
    progress.storedCount = committed_;
    progress.unreadableCount = unreadableCount_;
    if (position_) progress.position = position_();
    return progress;
}

// The store failed: the run ends without storing what the workers still hold.
void ImportSession::FailStore(const char* engineMessage) {
    storeFailed_ = true;
    Fail({FailureCode::StoreFailed, {}, engineMessage});
}

void ImportSession::Fail(Failure failure) const {
    throw RunEnd{ImportExit::Failed, std::move(failure)};
}

void ImportSession::SkipUnreadable(const std::string& path) {
    ++unreadableCount_;
    if (callbacks_.warning) callbacks_.warning({FailureCode::InputNotOpened, path});
}

void ImportSession::FailToOpen(const std::string& path) const {
    Fail({FailureCode::InputNotOpened, path});
}

void ImportSession::FailMissingDirectory(const std::string& path) const {
    Fail({FailureCode::InputDirMissing, path});
}

void ImportSession::FailUnexpectedEnd() const {
    Fail({FailureCode::UnexpectedEnd, {}, {}, lineCount_});
}

}  // namespace tolvaro::import
