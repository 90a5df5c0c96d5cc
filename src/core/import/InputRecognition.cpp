#include "core/import/InputRecognition.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "core/import/Maildir.h"
#include "core/import/Mbox.h"

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 12> kMonthFolders = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

bool HasMonthFolder(const std::string& directory) {
    std::error_code error;
    for (const char* month : kMonthFolders)
        if (fs::is_directory(fs::path(directory) / month, error)) return true;
    return false;
}

// zlib reads a file that is not compressed as it stands, so one read serves both.
bool TextStartsWithFromLine(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) return false;
    char start[5] = {};
    const int got = gzread(file, start, sizeof start);
    gzclose(file);
    return got == static_cast<int>(sizeof start) &&
           IsMboxFromLine(std::string_view(start, sizeof start));
}

}  // namespace

InputKind RecognizeInputKind(const std::string& path) {
    std::error_code error;
    if (fs::is_directory(path, error)) {
        if (IsMaildir(path)) return InputKind::Maildir;
        if (HasMonthFolder(path)) return InputKind::WebArchive;
        return InputKind::MailboxFile;
    }
    if (fs::is_regular_file(path, error) && TextStartsWithFromLine(path)) return InputKind::Mbox;
    return InputKind::MailboxFile;
}

bool IsDatabaseFile(const std::string& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return false;
    std::ifstream in(path, std::ios::binary);
    static constexpr char kMagic[] = "SQLite format 3";  // with its NUL, 16 bytes
    std::array<char, sizeof kMagic> start{};
    in.read(start.data(), start.size());
    return in.gcount() == static_cast<std::streamsize>(start.size()) &&
           std::equal(start.begin(), start.end(), kMagic);
}

}  // namespace tolvaro::import
