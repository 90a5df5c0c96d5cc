// The header of a message in a standard mail file (an mbox file or a Maildir message), read by
// the rules of mail rather than by the section labels of the mailbox text file: field names are
// compared without regard to case, a line that begins with a blank continues the field before
// it, and the last "From", "Subject" and "Date" of a header are the message's fields.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/Charsets.h"
#include "import/Codecs.h"
#include "import/FieldCleanup.h"
#include "import/HeaderWords.h"

namespace tolvaro::import {

struct HeaderField {
    std::string name;   // as written
    std::string value;  // continuation lines joined, blanks after the colon removed
    bool operator==(const HeaderField&) const = default;
};

// The fields of header lines in order. A continuation line joins the field before it with one
// space in place of its leading blanks; a continuation with no field before it, and a line
// that is no "name:" line, are skipped.
std::vector<HeaderField> UnfoldHeader(const std::vector<std::string>& lines);

// What the Content- fields say about a message or one of its parts.
struct ContentHeader {
    std::string type = "TEXT/PLAIN";  // upper case, without parameters
    TransferEncoding encoding = TransferEncoding::None;
    Charset charset = Charset::Unknown;
    std::string boundary;        // of a multipart type
    std::string attachmentName;  // the disposition's file name, else the type's name
    bool operator==(const ContentHeader&) const = default;
};

// Reads Content-Type (type, "charset", "boundary", "name"), Content-Transfer-Encoding and
// Content-Disposition ("filename"); the last of each counts. Names are decoded (RFC 2231 and
// encoded words) with the handling given.
ContentHeader ContentOf(const std::vector<HeaderField>& fields, CharsetHandling handling);

struct MailHeader {
    MessageFields fields;  // as they stand; "" for a field the header lacks
    ContentHeader content;
};

MailHeader ReadMailHeader(const std::vector<std::string>& lines, CharsetHandling handling);

}  // namespace tolvaro::import
