// One message of a standard mail file (an mbox file or a Maildir), read with GMime: its header
// fields, the text to store and its attachments, all in the encoding of the database they are
// for (UTF-8, or code page 1250 in the databases of the first formats). Reading touches no file
// and no shared state, so messages are read on any thread, several at once; the attachments
// are written later, in the order of the input (MailParsingPool.h, ImportRun.cpp).
//
// What is shown and what is written:
//   - multipart/alternative: the text of the text/plain alternative; without one, of the last
//     alternative; the other alternatives give only their attachments (the images an HTML
//     alternative shows inline);
//   - every other multipart: the text of every part, in their order;
//   - a text part (text/plain, patches, HTML as its text, any text/*, "text" without a subtype)
//     is text; with the disposition "attachment" and a name it is also written as a file, HTML
//     then only as that;
//   - message/rfc822: in place, its From, Subject and Date lines, an empty line and its text
//     (only its text when it has no header); its attachments join the outer message's;
//   - a part without header lines is text/plain (in multipart/digest message/rfc822), also
//     when a line of blanks stands for the empty line that ends its header;
//   - every other part with a name or of a type that is no text: an attachment with exactly
//     its decoded bytes (so the parts of multipart/signed and multipart/encrypted after the
//     signed content);
//   - text converted from its declared charset; undeclared 8-bit text is UTF-8 when it is valid
//     UTF-8, else code page 1250. In code page 1250 a character the code page lacks becomes
//     its base letter or "?" (Cp1250Substitutes.h); in UTF-8 every character stays. A yes or no
//     for a charset ("No", a slip of git send-email) and a national 7-bit variant of ASCII
//     (ISO 646) count as undeclared.
//   - in From, Subject and Date, adjacent encoded words of one charset are read as one, so a
//     character a writer split between two words is read whole.
//   - a multipart or an embedded message nested 64 deep (in messages inside messages inside
//     multiparts) is text: the MIME source of what it holds, so that hostile nesting costs no
//     more than its size and loses nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/import/FieldCleanup.h"
#include "core/store/OrderKeys.h"
#include "core/store/OriginalStore.h"
#include "core/util/TextEncoding.h"

namespace tolvaro::mail {

// The fields are the import's, which cleans them by its rules after the parse.
using import::MessageFields;

struct MailAttachment {
    std::string name;   // as the message gives it, decoded, in the text's encoding; may be empty
    std::string bytes;  // the content, transfer encoding undone
};

struct ParsedMail {
    // From, Subject and Date as they stand (the last of each name), unfolded and decoded, not yet
    // cleaned; "" for a field the header lacks.
    MessageFields fields;
    // Message-ID, In-Reply-To and References (the last of each name), the ids without brackets.
    store::MessageLinks links;
    // The text in pieces, each a line or several joined by line breaks, without a final break.
    std::vector<std::string> text;
    std::vector<MailAttachment> attachments;  // in the order of their parts
    // Not filled by ParseMail: room for the caller to keep the text in the form it stores, made
    // on the worker that read the message (MailParsingPool's finishing step).
    std::string storedText;
    // Not filled by ParseMail either: the message's original, packed for the table of originals
    // on that worker too, when the database keeps originals.
    store::PackedOriginal original;
    // And, where the database keeps mail whole, the fingerprint of the original
    // (store::OriginalFingerprint), for telling the same message from another.
    int64_t originalFingerprint = 0;
};

// Prepares GMime for use on any thread; safe to call from many threads, only the first call
// works. ParseMail calls it itself.
void InitMailParsing();

// Reads the message: its header (blank lines before it skipped), an empty line, its body, lines
// ending with LF or CR LF, its texts in the encoding. Never fails: what cannot be read as MIME is
// read as text.
ParsedMail ParseMail(std::string_view message, TextEncoding encoding);

// Text bytes as code page 1250: from the charset named (any name iconv knows, UTF-7 and the
// ISO-2022 family included; a missing or unknown name, a yes or no, a national variant of ASCII
// and US-ASCII: UTF-8 when the bytes are valid UTF-8, else code page 1250 already).
std::string MailTextToCp1250(std::string_view bytes, std::string_view charset);
// The same as UTF-8, every character kept; invalid sequences of UTF-8 text as U+FFFD.
std::string MailTextToUtf8(std::string_view bytes, std::string_view charset);

}  // namespace tolvaro::mail
