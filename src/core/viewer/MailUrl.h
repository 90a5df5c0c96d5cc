// The reply to a message's author as a mail URL for the desktop's mail program. Texts are in
// their database's encoding (code page 1250 unless told); characters beyond ASCII stay as they
// are, the desktop's URL handling encodes them on the way out.
#pragma once

#include <string>
#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::viewer {

// The address of an author field in lower case: the text between the first "<" and the next
// ">" when the field has a "<" (empty when no ">" follows it); without one, "user@host" for
// Mailman's hidden form "user at host (Name)", otherwise the whole field.
std::string AuthorAddress(std::string_view author, TextEncoding texts = TextEncoding::Cp1250);

// "mailto:" + the author's address + "?Subject=Re: " + subject. Percent sign, ampersand,
// question mark, number sign and equals sign are percent-encoded in the address and in the
// subject, so that neither can end the address or add fields to the URL; spaces of the subject
// become "%20".
std::string ReplyMailUrl(std::string_view author, std::string_view subject,
                         TextEncoding texts = TextEncoding::Cp1250);

}  // namespace tolvaro::viewer
