// A mark that a database is open in a window of this program, so that another window opening
// the same file can tell its user. While a window has a database open it holds a shared lock
// on a small file named after the database file's device and inode, in a directory of the
// user's own (the runtime directory, else one under /tmp made for the user alone); a window
// that cannot also lock it alone knows that another one has it open. The locks go with the
// process, so a window that crashed leaves no mark behind.
#pragma once

#include <string>

#include "core/util/FileDescriptor.h"

namespace tolvaro::session {

class OpenMark {
  public:
    OpenMark() = default;

    // Marks the database as open here. A mark that cannot be made (no usable directory, a file
    // that cannot be read) marks nothing and tells of no other window: the database opens as
    // it would without one.
    static OpenMark Take(const std::string& databasePath);

    // Whether another window had the database open when the mark was taken.
    bool OpenElsewhere() const { return openElsewhere_; }

  private:
    FileDescriptor lock_;
    bool openElsewhere_ = false;
};

// The directory of the marks: $XDG_RUNTIME_DIR/tolvaro when that is an absolute path, else
// /tmp/tolvaro-UID. Made with the user's access alone; one that is not a directory of this user
// with no access for others gives an empty string.
std::string OpenMarkDirectory();

}  // namespace tolvaro::session
