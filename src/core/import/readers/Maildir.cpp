/*
 * Lists the messages of a Maildir in the order of their delivery and tells a Maildir from other
 * directories. The files of both folders are gathered first, each with the time its name gives,
 * and then sorted together, since a directory listing comes in no set order. No message file is
 * opened here.
 */
#include "core/import/readers/Maildir.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <tuple>

namespace tolvaro::import {
namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 2> kMessageFolders = {"cur", "new"};

struct MessageFile {
    int64_t time = 0;
    std::string name;
    std::string path;
};

void AddMessagesOf(const fs::path& folder, std::vector<MessageFile>& files) {
    std::error_code error;
    // A missing folder sets the error at once, so the loop adds nothing.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        std::error_code typeError;
        if (name.empty() || name[0] == '.' || !entry->is_regular_file(typeError)) continue;
        // A name without a time gets the largest value, which sorts it after the dated ones.
        files.push_back({DeliveryTimeOf(name).value_or(std::numeric_limits<int64_t>::max()), name,
                         entry->path().string()});
    }
}

}  // namespace

std::optional<int64_t> DeliveryTimeOf(std::string_view fileName) {
    // For "1046686500.M12P345" this is 10; a name of digits alone gives npos, cut down to its
    // length.
    const size_t digits = std::min(fileName.find_first_not_of("0123456789"), fileName.size());
    // Eighteen digits always fit; longer numbers are no times.
    if (digits == 0 || digits > 18) return std::nullopt;
    int64_t time = 0;
    for (char c : fileName.substr(0, digits)) time = time * 10 + (c - '0');
    return time;
}

std::vector<std::string> MaildirMessages(const std::string& root) {
    std::vector<MessageFile> files;
    for (const char* folder : kMessageFolders) AddMessagesOf(fs::path(root) / folder, files);
    // Times compare as numbers: 999999999 comes before 1000000000. The path settles equal names.
    std::sort(files.begin(), files.end(), [](const MessageFile& a, const MessageFile& b) {
        return std::tie(a.time, a.name, a.path) < std::tie(b.time, b.name, b.path);
    });
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (MessageFile& file : files) paths.push_back(std::move(file.path));
    return paths;
}

bool IsMaildir(const std::string& directory) {
    std::error_code error;
    return fs::is_directory(fs::path(directory) / "cur", error);
}

}  // namespace tolvaro::import
