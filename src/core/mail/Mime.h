// Turns a message body of the mailbox text file or the web archive that still carries its MIME
// form into plain text before it is stored: boundary lines and part headers go,
// quoted-printable and base64 text is decoded, HTML parts are dropped, and attachments are
// written to the attachment directory with a placeholder line at the top of the text. Part
// headers are read line by line as their writers left them. Nothing is rejected: whatever does
// not fit the rules passes on as the rules make it. (Standard mail files are read by GMime:
// MailParser.h.)
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mail/Charsets.h"
#include "core/mail/Codecs.h"
#include "core/mail/HeaderWords.h"
#include "core/util/Failure.h"

namespace tolvaro::mail {

class AttachmentNames;

// Receives a failure that does not stop the import (an attachment that could not be saved).
using WarningSink = std::function<void(const Failure& failure)>;

// QuotedPrintable for a value starting with "QUOTED-PRINTABLE", Base64 for "BASE64" (either
// case), None otherwise.
TransferEncoding TransferEncodingOf(std::string_view value);

// Whether the line separates parts: it is "--" and the message's boundary (already
// upper-cased; an empty one never matches), ASCII letters compared without case as every marker
// of these files is, then "--" when it closes the parts, then nothing but blanks; or it starts
// with one of the fixed starts such as "------=_NextPart" that mail writers use without
// declaring them. A line that holds the boundary anywhere else is content: base64 lines are
// full of short boundaries.
bool IsPartBoundary(std::string_view line, std::string_view upperBoundary);

// The boundaries of one body: the message's, and those that part headers declare for the parts
// nested in theirs, each without the blanks a header line may leave after it. A line is a
// boundary by IsPartBoundary with any of them.
class PartBoundaries {
  public:
    explicit PartBoundaries(std::string_view boundary);
    void Add(std::string_view boundary);
    bool operator()(std::string_view line) const;

  private:
    std::vector<std::string> upperBoundaries_;
};

struct MimeRules {
    // Whether text in a declared charset is converted to code page 1250 (the "ConvertCharsets"
    // setting): text parts by their "charset", names by theirs.
    CharsetHandling charsets = CharsetHandling::KeepBytes;
    // The names attachments were written under in this import run (Attachments.h), so that
    // many attachments of one name in many messages stay cheap; without it, those of this body.
    AttachmentNames* attachmentNames = nullptr;
};

// Rewrites the body lines in place. attachmentDir is empty (attachments are not written) or
// ends with "/"; boundary is the one the message header declared, possibly empty. Lines of the
// result may still hold line breaks of decoded text; the stored text splits them.
void ProcessMimeBody(std::vector<std::string>& body, const std::string& attachmentDir,
                     std::string_view boundary, const WarningSink& warn,
                     const MimeRules& rules = {});

}  // namespace tolvaro::mail
