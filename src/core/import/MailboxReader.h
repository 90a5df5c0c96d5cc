// Reads a text file line by line, the way the import reads a mailbox text file and the pages of
// a web archive. Only a small buffer is held, so a file of any size is read in bounded memory.
//
// The rules: a line ends at LF, optionally preceded by CR, and the terminator is not part of
// it. A CR not followed by LF ends the text of the line, and whatever follows it up to the next
// LF is skipped. A byte 26 (Ctrl-Z) is the end of the file. A last line without a terminator is
// a line.
#pragma once

#include <string>
#include <vector>

namespace tolvaro::import {

class MailboxReader {
  public:
    MailboxReader() = default;
    ~MailboxReader();
    MailboxReader(const MailboxReader&) = delete;
    MailboxReader& operator=(const MailboxReader&) = delete;

    // Opens the file for reading, closing any file open before; false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();

    // True when no byte is left before the end of the file or a Ctrl-Z. A read error counts as
    // the end of the file.
    bool AtEnd();

    // The next line without its terminator; an empty line at the end of the file.
    void ReadLine(std::string& line);

  private:
    bool Fill();
    void SkipPastLineFeed();

    int fd_ = -1;
    std::vector<char> buffer_;
    size_t position_ = 0;
    size_t filled_ = 0;
    bool endOfData_ = false;
};

}  // namespace tolvaro::import
