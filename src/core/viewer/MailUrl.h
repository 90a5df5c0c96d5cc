// The reply to a message's author as a mail URL for the desktop's mail program.
#pragma once

#include <string>
#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::viewer {

// What a reply to a message takes from it, in UTF-8 (the caller converts a code page 1250 file's
// texts): the stored author field, subject and text, and its links (store::MessageLinks).
struct ReplyTo {
    std::string author;
    std::string subject;
    std::string text;
    std::string messageId;   // without brackets; "" for none
    std::string references;  // the ids of its References, oldest first, blank-separated
};

// The longest reply URL made: mail programs and the desktop's URL handling take URLs of a few
// thousand bytes safely; beyond that some cut them or refuse them.
constexpr size_t kLongestReplyUrl = 8000;

// The reply to the author as a mail program writes one, as a mailto URL (RFC 6068):
//   mailto:%22Jan%20Nov%C3%A1k%22%20%3Cjan@x.cz%3E?subject=Re%3A%20Dotaz
//     &In-Reply-To=%3Ca@x%3E&References=%3Cr@x%3E%20%3Ca@x%3E&body=%3E%20...
// to the author's display name and address (mail/AuthorName.h; none when the field names no
// address); the subject with "Re: " before it unless it begins with "Re:" already; In-Reply-To
// the message's Message-ID and References its References followed by it (both left out when it
// has none); the body its text quoted, each line after "> " ("" lines as ">"), lines joined by
// CR LF, as many whole lines as keep the URL within longest bytes. Every byte but the letters,
// digits and "-._~" (and the "@" of addresses and ids) is percent-encoded, UTF-8 byte by byte, so
// that no text can end a part or add one.
std::string ReplyMailUrl(const ReplyTo& message, size_t longest = kLongestReplyUrl);

}  // namespace tolvaro::viewer
