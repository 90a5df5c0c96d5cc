#include "import/Mime.h"

#include <array>

#include "import/AsciiText.h"
#include "import/Attachments.h"
#include "import/Codecs.h"
#include "import/HeaderWords.h"
#include "util/Cp1250.h"
#include "util/TextHelpers.h"

namespace tolvaro::import {
namespace {

// Lines some mail clients put before the first part. The second one is the first as a wrong
// code-page conversion left it; the space between OBSAHUJÍCÍ and NĚKOLIK is a no-break space.
const std::array<std::string, 4>& Preambles() {
    static const std::array<std::string, 4> texts = {
        cp1250::FromUtf8("TOTO JE ZPRÁVA VE FORMÁTU MIME OBSAHUJÍCÍ\u00A0NĚKOLIK ČÁSTÍ."),
        "TOTO JE ZPRAVA VE FORMATU MIME OBSAHUJMCM NLKOLIK HASTM.",
        cp1250::FromUtf8("TOTO JE VÍCEDÍLNÁ ZPRÁVA FORMÁTU MIME."),
        "THIS IS A MULTI-PART MESSAGE IN MIME FORMAT."};
    return texts;
}

constexpr std::array<std::string_view, 3> kFixedBoundaryStarts = {
    "------=_NEXTPART", "------ =_NEXTPART", "------_=_NEXTPART"};

constexpr std::string_view kTransferEncodingField = "CONTENT-TRANSFER-ENCODING: ";
constexpr std::string_view kContentTypeField = "CONTENT-TYPE: ";
constexpr std::string_view kFileNameMarker = "FILENAME=";
constexpr std::string_view kTextPlain = "TEXT/PLAIN";
constexpr std::string_view kTextHtml = "TEXT/HTML";

bool StartsWithPreamble(std::string_view line) {
    for (const std::string& preamble : Preambles())
        if (StartsWithUpper(line, preamble)) return true;
    return false;
}

std::string PlaceholderFor(std::string_view fileName) {
    return cp1250::FromUtf8("[Příloha v souboru: ") + std::string(fileName) + "]";
}

// Splits decoded text at its own line breaks (CR LF, lone CR, lone LF). A final break ends the
// last line and adds no empty one.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// The walk over the body lines with the state of the part being read.
class MimeWalk {
  public:
    MimeWalk(std::vector<std::string>& body, const std::string& attachmentDir,
             std::string_view boundary, const WarningSink& warn)
        : body_(body),
          attachmentDir_(attachmentDir),
          upperBoundary_(cp1250::AsciiUpper(boundary)),
          warn_(warn) {}

    void Run() {
        size_t index = SkipPreamble();
        while (index < body_.size()) index = Step(index);
        body_ = std::move(output_);
    }

  private:
    size_t SkipPreamble() const {
        if (body_.empty() || !StartsWithPreamble(body_[0])) return 0;
        return body_.size() > 1 && body_[1].empty() ? 2 : 1;
    }

    // Handles the line at the index; returns the index of the next line to look at.
    size_t Step(size_t index) {
        const std::string& line = body_[index];
        if (IsPartBoundary(line, upperBoundary_)) {
            StartPart();
            return index + 1;
        }
        if (inPartHeader_) {
            ReadPartHeaderLine(line);
            return index + 1;
        }
        if (contentType_ == kTextHtml) return index + 1;
        if (contentType_ == kTextPlain) {
            if (encoding_ == TransferEncoding::Base64) return AddBase64Text(index);
            AddText(line);
            return index + 1;
        }
        if (attachmentName_.empty()) return index + 1;
        return TakeAttachment(index);
    }

    void StartPart() {
        inPartHeader_ = true;
        contentType_ = kTextPlain;
        encoding_ = TransferEncoding::None;
        attachmentName_.clear();
        join_ = false;
    }

    // The first rule that fits the line applies: so a Content-Type line that also names a file
    // gives the name and leaves the type alone.
    void ReadPartHeaderLine(std::string_view line) {
        if (line.empty()) {
            inPartHeader_ = false;
        } else if (StartsWithUpper(line, kTransferEncodingField)) {
            encoding_ = TransferEncodingOf(line.substr(kTransferEncodingField.size()));
        } else if (const auto name = RestAfterUpper(TrimLeftControls(line), kFileNameMarker)) {
            attachmentName_ = DecodeHeaderWord(Unquote(*name));
        } else if (StartsWithUpper(line, kContentTypeField)) {
            const std::string_view type = line.substr(kContentTypeField.size());
            contentType_ = cp1250::AsciiUpper(type.substr(0, type.find(';')));
        }
    }

    // A text line continues the last one when the line before ended with a soft break.
    void AddText(std::string_view line) {
        bool softBreak = false;
        if (encoding_ == TransferEncoding::QuotedPrintable) {
            QuotedLine decoded = DecodeQuotedLine(line, QuotedRules::Body);
            softBreak = decoded.softBreak;
            Append(std::move(decoded.text));
        } else {
            Append(std::string(line));
        }
        if (softBreak) join_ = true;
    }

    void Append(std::string text) {
        if (join_ && !output_.empty()) {
            output_.back() += text;
            join_ = false;
        } else {
            output_.push_back(std::move(text));
        }
    }

    // A base64 text part is one byte stream up to the next boundary line, so that a character
    // split over two encoded lines decodes whole and the text breaks only where it breaks
    // itself.
    size_t AddBase64Text(size_t index) {
        std::string encoded;
        for (; index < body_.size() && !IsPartBoundary(body_[index], upperBoundary_); ++index)
            encoded += body_[index];
        for (std::string& line : SplitLines(DecodeBase64Text(encoded))) Append(std::move(line));
        return index;
    }

    // The name is used up by its first content line: the rest of a part that is not written
    // is dropped, since its type is not text.
    size_t TakeAttachment(size_t index) {
        std::string fileName = AttachmentFileName(attachmentName_);
        attachmentName_.clear();
        size_t next = index + 1;
        if (!attachmentDir_.empty()) {
            const SavedAttachment saved =
                SaveAttachment(body_, index, attachmentDir_ + cp1250::ToUtf8(fileName),
                               upperBoundary_, encoding_, warn_);
            fileName = cp1250::FromUtf8(saved.path.substr(saved.path.rfind('/') + 1));
            next = saved.stopIndex;
        }
        output_.insert(output_.begin(), PlaceholderFor(fileName));
        return next;
    }

    std::vector<std::string>& body_;
    const std::string& attachmentDir_;
    const std::string upperBoundary_;
    const WarningSink& warn_;

    std::vector<std::string> output_;
    bool inPartHeader_ = false;
    std::string contentType_{kTextPlain};
    TransferEncoding encoding_ = TransferEncoding::None;
    std::string attachmentName_;
    bool join_ = false;
};

}  // namespace

TransferEncoding TransferEncodingOf(std::string_view value) {
    if (StartsWithUpper(value, "QUOTED-PRINTABLE")) return TransferEncoding::QuotedPrintable;
    if (StartsWithUpper(value, "BASE64")) return TransferEncoding::Base64;
    return TransferEncoding::None;
}

bool IsPartBoundary(std::string_view line, std::string_view upperBoundary) {
    if (ContainsUpper(line, upperBoundary)) return true;
    for (std::string_view start : kFixedBoundaryStarts)
        if (StartsWithUpper(line, start)) return true;
    return false;
}

void ProcessMimeBody(std::vector<std::string>& body, const std::string& attachmentDir,
                     std::string_view boundary, const WarningSink& warn) {
    MimeWalk(body, attachmentDir, boundary, warn).Run();
}

}  // namespace tolvaro::import
