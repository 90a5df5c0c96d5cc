// The standard Unix mailbox (Mbox.h), also compressed with gzip: zlib reads a file that is not
// compressed as it stands, so one reading serves both. Its messages are parsed by the rules of
// mail on the run's workers.
#include <zlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/import/ImportSession.h"
#include "core/import/readers/InputReader.h"
#include "core/import/readers/Mbox.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

constexpr size_t kFromLineSize = 5;  // "From "

// How the file's text (unpacked when it is compressed) begins.
enum class TextStart { Unreadable, Empty, FromLine, Other };

TextStart TextStartOf(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return TextStart::Unreadable;
    char start[kFromLineSize] = {};
    const int got = gzread(file, start, sizeof start);
    gzclose(file);
    if (got == 0) return TextStart::Empty;
    const bool fromLine = got == static_cast<int>(sizeof start) &&
                          IsMboxFromLine(std::string_view(start, sizeof start));
    return fromLine ? TextStart::FromLine : TextStart::Other;
}

bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// Skips whatever stands before the first message. An empty file has no message and is no
// error; a file with lines but no message is not an mbox file, and ends the run as a mailbox
// text file of only empty lines does.
bool FindFirstMessage(ImportSession& session) {
    const std::string& line = session.Line();
    bool afterEmptyLine = true;
    while (!session.Reader().AtEnd()) {
        session.ReadLine();
        if (afterEmptyLine && IsMboxFromLine(line)) return true;
        afterEmptyLine = line.empty();
    }
    session.FailWhenReadFailed();
    if (session.LineCount() > 0) session.FailUnexpectedEnd();
    return false;
}

// True when the line that ended the body starts the next message. The empty line before that
// line, or at the end of the file, separates messages and belongs to neither: the message's
// original runs from the line after its "From " line to the line before that empty line, with
// one level of ">From " quoting undone in every line.
bool ReadMessage(ImportSession& session) {
    session.ReadMailFileHeader(true);
    std::string& line = session.Line();
    bool afterEmptyLine = true;
    bool nextMessage = false;
    bool lastLineEmpty = false;
    while (!session.Reader().AtEnd()) {
        session.ReadBodyLine();
        nextMessage = afterEmptyLine && IsMboxFromLine(line);
        if (nextMessage) break;
        afterEmptyLine = line.empty();
        UnquoteFromLine(line);
        lastLineEmpty = line.empty();
        session.AppendMessageLine();
    }
    if (!nextMessage) session.FailWhenReadFailed();
    if (lastLineEmpty) session.DropLastMessageLine();
    return nextMessage;
}

class MboxReader final : public InputReader {
  public:
    InputKind Kind() const override { return InputKind::Mbox; }
    std::string_view Id() const override { return "mbox"; }
    bool ReadsDirectory() const override { return false; }

    // A file whose text begins with "From ".
    bool Recognizes(const std::string& path) const override {
        return IsRegularFile(path) && TextStartOf(path) == TextStart::FromLine;
    }

    // An empty text starts as an mbox may (it holds no message).
    std::optional<Failure> Mismatch(const std::string& path,
                                    const settings::ImportRules&) const override {
        if (!IsRegularFile(path) || TextStartOf(path) != TextStart::Other) return std::nullopt;
        return Failure{FailureCode::NotMbox, path};
    }

    // The bar shows the share of the file's bytes read, of the compressed bytes of a
    // compressed file.
    void Read(ImportSession& session, const std::string& path) const override {
        const int64_t fileSize = FileSizeOf(path);
        session.MeasureShareBy(
            [&session, fileSize] { return ProgressPercent(session.Reader().Offset(), fileSize); });
        if (!session.Reader().Open(path, LineRules::MailFile)) session.FailToOpen(path);
        session.ReadMailFiles([&session] {
            for (bool more = FindFirstMessage(session); more;) {
                session.BeginMessage();
                more = ReadMessage(session);
                session.SubmitMessage();
            }
        });
        session.SetPercent(100);
    }
};

}  // namespace

const InputReader& MboxInput() {
    static const MboxReader reader;
    return reader;
}

}  // namespace tolvaro::import
