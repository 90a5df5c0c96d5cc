#include "core/mail/Mime.h"

#include <array>
#include <iterator>

#include "core/import/readers/MailboxFormat.h"
#include "core/mail/AsciiText.h"
#include "core/mail/Attachments.h"
#include "core/mail/Charsets.h"
#include "core/util/Cp1250.h"
#include "core/util/TextHelpers.h"

namespace tolvaro::mail {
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
constexpr std::string_view kCharsetMarker = "CHARSET=";
constexpr std::string_view kTextPlain = "TEXT/PLAIN";
constexpr std::string_view kTextHtml = "TEXT/HTML";

std::string_view WithoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// "--", the upper-cased boundary in either case, "--" after it on the line that closes the
// parts, and any blanks a writer left at the end.
bool IsBoundaryLine(std::string_view line, std::string_view upperBoundary) {
    if (upperBoundary.empty() || !line.starts_with("--")) return false;
    line = WithoutTrailingBlanks(line.substr(2));
    if (line.size() == upperBoundary.size() + 2 && line.ends_with("--")) line.remove_suffix(2);
    return line.size() == upperBoundary.size() && StartsWithUpper(line, upperBoundary);
}

bool StartsWithPreamble(std::string_view line) {
    for (const std::string& preamble : Preambles())
        if (StartsWithUpper(line, preamble)) return true;
    return false;
}

// The charset a part header line of the mailbox text file declares anywhere in it, as the
// writer of a folded Content-Type line may put it on a line of its own.
std::optional<Charset> DeclaredCharset(std::string_view line) {
    const auto rest = RestAfterUpper(TrimLeftControls(line), kCharsetMarker);
    if (!rest) return std::nullopt;
    return CharsetNamed(rest->substr(0, rest->find_first_of("; \t")));
}

// The walk over the body lines with the state of the part being read.
class MimeWalk {
  public:
    MimeWalk(std::vector<std::string>& body, const std::string& attachmentDir,
             std::string_view boundary, const WarningSink& warn, const MimeRules& rules)
        : body_(body),
          attachmentDir_(attachmentDir),
          boundaries_(boundary),
          warn_(warn),
          rules_(rules) {}

    void Run() {
        size_t index = SkipPreamble();
        while (index < body_.size()) index = Step(index);
        FinishPart();
        // The placeholders go on top, the last attachment's first.
        body_.assign(placeholders_.rbegin(), placeholders_.rend());
        body_.insert(body_.end(), std::make_move_iterator(output_.begin()),
                     std::make_move_iterator(output_.end()));
    }

  private:
    size_t SkipPreamble() const {
        if (body_.empty() || !StartsWithPreamble(body_[0])) return 0;
        return body_.size() > 1 && body_[1].empty() ? 2 : 1;
    }

    // Handles the line at the index; returns the index of the next line to look at.
    size_t Step(size_t index) {
        const std::string& line = body_[index];
        if (boundaries_(line)) {
            FinishPart();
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
        charset_ = Charset::Unknown;
        attachmentName_.clear();
        join_ = false;
        partStart_ = output_.size();
    }

    // A part's text is converted once it is whole, as quoted-printable may break a line between
    // two bytes of one character.
    void FinishPart() {
        if (contentType_ != kTextPlain || rules_.charsets != CharsetHandling::Convert) return;
        for (size_t i = partStart_; i < output_.size(); ++i)
            output_[i] = ConvertToCp1250(output_[i], charset_);
    }

    // The first rule that fits the line applies: so a Content-Type line that also names a file
    // gives the name and leaves the type alone. The charset, read only for conversion, is no
    // rule of its own, nor is a boundary: a part that is a multipart declares the boundary of
    // its own parts, which from here on separates parts as the message's does.
    void ReadPartHeaderLine(std::string_view line) {
        if (rules_.charsets == CharsetHandling::Convert)
            if (const auto charset = DeclaredCharset(line)) charset_ = *charset;
        if (const auto boundary = import::DeclaredBoundary(line)) boundaries_.Add(*boundary);
        if (line.empty()) {
            inPartHeader_ = false;
        } else if (StartsWithUpper(line, kTransferEncodingField)) {
            encoding_ = TransferEncodingOf(line.substr(kTransferEncodingField.size()));
        } else if (const auto name = RestAfterUpper(TrimLeftControls(line), kFileNameMarker)) {
            attachmentName_ = DecodeHeaderWord(Unquote(*name), rules_.charsets);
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
        for (; index < body_.size() && !boundaries_(body_[index]); ++index) encoded += body_[index];
        for (std::string& line : SplitLines(DecodeBase64Text(encoded))) Append(std::move(line));
        return index;
    }

    // The name is used up by its first content line: the rest of a part that is not written
    // is dropped, since its type is not text.
    size_t TakeAttachment(size_t index) {
        std::string fileName = AttachmentFileName(attachmentName_, TextEncoding::Cp1250);
        attachmentName_.clear();
        size_t next = index + 1;
        if (!attachmentDir_.empty()) {
            AttachmentNames& names = rules_.attachmentNames ? *rules_.attachmentNames : names_;
            const SavedAttachment saved =
                SaveAttachment(body_, index, attachmentDir_, cp1250::ToUtf8(fileName), names,
                               boundaries_, encoding_, warn_);
            fileName = cp1250::FromUtf8(saved.path.substr(saved.path.rfind('/') + 1));
            next = saved.stopIndex;
        }
        placeholders_.push_back(AttachmentPlaceholder(fileName, TextEncoding::Cp1250));
        return next;
    }

    std::vector<std::string>& body_;
    const std::string& attachmentDir_;
    PartBoundaries boundaries_;
    const WarningSink& warn_;
    const MimeRules& rules_;

    std::vector<std::string> output_;
    // Kept apart until the end, as inserting each on top of the text would move the whole
    // text for every attachment of a message with thousands of them.
    std::vector<std::string> placeholders_;
    AttachmentNames names_;  // when the run keeps none
    bool inPartHeader_ = false;
    std::string contentType_{kTextPlain};
    TransferEncoding encoding_ = TransferEncoding::None;
    Charset charset_ = Charset::Unknown;
    std::string attachmentName_;
    bool join_ = false;
    size_t partStart_ = 0;  // the first output line of the part being read
};

}  // namespace

TransferEncoding TransferEncodingOf(std::string_view value) {
    if (StartsWithUpper(value, "QUOTED-PRINTABLE")) return TransferEncoding::QuotedPrintable;
    if (StartsWithUpper(value, "BASE64")) return TransferEncoding::Base64;
    return TransferEncoding::None;
}

bool IsPartBoundary(std::string_view line, std::string_view upperBoundary) {
    if (IsBoundaryLine(line, upperBoundary)) return true;
    for (std::string_view start : kFixedBoundaryStarts)
        if (StartsWithUpper(line, start)) return true;
    return false;
}

PartBoundaries::PartBoundaries(std::string_view boundary) {
    Add(boundary);
}

void PartBoundaries::Add(std::string_view boundary) {
    boundary = WithoutTrailingBlanks(boundary);
    if (!boundary.empty()) upperBoundaries_.push_back(cp1250::AsciiUpper(boundary));
}

bool PartBoundaries::operator()(std::string_view line) const {
    // Every boundary line, the fixed starts' too, begins with "--": the lines of a large
    // attachment are passed over with one comparison each.
    if (!line.starts_with("--")) return false;
    for (const std::string& boundary : upperBoundaries_)
        if (IsBoundaryLine(line, boundary)) return true;
    return IsPartBoundary(line, {});
}

void ProcessMimeBody(std::vector<std::string>& body, const std::string& attachmentDir,
                     std::string_view boundary, const WarningSink& warn, const MimeRules& rules) {
    MimeWalk(body, attachmentDir, boundary, warn, rules).Run();
}

}  // namespace tolvaro::mail
