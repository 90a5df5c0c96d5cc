// Turns a message body that still carries its MIME form into plain text before it is stored:
// boundary lines and part headers go, quoted-printable and base64 text is decoded, HTML parts
// are dropped, and attachments are written to the attachment directory with a placeholder
// line at the top of the text. Nothing is rejected: whatever does not fit the rules passes on
// as the rules make it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::import {

enum class TransferEncoding { None = -1, QuotedPrintable = 0, Base64 = 1 };

// Receives a failure that does not stop the import (an attachment that could not be saved):
// the Czech message in code page 1250.
using WarningSink = std::function<void(const std::string& message)>;

// QuotedPrintable for a value starting with "QUOTED-PRINTABLE", Base64 for "BASE64" (either
// case), None otherwise.
TransferEncoding TransferEncodingOf(std::string_view value);

// Whether the line separates parts: it contains the message's boundary (already upper-cased;
// an empty one never matches) or starts with one of the fixed starts such as "------=_NextPart"
// that mail writers use without declaring them.
bool IsPartBoundary(std::string_view line, std::string_view upperBoundary);

// Rewrites the body lines in place. attachmentDir is empty (attachments are not written) or
// ends with "/"; boundary is the one the message header declared, possibly empty. Lines of the
// result may still hold line breaks of decoded text; the stored text splits them.
void ProcessMimeBody(std::vector<std::string>& body, const std::string& attachmentDir,
                     std::string_view boundary, const WarningSink& warn);

}  // namespace tolvaro::import
