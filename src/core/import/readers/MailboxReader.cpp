#include "core/import/readers/MailboxReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace tolvaro::import {
namespace {

constexpr size_t kBufferSize = 64 * 1024;
// zlib's buffer of compressed bytes: the progress bar moves in steps of this size.
constexpr unsigned kGzipBufferSize = 32 * 1024;
constexpr char kCtrlZ = 26;

bool StartsWithGzipSignature(int fd) {
    unsigned char signature[2] = {};
    return ::pread(fd, signature, sizeof signature, 0) == 2 && signature[0] == 0x1F &&
           signature[1] == 0x8B;
}

gzFile AsGzip(void* handle) {
    return static_cast<gzFile>(handle);
}

// The first of the given bytes in [start, end), or end. One memchr a byte, each over what is
// left before the nearest stop found so far: every byte of the input passes through here.
const char* FirstOf(const char* start, const char* end, std::initializer_list<char> stops) {
    for (const char stop : stops)
        if (const void* hit = std::memchr(start, stop, static_cast<size_t>(end - start)))
            end = static_cast<const char*>(hit);
    return end;
}

// Mail packs to a tenth of its size at best, and a mailbox of one message repeated to a
// hundredth: a file that unpacks to more than two hundred times its packed size, beyond a first
// 64 MB, is no archive of mail but one made to fill the memory of whoever reads it.
bool UnpacksBeyondMail(int64_t unpacked, int64_t packed) {
    constexpr int64_t kAllowance = 64 * 1024 * 1024;
    constexpr int64_t kMaxRatio = 200;
    return unpacked > kAllowance + kMaxRatio * packed;
}

}  // namespace

MailboxReader::~MailboxReader() {
    Close();
}

bool MailboxReader::Open(const std::string& path, LineRules rules) {
    Close();
    rules_ = rules;
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return false;
    // A directory opens for reading too, but has no lines to give.
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        Close();
        return false;
    }
    if (rules_ == LineRules::MailFile && StartsWithGzipSignature(fd_)) {
        // zlib owns the descriptor from here and closes it.
        gzip_ = gzdopen(fd_, "rb");
        if (!gzip_) {
            Close();
            return false;
        }
        fd_ = -1;
        gzbuffer(AsGzip(gzip_), kGzipBufferSize);
    }
    buffer_.resize(kBufferSize);
    return true;
}

void MailboxReader::Close() {
    TakeCaptured();
    if (gzip_) gzclose(AsGzip(gzip_));
    gzip_ = nullptr;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    position_ = filled_ = 0;
    fileBytesRead_ = 0;
    endOfData_ = false;
    failed_ = false;
    captureFrom_ = 0;
}

// The number of bytes read into the buffer, 0 at the end of the data, -1 after an error.
int64_t MailboxReader::ReadSome() {
    if (gzip_) {
        const int got =
            gzread(AsGzip(gzip_), buffer_.data(), static_cast<unsigned>(buffer_.size()));
        if (got > 0) return got;
        int error = Z_OK;
        gzerror(AsGzip(gzip_), &error);
        // A stream cut short ends without an error from gzread, but zlib knows.
        return got < 0 || (error != Z_OK && error != Z_STREAM_END) ? -1 : 0;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
        if (got >= 0) return got;
        if (errno != EINTR) return -1;
    }
}

bool MailboxReader::Fill() {
    if (position_ < filled_) return true;
    // Only here do read bytes leave the buffer: the capture copies each byte once, a buffer at a
    // time.
    TakeCaptured();
    position_ = filled_ = captureFrom_ = 0;
    if (endOfData_ || (fd_ < 0 && !gzip_)) return false;
    const int64_t got = ReadSome();
    if (got > 0) {
        filled_ = static_cast<size_t>(got);
        fileBytesRead_ += got;
        if (gzip_ && UnpacksBeyondMail(fileBytesRead_, gzoffset(AsGzip(gzip_)))) {
            tooCompressed_ = true;
            filled_ = 0;
            endOfData_ = failed_ = true;
            return false;
        }
        return true;
    }
    endOfData_ = true;
    failed_ = got < 0;
    return false;
}

// A line's bytes up to the limit; what is beyond it is only read past.
void MailboxReader::AppendCapped(std::string& line, const char* start, const char* end) {
    const size_t room = lineLimit_ - std::min(line.size(), lineLimit_);
    const size_t bytes = static_cast<size_t>(end - start);
    if (bytes > room) lineCut_ = true;
    line.append(start, std::min(bytes, room));
}

bool MailboxReader::AtEnd() {
    if (!Fill()) return true;
    // A Ctrl-Z is never consumed, so once reached it keeps answering "at the end".
    return rules_ == LineRules::MailboxText && buffer_[position_] == kCtrlZ;
}

void MailboxReader::ReadLine(std::string& line) {
    line.clear();
    lineCut_ = false;
    if (rules_ == LineRules::MailFile)
        ReadMailFileLine(line);
    else
        ReadMailboxTextLine(line);
}

void MailboxReader::ReadMailboxTextLine(std::string& line) {
    while (!AtEnd()) {
        const char* start = buffer_.data() + position_;
        const char* end = buffer_.data() + filled_;
        const char* p = FirstOf(start, end, {'\n', '\r', kCtrlZ});
        AppendCapped(line, start, p);
        position_ += static_cast<size_t>(p - start);
        if (p == end) continue;
        if (*p == kCtrlZ) return;
        ++position_;
        if (*p == '\r') SkipPastLineFeed();
        return;
    }
}

void MailboxReader::ReadMailFileLine(std::string& line) {
    while (!AtEnd()) {
        const char* start = buffer_.data() + position_;
        const char* end = buffer_.data() + filled_;
        const char* p = FirstOf(start, end, {'\n'});
        AppendCapped(line, start, p);
        position_ += static_cast<size_t>(p - start);
        if (p == end) continue;
        ++position_;
        break;
    }
    endedWithLf_ = position_ > 0 && buffer_[position_ - 1] == '\n';
    endedWithCr_ = !line.empty() && line.back() == '\r';
    if (endedWithCr_) line.pop_back();
}

void MailboxReader::SkipPastLineFeed() {
    while (!AtEnd()) {
        const char* start = buffer_.data() + position_;
        const char* end = buffer_.data() + filled_;
        const char* p = FirstOf(start, end, {'\n', kCtrlZ});
        position_ += static_cast<size_t>(p - start);
        if (p == end) continue;
        if (*p == '\n') ++position_;
        return;
    }
}

void MailboxReader::CaptureInto(std::string* sink) {
    TakeCaptured();
    capture_ = sink;
    captureFrom_ = position_;
}

void MailboxReader::TakeCaptured() {
    if (!capture_ || position_ <= captureFrom_) return;
    const size_t bytes = position_ - captureFrom_;
    if (!captureOverflowed_ && capture_->size() + bytes > lineLimit_) {
        captureOverflowed_ = true;
        std::string().swap(*capture_);
    }
    if (!captureOverflowed_) capture_->append(buffer_.data() + captureFrom_, bytes);
    captureFrom_ = position_;
}

void MailboxReader::SkipToEnd() {
    while (Fill()) position_ = filled_;
}

int64_t MailboxReader::Offset() const {
    if (gzip_) return gzoffset(AsGzip(gzip_));
    return fileBytesRead_ - static_cast<int64_t>(filled_ - position_);
}

bool IsGzipFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool gzip = StartsWithGzipSignature(fd);
    ::close(fd);
    return gzip;
}

}  // namespace tolvaro::import
