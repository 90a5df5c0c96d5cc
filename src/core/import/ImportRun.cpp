#include "core/import/ImportRun.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/import/Attachments.h"
#include "core/import/FieldCleanup.h"
#include "core/import/InputKindCheck.h"
#include "core/import/MailParser.h"
#include "core/import/MailParsingPool.h"
#include "core/import/MailboxFormat.h"
#include "core/import/MailboxReader.h"
#include "core/import/Maildir.h"
#include "core/import/Mbox.h"
#include "core/import/WebArchive.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

// A progress update comes when the tick exceeds this: once every 51 ticks.
constexpr int kTicksPerUpdate = 50;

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

// The stored text: every line ends with CR LF, and a line that holds line breaks of its own
// (CR LF, lone CR or lone LF, from decoded text) is split at them.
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

// How a run ends before the whole input is read; thrown inside the run and caught at its top.
struct RunEnd {
    ImportExit exit;
    std::optional<Failure> failure;
};

class Run {
  public:
    Run(const ImportRequest& request, const settings::AppSettings& settings,
        store::MessageWriter& writer, const ImportCallbacks& callbacks)
        : request_(request),
          settings_(settings),
          writer_(writer),
          callbacks_(callbacks),
          isEndOfMessage_(settings.endMarkers),
          attachmentDir_(WithTrailingSlash(request.attachmentDir)),
          charsets_(settings.convertCharsets ? CharsetHandling::Convert
                                             : CharsetHandling::KeepBytes) {}

    ImportResult Execute() {
        ImportResult result;
        const bool directory =
            request_.kind == InputKind::WebArchive || request_.kind == InputKind::Maildir;
        result.inputName = directory ? WithTrailingSlash(request_.inputName) : request_.inputName;
        try {
            if (auto mismatch = InputKindMismatch(request_.kind, request_.inputName))
                Fail(std::move(*mismatch));
            switch (request_.kind) {
                case InputKind::MailboxFile:
                    ImportMailboxFile();
                    break;
                case InputKind::WebArchive:
                    ImportWebArchive(result.inputName);
                    break;
                case InputKind::Mbox:
                    ImportMbox();
                    break;
                case InputKind::Maildir:
                    ImportMaildir(result.inputName);
                    break;
            }
        } catch (RunEnd& end) {
            result.exit = end.exit;
            result.failure = std::move(end.failure);
        }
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
        return result;
    }

  private:
    void ImportMailboxFile() {
        fileSize_ = FileSizeOf(request_.inputName);
        if (!reader_.Open(request_.inputName))
            Fail({FailureCode::InputNotOpened, request_.inputName});
        while (!reader_.AtEnd()) {
            BeginMessage();
            if (!ReadMailHeader()) Fail({FailureCode::UnexpectedEnd, {}, {}, lineCount_});
            CleanFields(fields_, settings_.replyPrefixes, charsets_);
            ReadMailBody();
            StoreMessage(boundary_, MailboxTextRules());
        }
        percent_ = 100;
    }

    void ImportWebArchive(const std::string& root) {
        if (!DirectoryUsable(root)) Fail({FailureCode::InputDirMissing, root});
        for (;;) {
            BeginMessage();
            const std::string page = NextArchivePage(root, walk_);
            if (page.empty()) return;
            if (!reader_.Open(page)) Fail({FailureCode::InputNotOpened, page});
            if (ReadPageHeader(reader_, fields_)) Fail({FailureCode::PageEndedEarly});
            CleanFields(fields_, settings_.replyPrefixes, charsets_);
            ReadPageBody();
            StoreMessage({}, MailboxTextRules());
            reader_.Close();
        }
    }

    void ImportMbox() {
        fileSize_ = FileSizeOf(request_.inputName);
        if (!reader_.Open(request_.inputName, LineRules::MailFile))
            Fail({FailureCode::InputNotOpened, request_.inputName});
        ReadMailFiles([this] {
            for (bool more = FindFirstMboxMessage(); more;) {
                BeginMessage();
                more = ReadMboxMessage();
                SubmitMessage();
            }
        });
        percent_ = 100;
    }

    void ImportMaildir(const std::string& root) {
        if (!DirectoryUsable(root)) Fail({FailureCode::InputDirMissing, root});
        const std::vector<std::string> files = MaildirMessages(root);
        maildirFiles_ = static_cast<int64_t>(files.size());
        ReadMailFiles([&] {
            for (const std::string& file : files) {
                BeginMessage();
                if (!reader_.Open(file, LineRules::MailFile))
                    Fail({FailureCode::InputNotOpened, file});
                ReadMaildirMessage();
                SubmitMessage();
                reader_.Close();
                ++maildirFilesRead_;
            }
        });
        percent_ = 100;
    }

    // The messages read here are parsed by the pool's workers and stored here, in their order,
    // as their turn comes. Whatever ends the reading (its end, a stop, a read failure), the
    // messages read before are stored first; a failure of the store ends the run at once, and
    // the pool drops what it still holds.
    template <typename ReadMessages>
    void ReadMailFiles(ReadMessages readMessages) {
        // The field clean-up and the text's stored form need nothing of the run's state but the
        // settings, which stay as they are: they are done on the workers.
        const std::vector<std::string>& replyPrefixes = settings_.replyPrefixes;
        MailParsingPool pool(request_.workers > 0 ? request_.workers : ImportWorkerCount(),
                             [&replyPrefixes](ParsedMail& mail) {
                                 CleanMailFileFields(mail.fields, replyPrefixes);
                                 mail.storedText = MailText(mail.text);
                                 mail.text.clear();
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
    void SubmitMessage() {
        const size_t size = message_.size();
        pool_->Submit(std::move(message_));
        message_ = std::string();
        message_.reserve(size);
        while (pool_->MustTake()) StoreParsed(pool_->TakeNext());
    }

    void StoreAllParsed() {
        while (!pool_->Empty()) StoreParsed(pool_->TakeNext());
    }

    // The stop asked for during the message before takes effect here, between two messages.
    void BeginMessage() {
        ++messageCount_;
        ++tick_;
        if (stop_) throw RunEnd{ImportExit::Stopped, {}};
    }

    // Author, subject and date keep the values of the message before; only the labels present
    // in this header change them. False when the file ends before the header is closed by an
    // empty line.
    bool ReadMailHeader() {
        boundary_.clear();
        do {
            if (reader_.AtEnd()) return false;
            ReadLine();
        } while (line_.empty());
        for (;;) {
            TakeHeaderLine();
            if (reader_.AtEnd()) return false;
            ReadLine();
            if (line_.empty()) return true;
        }
    }

    void TakeHeaderLine() {
        if (auto value = LabelValue(line_, settings_.secFrom)) fields_.author = std::move(*value);
        if (auto value = LabelValue(line_, settings_.secSubj)) fields_.subject = std::move(*value);
        if (auto value = LabelValue(line_, settings_.secDate)) fields_.date = std::move(*value);
        if (auto boundary = DeclaredBoundary(line_)) boundary_ = std::move(*boundary);
    }

    // A file that ends right after the header's closing empty line has a message without a
    // body: the end-of-file error. Here and in the other body readers a line is moved into the
    // body, and the reader fills a new one: a line of hundreds of megabytes is not held twice.
    void ReadMailBody() {
        body_.clear();
        for (;;) {
            if (reader_.AtEnd()) Fail({FailureCode::UnexpectedEnd, {}, {}, lineCount_});
            ReadBodyLine();
            if (isEndOfMessage_(line_)) return;
            body_.push_back(std::move(line_));
            if (reader_.AtEnd()) return;
        }
    }

    // ReadPageHeader has made sure that at least one line follows the head.
    void ReadPageBody() {
        body_.clear();
        for (;;) {
            ReadBodyLine();
            if (IsPageBodyEnd(line_)) return;
            body_.push_back(std::move(line_));
            if (reader_.AtEnd()) return;
        }
    }

    // Skips whatever stands before the first message. An empty file has no message and is no
    // error; a file with lines but no message is not an mbox file, and ends the run as a
    // mailbox text file of only empty lines does.
    bool FindFirstMboxMessage() {
        bool afterEmptyLine = true;
        while (!reader_.AtEnd()) {
            ReadLine();
            if (afterEmptyLine && IsMboxFromLine(line_)) return true;
            afterEmptyLine = line_.empty();
        }
        FailWhenReadFailed();
        if (lineCount_ > 0) Fail({FailureCode::UnexpectedEnd, {}, {}, lineCount_});
        return false;
    }

    // A mail header runs to its first empty line, or to the end of a message that has no body.
    // The message is kept as its bytes, each line with the line end the file gave it, for
    // GMime to read.
    void ReadMailFileHeader() {
        message_.clear();
        while (!reader_.AtEnd()) {
            ReadLine();
            AppendMessageLine();
            if (line_.empty()) break;
        }
        FailWhenReadFailed();
    }

    void AppendMessageLine() {
        message_.append(line_);
        if (reader_.LineEndedWithCr()) message_ += '\r';
        message_ += '\n';
    }

    // True when the line that ended the body starts the next message. The empty line before
    // that line, or at the end of the file, separates messages and belongs to neither.
    bool ReadMboxMessage() {
        ReadMailFileHeader();
        bool afterEmptyLine = true;
        bool nextMessage = false;
        bool lastLineEmpty = false;
        size_t lastLineStart = 0;
        while (!reader_.AtEnd()) {
            ReadBodyLine();
            nextMessage = afterEmptyLine && IsMboxFromLine(line_);
            if (nextMessage) break;
            afterEmptyLine = line_.empty();
            UnquoteFromLine(line_);
            lastLineStart = message_.size();
            lastLineEmpty = line_.empty();
            AppendMessageLine();
        }
        if (!nextMessage) FailWhenReadFailed();
        if (lastLineEmpty) message_.resize(lastLineStart);
        return nextMessage;
    }

    void ReadMaildirMessage() {
        ReadMailFileHeader();
        while (!reader_.AtEnd()) {
            ReadBodyLine();
            AppendMessageLine();
        }
        FailWhenReadFailed();
    }

    // A message cut short by damaged or truncated data is not stored.
    void FailWhenReadFailed() const {
        if (reader_.ReadFailed()) Fail({FailureCode::UnexpectedEnd, {}, {}, lineCount_});
    }

    // The placeholders go on top, the last attachment's first, as under the other kinds.
    // The fields come cleaned and the text in its stored form (ReadMailFiles' finishing step).
    void StoreParsed(ParsedMail mail) {
        fields_ = std::move(mail.fields);
        StoreUnlessDuplicate([&] {
            if (mail.attachments.empty()) return std::move(mail.storedText);
            body_.clear();
            body_.reserve(mail.attachments.size());
            for (const MailAttachment& attachment : mail.attachments)
                body_.push_back(AttachmentPlaceholder(SavedName(attachment)));
            std::reverse(body_.begin(), body_.end());
            return MailText(body_) + mail.storedText;
        });
    }

    // Writes the attachment when attachments are written, and gives the name of the file, after
    // any renaming (the run's AttachmentNames keeps where each name's renaming has got to).
    std::string SavedName(const MailAttachment& attachment) {
        std::string fileName = AttachmentFileName(attachment.name);
        if (attachmentDir_.empty()) return fileName;
        const std::string path =
            SaveAttachmentBytes(attachment.bytes, attachmentDir_, cp1250::ToUtf8(fileName),
                                attachmentNames_, callbacks_.warning);
        return cp1250::FromUtf8(path.substr(path.rfind('/') + 1));
    }

    MimeRules MailboxTextRules() {
        MimeRules rules;
        rules.charsets = charsets_;
        rules.attachmentNames = &attachmentNames_;
        return rules;
    }

    void ReadLine() {
        reader_.ReadLine(line_);
        ++lineCount_;
        bytesRead_ += static_cast<int64_t>(line_.size()) + 2;
    }

    void ReadBodyLine() {
        ReadLine();
        if (++tick_ > kTicksPerUpdate) UpdateProgress();
    }

    void StoreMessage(std::string_view boundary, const MimeRules& rules) {
        StoreUnlessDuplicate([&] {
            ProcessMimeBody(body_, attachmentDir_, boundary, callbacks_.warning, rules);
            return MailText(body_);
        });
    }

    // The fields are compared after clean-up; the body plays no part. A message that occurs
    // twice in one input is stored once, since the first copy is stored before the second is
    // tested. Neither a duplicate's body nor its attachments are processed: makeText, which
    // gives the text to store (and writes the attachments), runs only for a new message.
    void StoreUnlessDuplicate(const std::function<std::string()>& makeText) {
        try {
            if (writer_.IsDuplicate(fields_.subject, fields_.author, fields_.date)) {
                ++skippedCount_;
                return;
            }
            const std::string text = makeText();
            writer_.Insert(fields_.subject, fields_.author, fields_.date, text);
            ++pending_;
            if (request_.commitEveryMessages > 0 && pending_ >= request_.commitEveryMessages)
                Commit();
        } catch (const store::EngineError& failure) {
            FailStore(failure.what());
        }
        if (callbacks_.stored) callbacks_.stored(committed_, pending_);
    }

    void Commit() {
        writer_.Commit();
        committed_ += pending_;
        pending_ = 0;
    }

    void UpdateProgress() {
        CommitWhenDue();
        if (request_.kind == InputKind::MailboxFile)
            percent_ = ProgressPercent(bytesRead_, fileSize_);
        if (request_.kind == InputKind::Mbox)
            percent_ = ProgressPercent(reader_.Offset(), fileSize_);
        if (request_.kind == InputKind::Maildir && maildirFiles_ > 0)
            percent_ = static_cast<int32_t>(maildirFilesRead_ * 100 / maildirFiles_);
        if (callbacks_.progress && callbacks_.progress(Progress())) stop_ = true;
        tick_ = 0;
    }

    // A slow disk makes commits slow: the pause between two commits grows with the last one's
    // duration, so that waiting for the disk takes at most a fifth of the run.
    void CommitWhenDue() {
        if (request_.commitEveryMessages > 0) return;
        constexpr int kWorkPerCommitWait = 4;
        const auto now = std::chrono::steady_clock::now();
        const auto pause = std::max<std::chrono::steady_clock::duration>(
            request_.commitInterval, kWorkPerCommitWait * lastCommitDuration_);
        if (now - lastCommit_ < pause) return;
        try {
            Commit();
        } catch (const store::EngineError& failure) {
            FailStore(failure.what());
        }
        lastCommit_ = std::chrono::steady_clock::now();
        lastCommitDuration_ = lastCommit_ - now;
    }

    ImportProgress Progress() const {
        ImportProgress progress{messageCount_, lineCount_, percent_, {}, skippedCount_};
        if (request_.kind == InputKind::WebArchive) progress.position = ArchivePosition(walk_);
        return progress;
    }

    // The store failed: the run ends without storing what the workers still hold.
    [[noreturn]] void FailStore(const char* engineMessage) {
        storeFailed_ = true;
        Fail({FailureCode::StoreFailed, {}, engineMessage});
    }

    [[noreturn]] void Fail(Failure failure) const {
        throw RunEnd{ImportExit::Failed, std::move(failure)};
    }

    const ImportRequest& request_;
    const settings::AppSettings& settings_;
    store::MessageWriter& writer_;
    const ImportCallbacks& callbacks_;
    const EndOfMessageTest isEndOfMessage_;
    const std::string attachmentDir_;
    const CharsetHandling charsets_;

    MailboxReader reader_;
    std::string line_;
    MessageFields fields_;
    std::string boundary_;
    std::string message_;              // mail files: the bytes of the message being read
    MailParsingPool* pool_ = nullptr;  // mail files: the workers that parse the messages
    bool storeFailed_ = false;
    std::vector<std::string> body_;
    ArchiveWalk walk_;
    AttachmentNames attachmentNames_;

    int64_t lineCount_ = 0;
    int64_t messageCount_ = 0;
    int64_t skippedCount_ = 0;
    int64_t bytesRead_ = 0;  // the estimate: every line counts with two bytes for its end
    int64_t fileSize_ = -1;
    int64_t maildirFiles_ = 0;
    int64_t maildirFilesRead_ = 0;
    int32_t percent_ = 0;
    int64_t committed_ = 0;  // messages of this run committed
    int64_t pending_ = 0;    // messages stored since the last commit
    int tick_ = 0;
    bool stop_ = false;
    std::chrono::steady_clock::time_point lastCommit_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration lastCommitDuration_{};
};

}  // namespace

ImportResult RunImport(const ImportRequest& request, const settings::AppSettings& settings,
                       store::MessageWriter& writer, const ImportCallbacks& callbacks) {
    return Run(request, settings, writer, callbacks).Execute();
}

int32_t ProgressPercent(int64_t bytesRead, int64_t fileSize) {
    if (fileSize <= 0) return 0;
    // Whole hundreds of bytes, as the bar always measured; a file under 100 bytes has none, so
    // it is measured by bytes.
    const int64_t percent =
        fileSize < 100 ? bytesRead * 100 / fileSize : bytesRead / 100 * 100 / (fileSize / 100);
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(percent, 0), 100));
}

}  // namespace tolvaro::import
