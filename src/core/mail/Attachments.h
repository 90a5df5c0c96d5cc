// Attachment files: the name an attachment is written under and the writing itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/mail/Mime.h"

#include "core/util/TextEncoding.h"

namespace tolvaro::mail {

// The last component of an attachment name as the message gives it (in the encoding), cut at
// "/" and at "\", so that no name can lead out of the attachment directory; "attachment" for a
// name that is then empty, "." or "..". Every control character becomes "_": NUL, which no file
// name can hold, and the line breaks, ESC, BEL and DEL that a sender may put in a name to break
// a listing of the directory into lines or to steer the terminal that shows it; so do the five
// bytes code page 1250 leaves undefined, which stand for C1 controls in the UTF-8 file name, and
// the C1 controls of a UTF-8 name, whose invalid bytes count as one control each.
std::string AttachmentFileName(std::string_view name, TextEncoding encoding);

struct SavedAttachment {
    size_t stopIndex = 0;  // the line the content ended at (not consumed), or the line count
    std::string path;      // the path written, after any renaming
};

// The names under which attachments are written, and for every name asked for how far its
// renaming has gone: the next attachment of that name starts there rather than walking every
// name taken before it, so that any number of attachments of one name costs linear time. One
// is kept for a whole import run.
//
// A name is taken as it is while no entry of the directory holds it. Then a "_" goes before it
// ("a.pdf", "_a.pdf", "__a.pdf") as long as the name stays within the file system's limit on
// the length of a name (pathconf's NAME_MAX of the directory, 255 bytes usually); beyond that
// the name gets a number before its extension ("a (2).pdf", "a (3).pdf", ...), so that no
// attachment is lost to its name. A name that is itself too long is shortened first, keeping
// its extension and whole UTF-8 characters.
class AttachmentNames {
  public:
    struct NewFile {
        int fd = -1;       // open for writing; -1 when the file could not be created
        std::string path;  // the path created, or the one that failed
    };

    // Creates a new file in directory (which ends with "/") for the UTF-8 name. The file is
    // always created new: nothing that exists (a file, a link) is ever written through or over.
    NewFile Create(const std::string& directory, const std::string& name);

  private:
    // The renaming of one name: "_" put before it, and once they no longer fit, the number.
    struct Renaming {
        size_t underscores = 0;
        int64_t number = 0;  // 0 before the numbers begin, then 2, 3, ...
    };

    size_t NameLimit(const std::string& directory);
    static std::string Candidate(const std::string& name, const Renaming& step, size_t limit);
    static Renaming Next(const std::string& name, Renaming step, size_t limit);

    std::unordered_map<std::string, Renaming> lastWritten_;  // directory + name -> its renaming
    std::unordered_map<std::string, size_t> nameLimits_;     // directory -> NAME_MAX
};

// Writes the content of one part, from body[first] up to a boundary line (for base64 also up
// to an empty line), decoded by its transfer encoding, into a new file for the name (UTF-8) in
// directory (ending with "/"), named as AttachmentNames names it. When it cannot be created or
// written, AttachmentNotSaved with the file's path goes to warn and the part's lines
// are consumed all the same.
SavedAttachment SaveAttachment(const std::vector<std::string>& body, size_t first,
                               const std::string& directory, const std::string& name,
                               AttachmentNames& names, const PartBoundaries& boundaries,
                               TransferEncoding encoding, const WarningSink& warn);

// Writes the bytes as they are into a new file for the name (UTF-8) in directory (ending with
// "/"), named as AttachmentNames names it, and returns the path written; a failure goes to warn
// as in SaveAttachment.
std::string SaveAttachmentBytes(std::string_view bytes, const std::string& directory,
                                const std::string& name, AttachmentNames& names,
                                const WarningSink& warn);

// The line that stands in the text for an attachment, in the encoding (StoredTexts.h):
// "[Příloha v souboru: " + name + "]".
std::string AttachmentPlaceholder(std::string_view fileName, TextEncoding encoding);

}  // namespace tolvaro::mail
