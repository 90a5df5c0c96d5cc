/*
 * Trims, splits and compares byte strings, and asks the file system about files and directories.
 * The text functions leave their input untouched and return copies, except AppendCollapsedBlanks,
 * which adds to the caller's string.
 */
#include "core/util/TextHelpers.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "core/util/Cp1250.h"

namespace tolvaro {

std::string StripLeadingSpaces(std::string_view text) {
    size_t start = 0;
    while (start + 1 < text.size() && text[start] == ' ') ++start;
    return std::string(text.substr(start));
}

bool StartsWith(std::string_view text, std::string_view prefix, bool caseSensitive) {
    if (prefix.empty() || text.size() < prefix.size()) return false;
    const std::string_view head = text.substr(0, prefix.size());
    return caseSensitive ? head == prefix : cp1250::EqualsNoCaseAscii(head, prefix);
}

size_t PosNoCase(std::string_view part, std::string_view text) {
    if (part.empty()) return 0;
    // Folding to upper case keeps positions, so the index found holds for the original text: "b"
    // in "ABC" is at index 1, and 2 is returned.
    const size_t at = cp1250::AsciiUpper(text).find(cp1250::AsciiUpper(part));
    return at == std::string::npos ? 0 : at + 1;
}

std::string Unquote(std::string_view text) {
    if (!text.empty() && text.front() == '"') text.remove_prefix(1);
    // Tests the text again, since a lone quote has already been removed above and nothing is left
    // to look at.
    if (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
        // Skips the LF of a CR LF pair, which would otherwise give an extra empty line. "a\r\n\nb"
        // gives "a", "" and "b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

std::string TrimControls(std::string_view text) {
    while (!text.empty() && IsControlOrSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsControlOrSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

void AppendCollapsedBlanks(std::string& out, std::string_view text) {
    bool started = false;
    bool blank = false;
    for (const char c : text) {
        if (IsSpaceOrTab(c)) {
            // A blank is only noted here and written before the next other character, so leading
            // and trailing ones vanish: " a \t b " appends "a b".
            blank = started;
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        started = true;
        out += c;
    }
}

int64_t FileSizeOf(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file gives that file's size.
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return info.st_size;
}

bool DirectoryUsable(const std::string& directory) {
    std::error_code error;
    // Opening the listing is itself the test; passing the error code makes a failure set it
    // instead of throwing.
    std::filesystem::directory_iterator listing(WithTrailingSlash(directory), error);
    return !error;
}

std::string WithTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

}  // namespace tolvaro
