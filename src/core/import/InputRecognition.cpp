#include "core/import/InputRecognition.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>

#include "core/import/ImportRun.h"
#include "core/import/readers/InputReaders.h"

namespace tolvaro::import {

// The readers are asked from the last registered to the second: a kind registered later is the
// more particular one (a Maildir that also holds month folders is a Maildir).
InputKind RecognizeInputKind(const std::string& path) {
    const std::vector<const InputReader*>& readers = InputReaders();
    // Nothing is read of a device or a FIFO: the run refuses it.
    if (IsSpecialFile(path)) return readers.front()->Kind();
    for (auto reader = readers.rbegin(); reader + 1 != readers.rend(); ++reader)
        if ((*reader)->Recognizes(path)) return (*reader)->Kind();
    return readers.front()->Kind();
}

bool IsDatabaseFile(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, 16 bytes
    std::array<char, sizeof kMagic> start{};
    in.read(start.data(), start.size());
    return in.gcount() == static_cast<std::streamsize>(start.size()) &&
           std::equal(start.begin(), start.end(), kMagic);
}

}  // namespace tolvaro::import
