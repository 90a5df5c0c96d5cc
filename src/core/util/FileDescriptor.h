// An open file descriptor that its owner alone closes: when the owner goes, or earlier through
// Close(), whose answer a writer needs, since a failed close may be the first word of a failed
// write (a full disk, a lost network file system).
#pragma once

namespace tolvaro {

class FileDescriptor {
  public:
    FileDescriptor() = default;
    // Takes the descriptor over; a negative one stands for none.
    explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
    ~FileDescriptor() { Close(); }

    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Closes the descriptor now; false when the close failed (errno tells why). Closed
    // afterwards either way, and true when there was none.
    bool Close() noexcept;

  private:
    int fd_ = -1;
};

}  // namespace tolvaro
