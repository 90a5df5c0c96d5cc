// Reads a text file line by line, the way the import reads its inputs. Only a small buffer is
// held, so a file of any size is read in bounded memory.
//
// Two sets of line rules. The mailbox text file's (and the web archive's pages'): a line ends
// at LF, optionally preceded by CR, and the terminator is not part of it; a CR not followed by
// LF ends the text of the line, and whatever follows it up to the next LF is skipped; a byte 26
// (Ctrl-Z) is the end of the file; a last line without a terminator is a line. Standard mail
// files' (mbox, Maildir): a line ends at LF, a CR just before it is dropped, every other byte
// is text; and a file compressed with gzip is read as the text it holds, as a stream, never
// unpacked to disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvaro::import {

enum class LineRules { MailboxText, MailFile };

class MailboxReader {
  public:
    MailboxReader() = default;
    ~MailboxReader();
    MailboxReader(const MailboxReader&) = delete;
    MailboxReader& operator=(const MailboxReader&) = delete;

    // Opens the file for reading, closing any file open before; false when it cannot be opened.
    // Under the mail rules a file that starts with gzip's signature is read uncompressed.
    bool Open(const std::string& path, LineRules rules = LineRules::MailboxText);
    void Close();

    // True when no byte is left before the end of the file (or, for the mailbox text file, a
    // Ctrl-Z). A read error counts as the end of the file, and ReadFailed tells of it.
    bool AtEnd();

    // The next line without its terminator; an empty line at the end of the file. A line longer
    // than the limit keeps its first bytes up to it (the rest is read past), and LineCut tells
    // of it until the next line is read.
    void ReadLine(std::string& line);
    void SetLineLimit(size_t bytes) { lineLimit_ = bytes; }
    bool LineCut() const { return lineCut_; }

    // Under the mail rules: whether the line just read ended with CR LF (its CR dropped), and
    // whether it ended with LF at all (only the file's last line may lack one).
    bool LineEndedWithCr() const { return endedWithCr_; }
    bool LineEndedWithLf() const { return endedWithLf_; }

    // Keeps every byte read from now on, terminators and skipped bytes included, by appending it
    // to *sink (nullptr stops it), across Open and Close: the exact input of what is read.
    // TakeCaptured appends what is pending, and then *sink holds everything read so far.
    void CaptureInto(std::string* sink);
    void TakeCaptured();
    // The capture holds at most the line limit: beyond it *sink is emptied and nothing more is
    // captured until ClearCaptureOverflow, so that a huge input costs no memory for an original
    // that could not be kept whole anyway.
    bool CaptureOverflowed() const { return captureOverflowed_; }
    void ClearCaptureOverflow() { captureOverflowed_ = false; }
    // Reads past the rest of the file without giving lines (what is captured keeps them).
    void SkipToEnd();

    // Whether the end came from an error: a file that could not be read, or compressed data
    // that is damaged or cut short.
    bool ReadFailed() const { return failed_; }
    // Whether the reading stopped because a compressed file unpacked far beyond what mail
    // compresses to (its end then counts as a failed read).
    bool TooCompressed() const { return tooCompressed_; }

    // How far into the file the reading has come, in the file's own bytes (the compressed
    // ones of a gzip file), for the progress bar.
    int64_t Offset() const;

  private:
    bool Fill();
    int64_t ReadSome();
    void ReadMailboxTextLine(std::string& line);
    void ReadMailFileLine(std::string& line);
    void SkipPastLineFeed();
    void AppendCapped(std::string& line, const char* start, const char* end);

    int fd_ = -1;
    void* gzip_ = nullptr;  // zlib's gzFile when the file is compressed
    LineRules rules_ = LineRules::MailboxText;
    std::vector<char> buffer_;
    size_t position_ = 0;
    size_t filled_ = 0;
    int64_t fileBytesRead_ = 0;
    bool endOfData_ = false;
    bool failed_ = false;
    bool tooCompressed_ = false;
    bool lineCut_ = false;
    size_t lineLimit_ = size_t{256} << 20;
    bool endedWithCr_ = false;
    bool endedWithLf_ = false;
    std::string* capture_ = nullptr;
    size_t captureFrom_ = 0;  // the first byte of the buffer not yet appended to *capture_
    bool captureOverflowed_ = false;
};

// Whether the file starts with the two bytes gzip writes first.
bool IsGzipFile(const std::string& path);

}  // namespace tolvaro::import
