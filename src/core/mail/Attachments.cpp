#include "core/mail/Attachments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/mail/Codecs.h"
#include "core/util/Cp1250.h"
#include "core/util/FileDescriptor.h"
#include "core/util/StoredTexts.h"
#include "core/util/Utf8.h"

namespace tolvaro::mail {
namespace {

constexpr size_t kFlushSize = 64 * 1024;

// The usual NAME_MAX, for a directory whose own limit cannot be asked.
constexpr size_t kUsualNameLimit = 255;

// C0 controls, DEL and the C1 controls, by the character the byte stands for.
bool IsControlCharacter(unsigned char byte) {
    const char32_t ch = cp1250::ToUnicode(byte);
    return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
}

// A UTF-8 name with "_" for each control character and each invalid byte.
std::string WithoutControlCharacters(std::string_view utf8Name) {
    std::string out;
    out.reserve(utf8Name.size());
    size_t pos = 0;
    while (pos < utf8Name.size()) {
        const size_t start = pos;
        const std::optional<char32_t> ch = utf8::Decode(utf8Name, pos);
        if (!ch || *ch < 0x20 || (*ch >= 0x7F && *ch <= 0x9F))
            out += '_';
        else
            out.append(utf8Name.substr(start, pos - start));
    }
    return out;
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The first bytes of a UTF-8 text, at most size of them, without cutting a character.
std::string CutUtf8(std::string_view text, size_t size) {
    if (text.size() <= size) return std::string(text);
    while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
    return std::string(text.substr(0, size));
}

// The name with insert put before its extension (from its last ".", unless that is its first
// byte), the part before shortened so that the whole stays within limit. An extension that
// would leave too little room for the rest counts as part of the name.
std::string InsertedBeforeExtension(const std::string& name, std::string_view insert,
                                    size_t limit) {
    size_t dot = name.rfind('.');
    if (dot == 0 || (dot != std::string::npos && name.size() - dot + insert.size() >= limit / 2))
        dot = std::string::npos;
    const std::string_view whole(name);
    const std::string_view stem = whole.substr(0, dot);
    const std::string_view extension = dot == std::string::npos ? "" : whole.substr(dot);
    const size_t used = insert.size() + extension.size();
    std::string result = CutUtf8(stem, limit > used ? limit - used : 0);
    result.append(insert).append(extension);
    return result;
}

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
    explicit AttachmentFile(int fd) : fd_(fd), ok_(fd >= 0) {}

    void Append(std::string_view bytes) {
        if (!ok_) return;
        pending_ += bytes;
        if (pending_.size() >= kFlushSize) Flush();
    }
    // Whether everything reached the file.
    bool Finish() {
        Flush();
        if (!fd_.Close()) ok_ = false;
        return ok_;
    }

  private:
    void Flush() {
        if (ok_ && fd_.IsOpen() && !WriteAll(fd_.Get(), pending_)) ok_ = false;
        pending_.clear();
    }

    FileDescriptor fd_;
    bool ok_;
    std::string pending_;
};

}  // namespace

std::string AttachmentFileName(std::string_view name, TextEncoding encoding) {
    const size_t separator = name.find_last_of("/\\");
    std::string last(separator == std::string_view::npos ? name : name.substr(separator + 1));
    if (last.empty() || last == "." || last == "..") return "attachment";
    if (encoding == TextEncoding::Utf8) return WithoutControlCharacters(last);
    for (char& c : last)
        if (IsControlCharacter(static_cast<unsigned char>(c))) c = '_';
    return last;
}

AttachmentNames::NewFile AttachmentNames::Create(const std::string& directory,
                                                 const std::string& name) {
    const size_t limit = NameLimit(directory);
    const std::string base = name.size() <= limit ? name : InsertedBeforeExtension(name, {}, limit);
    const std::string key = directory + name;
    const auto known = lastWritten_.find(key);
    Renaming step = known == lastWritten_.end() ? Renaming{} : Next(base, known->second, limit);
    for (;; step = Next(base, step, limit)) {
        std::string path = directory + Candidate(base, step, limit);
        if (EntryExists(path)) continue;
        // O_EXCL with O_NOFOLLOW refuses whatever appeared under the name meanwhile, a link
        // included; the renaming then goes on.
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            lastWritten_[key] = step;
            return {fd, std::move(path)};
        }
        if (errno != EEXIST) return {-1, std::move(path)};
    }
}

size_t AttachmentNames::NameLimit(const std::string& directory) {
    const auto known = nameLimits_.find(directory);
    if (known != nameLimits_.end()) return known->second;
    const long limit = ::pathconf(directory.c_str(), _PC_NAME_MAX);
    return nameLimits_[directory] = limit > 0 ? static_cast<size_t>(limit) : kUsualNameLimit;
}

std::string AttachmentNames::Candidate(const std::string& name, const Renaming& step,
                                       size_t limit) {
    if (step.number == 0) return std::string(step.underscores, '_') + name;
    return InsertedBeforeExtension(name, " (" + std::to_string(step.number) + ")", limit);
}

AttachmentNames::Renaming AttachmentNames::Next(const std::string& name, Renaming step,
                                                size_t limit) {
    if (step.number == 0 && step.underscores + 1 + name.size() <= limit) {
        ++step.underscores;
    } else {
        step.number = step.number == 0 ? 2 : step.number + 1;
    }
    return step;
}

SavedAttachment SaveAttachment(const std::vector<std::string>& body, size_t first,
                               const std::string& directory, const std::string& name,
                               AttachmentNames& names, const PartBoundaries& boundaries,
                               TransferEncoding encoding, const WarningSink& warn) {
    AttachmentNames::NewFile created = names.Create(directory, name);
    AttachmentFile file(created.fd);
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
            if (!decoded.softBreak) file.Append("\r\n");
        } else {
            file.Append(line);
            file.Append("\r\n");
        }
    }
    if (!file.Finish() && warn) {
        warn({FailureCode::AttachmentNotSaved, created.path});
    }
    return {index, std::move(created.path)};
}

std::string SaveAttachmentBytes(std::string_view bytes, const std::string& directory,
                                const std::string& name, AttachmentNames& names,
                                const WarningSink& warn) {
    AttachmentNames::NewFile created = names.Create(directory, name);
    AttachmentFile file(created.fd);
    file.Append(bytes);
    if (!file.Finish() && warn) {
        warn({FailureCode::AttachmentNotSaved, created.path});
    }
    return std::move(created.path);
}

std::string AttachmentPlaceholder(std::string_view fileName, TextEncoding encoding) {
    return text::FromUtf8(stored::kAttachmentPlaceholderStart, encoding) + std::string(fileName) +
           std::string(stored::kAttachmentPlaceholderEnd);
}

}  // namespace tolvaro::mail
