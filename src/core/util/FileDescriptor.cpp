/*
 * Hands an owned descriptor from one object to another and closes it at most once.
 */
#include "core/util/FileDescriptor.h"

#include <unistd.h>

namespace tolvaro {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

bool FileDescriptor::Close() noexcept {
    if (fd_ < 0) return true;
    const int fd = fd_;
    // Cleared before closing, so that a failed close is not repeated on a number the system may
    // have reused.
    fd_ = -1;
    return ::close(fd) == 0;
}

}  // namespace tolvaro
