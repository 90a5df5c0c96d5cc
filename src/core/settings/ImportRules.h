// The rules an import reads its input by, as the user set them: how a reply's subject is
// recognised, where a message of a mailbox text file ends, which header labels give its fields,
// whether attachments are written and whether declared charsets are converted. Texts are code
// page 1250 bytes; the directory is the file system's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tolvaro::settings {

std::vector<std::string> BuiltInReplyPrefixes();
std::vector<std::string> BuiltInEndMarkers();

inline constexpr size_t kBuiltInMaxMessageBytes = size_t{256} << 20;

struct ImportRules {
    std::vector<std::string> replyPrefixes = BuiltInReplyPrefixes();
    std::vector<std::string> endMarkers = BuiltInEndMarkers();
    // The section labels of a mailbox text file's header.
    std::string secFrom = "From:";
    std::string secDate = "Date:";
    std::string secSubj = "Subject:";
    bool saveAttach = false;
    std::string attachDir;
    // The import converts text in a declared charset (UTF-8, ISO-8859-1/2, windows-1250/1252,
    // US-ASCII) to code page 1250; off, decoded bytes are taken as code page 1250.
    bool convertCharsets = false;
    // The longest line, and the largest message of an mbox file or a Maildir, an import takes:
    // by default 256 MB, far beyond any mail; a longer line keeps what fits (and is told), a
    // larger mail-file message is told and left out. The settings file gives it in megabytes.
    size_t maxMessageBytes = kBuiltInMaxMessageBytes;

    bool operator==(const ImportRules&) const = default;
};

}  // namespace tolvaro::settings
