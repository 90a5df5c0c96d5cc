// Which kind of input a path holds, for an input that arrives without the user's choice of
// kind (a file or folder dropped onto the main window, a file the file manager opens with the
// program).
#pragma once

#include <string>

#include "core/import/InputKind.h"

namespace tolvaro::import {

// The kind whose reader recognises the path (InputReaders.h), in this order: a directory with a
// cur/ subdirectory is a Maildir; a file whose text begins with "From " (after unpacking when
// it is compressed with gzip) is an mbox file; a directory with a month folder of a web archive
// ("JAN" to "DEC") is a web archive; anything else, a missing path included, is a mailbox text
// file.
InputKind RecognizeInputKind(const std::string& path);

// Whether the path is a file beginning with an SQLite database's header: such a file, dropped
// or given to the program, is a database to open, never an input to import.
bool IsDatabaseFile(const std::string& path);

}  // namespace tolvaro::import
