#include "import/ImportRun.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "import/FieldCleanup.h"
#include "import/MailboxFormat.h"
#include "import/MailboxReader.h"
#include "import/WebArchive.h"
#include "util/Cp1250.h"
#include "util/TextHelpers.h"

namespace tolvaro::import {
namespace {

// A progress update comes when the tick exceeds this: once every 51 ticks.
constexpr int kTicksPerUpdate = 50;

std::string Czech(const char* utf8) {
    return cp1250::FromUtf8(utf8);
}

std::string InParentheses(const char* czechUtf8, const std::string& path) {
    std::string message = Czech(czechUtf8);
    message.append("\r(").append(cp1250::FromUtf8(path)).append(")");
    return message;
}

std::string UnexpectedEndMessage(int64_t lineCount) {
    std::string message = Czech("Neočekávaný konec souboru (");
    message.append(std::to_string(lineCount)).append(")");
    return message;
}

std::string StoreFailureMessage(const char* engineMessage) {
    std::string message = Czech("Chyba pči vkládání záznamu do databáze:\r\n");
    message.append(engineMessage);
    return message;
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
        for (size_t at; (at = line.find_first_of("\r\n", start)) != std::string::npos;) {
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
    std::string message;
    MessageStyle style = MessageStyle::ErrorDialog;
};

class Run {
  public:
    Run(const ImportRequest& request, const settings::TAppSettings& settings,
        store::MessageWriter& writer, const ImportCallbacks& callbacks)
        : request_(request),
          settings_(settings),
          writer_(writer),
          callbacks_(callbacks),
          isEndOfMessage_(settings.endMarkers),
          attachmentDir_(WithTrailingSlash(request.attachmentDir)) {}

    ImportResult Execute() {
        ImportResult result;
        result.inputName = request_.kind == InputKind::WebArchive
                               ? WithTrailingSlash(request_.inputName)
                               : request_.inputName;
        try {
            if (request_.kind == InputKind::WebArchive)
                ImportWebArchive(result.inputName);
            else
                ImportMailboxFile();
        } catch (RunEnd& end) {
            result.exit = end.exit;
            result.message = std::move(end.message);
            result.style = end.style;
        }
        reader_.Close();
        try {
            writer_.Commit();
        } catch (const store::EngineError& failure) {
            if (result.exit != ImportExit::Failed) {
                result.exit = ImportExit::Failed;
                result.message = StoreFailureMessage(failure.what());
                result.style = MessageStyle::PlainBox;
            }
        }
        result.final = Progress();
        return result;
    }

  private:
    void ImportMailboxFile() {
        fileSize_ = FileSizeOf(request_.inputName);
        if (!reader_.Open(request_.inputName))
            Fail(InParentheses("Nepodařilo se otevřít soubor!", request_.inputName));
        while (!reader_.AtEnd()) {
            BeginMessage();
            if (!ReadMailHeader()) Fail(UnexpectedEndMessage(lineCount_));
            CleanFields(fields_, settings_.replyPrefixes);
            ReadMailBody();
            StoreMessage(boundary_);
        }
        percent_ = 100;
    }

    void ImportWebArchive(const std::string& root) {
        if (!DirectoryUsable(root)) Fail(InParentheses("Zadaný adresář neexistuje!", root));
        for (;;) {
            BeginMessage();
            const std::string page = NextArchivePage(root, walk_);
            if (page.empty()) return;
            if (!reader_.Open(page)) Fail(InParentheses("Nepodařilo se otevřít soubor!", page));
            if (ReadPageHeader(reader_, fields_)) Fail(Czech("Neočekávaný konec souboru!"));
            CleanFields(fields_, settings_.replyPrefixes);
            ReadPageBody();
            StoreMessage({});
            reader_.Close();
        }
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
    // body: the end-of-file error.
    void ReadMailBody() {
        body_.clear();
        for (;;) {
            if (reader_.AtEnd()) Fail(UnexpectedEndMessage(lineCount_));
            ReadBodyLine();
            if (isEndOfMessage_(line_)) return;
            body_.push_back(line_);
            if (reader_.AtEnd()) return;
        }
    }

    // ReadPageHeader has made sure that at least one line follows the head.
    void ReadPageBody() {
        body_.clear();
        for (;;) {
            ReadBodyLine();
            if (IsPageBodyEnd(line_)) return;
            body_.push_back(line_);
            if (reader_.AtEnd()) return;
        }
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

    // The fields are compared after clean-up; the body plays no part. A message that occurs
    // twice in one input is stored once, since the first copy is stored before the second is
    // tested. Neither a duplicate's body nor its attachments are processed.
    void StoreMessage(std::string_view boundary) {
        try {
            if (writer_.IsDuplicate(fields_.subject, fields_.author, fields_.date)) return;
            ProcessMimeBody(body_, attachmentDir_, boundary, callbacks_.warning);
            writer_.Insert(fields_.subject, fields_.author, fields_.date, MailText(body_));
        } catch (const store::EngineError& failure) {
            Fail(StoreFailureMessage(failure.what()), MessageStyle::PlainBox);
        }
    }

    void UpdateProgress() {
        CommitWhenDue();
        if (request_.kind == InputKind::MailboxFile)
            percent_ = ProgressPercent(bytesRead_, fileSize_);
        if (callbacks_.progress && callbacks_.progress(Progress())) stop_ = true;
        tick_ = 0;
    }

    void CommitWhenDue() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastCommit_ < request_.commitInterval) return;
        try {
            writer_.Commit();
        } catch (const store::EngineError& failure) {
            Fail(StoreFailureMessage(failure.what()), MessageStyle::PlainBox);
        }
        lastCommit_ = now;
    }

    ImportProgress Progress() const {
        ImportProgress progress{messageCount_, lineCount_, percent_, {}};
        if (request_.kind == InputKind::WebArchive) progress.position = ArchivePosition(walk_);
        return progress;
    }

    [[noreturn]] void Fail(std::string message,
                           MessageStyle style = MessageStyle::ErrorDialog) const {
        throw RunEnd{ImportExit::Failed, std::move(message), style};
    }

    const ImportRequest& request_;
    const settings::TAppSettings& settings_;
    store::MessageWriter& writer_;
    const ImportCallbacks& callbacks_;
    const EndOfMessageTest isEndOfMessage_;
    const std::string attachmentDir_;

    MailboxReader reader_;
    std::string line_;
    MessageFields fields_;
    std::string boundary_;
    std::vector<std::string> body_;
    ArchiveWalk walk_;

    int64_t lineCount_ = 0;
    int64_t messageCount_ = 0;
    int64_t bytesRead_ = 0;  // the estimate: every line counts with two bytes for its end
    int64_t fileSize_ = -1;
    int32_t percent_ = 0;
    int tick_ = 0;
    bool stop_ = false;
    std::chrono::steady_clock::time_point lastCommit_ = std::chrono::steady_clock::now();
};

}  // namespace

ImportResult RunImport(const ImportRequest& request, const settings::TAppSettings& settings,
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
