// Attachment files: the name an attachment is written under and the writing itself.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "import/Mime.h"

namespace tolvaro::import {

// The last component of an attachment name as the message gives it, cut at "/" and at "\", so
// that no name can lead out of the attachment directory; "attachment" for a name that is then
// empty, "." or "..". A NUL byte, which no file name can hold, becomes "_".
std::string AttachmentFileName(std::string_view name);

struct SavedAttachment {
    size_t stopIndex = 0;  // the line the content ended at (not consumed), or the line count
    std::string path;      // the path written, after any renaming
};

// Writes the content of one part, from body[first] up to a boundary line (for base64 also up
// to an empty line), decoded by its transfer encoding. While an entry exists under the path, a
// "_" goes before its file name ("a.pdf", "_a.pdf", "__a.pdf"). The file is always created
// new: nothing that exists (a file, a link) is ever written through or over. When it cannot be
// created or written, "Nepodařilo se uložit přílohu do souboru " + path goes to warn and the
// part's lines are consumed all the same.
SavedAttachment SaveAttachment(const std::vector<std::string>& body, size_t first, std::string path,
                               const PartBoundaries& boundaries, TransferEncoding encoding,
                               const WarningSink& warn);

// Writes the bytes as they are to a new file under the path, renamed as SaveAttachment renames,
// and returns the path written; a failure goes to warn as there.
std::string SaveAttachmentBytes(std::string_view bytes, std::string path, const WarningSink& warn);

// The line that stands in the text for an attachment: "[Příloha v souboru: " + name + "]".
std::string AttachmentPlaceholder(std::string_view fileName);

}  // namespace tolvaro::import
