// The mailbox text file a mail client writes (MailboxFormat.h), read by the section labels and
// end-of-message markers the user set.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "core/import/ImportSession.h"
#include "core/import/readers/InputReader.h"
#include "core/import/readers/MailboxFormat.h"
#include "core/import/readers/MailboxReader.h"
#include "core/import/readers/Mbox.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

// How much of the file's start shows whether it is text at all.
constexpr size_t kFirstBlockSize = 4096;

// A byte that text holds only by mistake: a control character other than tab, line feed, form
// feed and carriage return, Ctrl-Z (the end of a text file, for the reader) and escape (which
// switches the character sets of some mail).
bool IsStrayControlByte(unsigned char byte) {
    if (byte == 0x7F) return true;
    if (byte >= 0x20) return false;
    return byte != '\t' && byte != '\n' && byte != '\f' && byte != '\r' && byte != 26 && byte != 27;
}

// Text in any of the charsets mail uses holds no NUL byte; more than one stray control byte in
// ten leaves room for the odd damaged line of a real export, and for none of a binary file.
bool LooksBinary(std::string_view block) {
    if (block.find('\0') != std::string_view::npos) return true;
    const auto stray = std::count_if(block.begin(), block.end(), [](char byte) {
        return IsStrayControlByte(static_cast<unsigned char>(byte));
    });
    return static_cast<size_t>(stray) * 10 > block.size();
}

// Whether any line of the file, read as the import reads it, holds an end-of-message marker.
// The search stops at the first such line, which a genuine export has after its first message.
bool HasEndOfMessageLine(const std::string& path, const settings::ImportRules& rules) {
    MailboxReader reader;
    if (!reader.Open(path)) return true;  // the run tells a file it cannot read
    const EndOfMessageTest isEndOfMessage(rules.endMarkers);
    std::string line;
    while (!reader.AtEnd()) {
        reader.ReadLine(line);
        if (isEndOfMessage(line)) return true;
    }
    return false;
}

// What another kind's file unmistakably is, or nothing. A line that begins with "From " proves
// nothing by itself: a message of an export may hold one anywhere, its first header line
// included when the labels were set so. Without any end-of-message line, though, such a file
// would be one message of the whole mailbox.
std::optional<FailureCode> ForeignContent(const std::string& path,
                                          const settings::ImportRules& rules) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::string block(kFirstBlockSize, '\0');
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    block.resize(static_cast<size_t>(in.gcount()));
    if (block.starts_with("\x1F\x8B")) return FailureCode::MailboxFileIsGzip;
    if (LooksBinary(block)) return FailureCode::MailboxFileNotText;
    if (IsMboxFromLine(block) && !HasEndOfMessageLine(path, rules))
        return FailureCode::MailboxFileIsMbox;
    return std::nullopt;
}

class MessageReading {
  public:
    explicit MessageReading(ImportSession& session)
        : session_(session), line_(session.Line()), isEndOfMessage_(session.Rules().endMarkers) {}

    void ReadAll(const std::string& inputName) {
        const int64_t fileSize = FileSizeOf(inputName);
        session_.MeasureShareBy([&session = session_, fileSize] {
            return ProgressPercent(session.BytesRead(), fileSize);
        });
        MailboxReader& reader = session_.Reader();
        // A message's original is every byte its reading takes: the empty lines before its
        // header, the header, the body and its end-of-message line.
        session_.CaptureMessageInput();
        if (!reader.Open(inputName)) session_.FailToOpen(inputName);
        while (!reader.AtEnd()) {
            session_.BeginMessage();
            if (!ReadHeader()) session_.FailUnexpectedEnd();
            CleanFields(session_.Fields(), session_.Rules().replyPrefixes, session_.Charsets());
            ReadBody();
            session_.StoreMessage(boundary_);
        }
        session_.SetPercent(100);
    }

  private:
    // Author, subject and date keep the values of the message before; only the labels present
    // in this header change them. False when the file ends before the header is closed by an
    // empty line.
    bool ReadHeader() {
        MailboxReader& reader = session_.Reader();
        boundary_.clear();
        do {
            if (reader.AtEnd()) return false;
            session_.ReadLine();
        } while (line_.empty());
        for (;;) {
            TakeHeaderLine();
            if (reader.AtEnd()) return false;
            session_.ReadLine();
            if (line_.empty()) return true;
        }
    }

    void TakeHeaderLine() {
        const settings::ImportRules& rules = session_.Rules();
        MessageFields& fields = session_.Fields();
        if (auto value = LabelValue(line_, rules.secFrom)) fields.author = std::move(*value);
        if (auto value = LabelValue(line_, rules.secSubj)) fields.subject = std::move(*value);
        if (auto value = LabelValue(line_, rules.secDate)) fields.date = std::move(*value);
        if (auto boundary = DeclaredBoundary(line_)) boundary_ = std::move(*boundary);
    }

    // A file that ends right after the header's closing empty line has a message without a
    // body: the end-of-file error. A line is moved into the body, and the reader fills a new
    // one: a line of hundreds of megabytes is not held twice.
    void ReadBody() {
        MailboxReader& reader = session_.Reader();
        std::vector<std::string>& body = session_.Body();
        body.clear();
        for (;;) {
            if (reader.AtEnd()) session_.FailUnexpectedEnd();
            session_.ReadBodyLine();
            if (isEndOfMessage_(line_)) return;
            body.push_back(std::move(line_));
            if (reader.AtEnd()) return;
        }
    }

    ImportSession& session_;
    std::string& line_;
    const EndOfMessageTest isEndOfMessage_;
    std::string boundary_;
};

class MailboxFileReader final : public InputReader {
  public:
    InputKind Kind() const override { return InputKind::MailboxFile; }
    std::string_view Id() const override { return "mailbox-file"; }
    bool ReadsDirectory() const override { return false; }
    // The format has no mark of its own: it is the kind of whatever no other kind claims.
    bool Recognizes(const std::string&) const override { return false; }
    std::optional<Failure> Mismatch(const std::string& path,
                                    const settings::ImportRules& rules) const override {
        if (const std::optional<FailureCode> code = ForeignContent(path, rules))
            return Failure{*code, path};
        return std::nullopt;
    }
    void Read(ImportSession& session, const std::string& inputName) const override {
        MessageReading(session).ReadAll(inputName);
    }
};

}  // namespace

const InputReader& MailboxFileInput() {
    static const MailboxFileReader reader;
    return reader;
}

}  // namespace tolvaro::import
