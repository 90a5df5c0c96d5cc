/*
 * Writes attachments to new files, never over an existing one. SaveAttachment decodes a message's
 * lines as it goes, SaveAttachmentBytes takes content already decoded, and both pass it through
 * CreateNewFile and AttachmentFile. The name may change on the way, so callers must use the
 * returned path. A failure does not throw: it reaches the warning sink, if one is set.
 */
#include "import/Attachments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "import/Codecs.h"
#include "util/Cp1250.h"

namespace tolvaro::import {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

// lstat does not follow links, so a link to nothing also counts as a name taken.
bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// "dir/a.txt" becomes "dir/_a.txt"; repeated calls add further underscores.
void PrefixFileName(std::string& path) {
    const size_t slash = path.rfind('/');
    path.insert(slash == std::string::npos ? 0 : slash + 1, 1, '_');
}

// Creates the file under a name that nothing holds yet. O_EXCL with O_NOFOLLOW refuses
// whatever appeared under the name meanwhile, a link included; the renaming then goes on.
int CreateNewFile(std::string& path) {
    for (;;) {
        while (EntryExists(path)) PrefixFileName(path);
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name taken in the meantime leads to another try; any other error returns -1.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

// write may take only part of the bytes, so the rest is offered again. An interrupted call is
// repeated, and a result of 0 counts as failure, which keeps the loop from running forever.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Collects the decoded content and writes it in large pieces; after the first failure it writes
// nothing more, so that the failure is reported once.
class AttachmentFile {
  public:
    // A file that could not be created starts as failed: Append ignores its data and Finish
    // returns false, so callers need no check of their own.
    explicit AttachmentFile(int fd) : fd_(fd), ok_(fd >= 0) {}
    ~AttachmentFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    AttachmentFile(const AttachmentFile&) = delete;
    AttachmentFile& operator=(const AttachmentFile&) = delete;

    void Append(std::string_view bytes) {
        if (!ok_) return;
        pending_ += bytes;
        if (pending_.size() >= kFlushSize) Flush();
    }
    // Whether everything reached the file.
    bool Finish() {
        Flush();
        // close can report a write error that came late. fd_ is then cleared even on failure, so
        // that the destructor does not close the number again.
        if (fd_ >= 0 && ::close(fd_) != 0) ok_ = false;
        fd_ = -1;
        return ok_;
    }

  private:
    void Flush() {
        if (ok_ && fd_ >= 0 && !WriteAll(fd_, pending_)) ok_ = false;
        // Emptied after a failure too, as nothing more will be written.
        pending_.clear();
    }

    int fd_;
    bool ok_;
    std::string pending_;
};

}  // namespace

// Both separators count on every system: "docs\a.txt" gives "a.txt", and "docs/" leaves nothing
// and becomes "attachment". A NUL is replaced because it would cut the path short where it is
// passed as a C string.
std::string AttachmentFileName(std::string_view name) {
    const size_t separator = name.find_last_of("/\\");
    std::string last(separator == std::string_view::npos ? name : name.substr(separator + 1));
    if (last.empty() || last == "." || last == "..") return "attachment";
    for (char& c : last)
        if (c == '\0') c = '_';
    return last;
}

// Returns the index of the line it stopped at, a boundary or the empty line after Base64 data, or
// body.size(). The lines are walked through even when the file has failed, so the caller can go on
// from the right place.
SavedAttachment SaveAttachment(const std::vector<std::string>& body, size_t first, std::string path,
                               const PartBoundaries& boundaries, TransferEncoding encoding,
                               const WarningSink& warn) {
    const int fd = CreateNewFile(path);
    AttachmentFile file(fd);
    size_t index = first;
    for (; index < body.size(); ++index) {
        const std::string& line = body[index];
        if (boundaries(line)) break;
        if (encoding == TransferEncoding::Base64) {
            if (line.empty()) break;
            file.Append(DecodeBase64Bytes(line));
        } else if (encoding == TransferEncoding::QuotedPrintable) {
            const QuotedLine decoded = DecodeQuotedLine(line, QuotedRules::Body);
            file.Append(decoded.text);
            // A soft break joins the line to the next, so no line end is written after it.
            if (!decoded.softBreak) file.Append("\r\n");
        } else {
            file.Append(line);
            file.Append("\r\n");
        }
    }
    if (!file.Finish() && warn)
        warn(cp1250::FromUtf8("Nepodařilo se uložit přílohu do souboru ") + cp1250::FromUtf8(path));
    return {index, path};
}

std::string SaveAttachmentBytes(std::string_view bytes, std::string path, const WarningSink& warn) {
    AttachmentFile file(CreateNewFile(path));
    file.Append(bytes);
    if (!file.Finish() && warn)
        warn(cp1250::FromUtf8("Nepodařilo se uložit přílohu do souboru ") + cp1250::FromUtf8(path));
    return path;
}

std::string AttachmentPlaceholder(std::string_view fileName) {
    return cp1250::FromUtf8("[Příloha v souboru: ") + std::string(fileName) + "]";
}

}  // namespace tolvaro::import
