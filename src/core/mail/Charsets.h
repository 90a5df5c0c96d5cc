// The charsets that mail declares and their conversion to code page 1250, for the import's
// "ConvertCharsets" setting. Without the setting decoded bytes are taken as code page 1250
// whatever a message declares; with it, text in one of these charsets is converted.
#pragma once

#include <string>
#include <string_view>

namespace tolvaro::mail {

enum class Charset { Unknown, UsAscii, Utf8, Iso8859_1, Iso8859_2, Windows1250, Windows1252 };

// The charset a name declares: "UTF-8", "ISO-8859-1", "ISO-8859-2", "windows-1250",
// "windows-1252" or "US-ASCII" in any letter case, with blanks and one pair of double quotes
// around it allowed; Unknown for anything else.
Charset CharsetNamed(std::string_view name);

// The bytes of a text in the charset as code page 1250, characters the code page lacks as
// cp1250::AppendSubstituted writes them. Bytes that are not valid in the charset become "?".
// Text that is code page 1250 already (windows-1250), US-ASCII and text of an Unknown charset come
// back as they are.
std::string ConvertToCp1250(std::string_view text, Charset charset);

}  // namespace tolvaro::mail
