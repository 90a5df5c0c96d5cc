// Helpers shared by the store's tests: a temporary directory removed afterwards, Czech literals
// in code page 1250, file snapshots and small databases built from a list of rows.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "store/MessageStore.h"
#include "util/Cp1250.h"

namespace tolvaro::store::testing {

class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvaro-store-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline std::string Czech(std::string_view utf8) {
    return cp1250::FromUtf8(utf8);
}

// "s" and 12 give "s12".
inline std::string Numbered(std::string_view prefix, int64_t n) {
    std::string text(prefix);
    text += std::to_string(n);
    return text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// What must not change about a file that is refused.
struct FileSnapshot {
    std::string bytes;
    std::filesystem::file_time_type modified;

    static FileSnapshot Of(const std::string& path) {
        return {ReadFile(path), std::filesystem::last_write_time(path)};
    }
    bool operator==(const FileSnapshot&) const = default;
};

struct Row {
    std::string subject, autor = "autor", datum = "datum", mail = "mail\r\n";
};

// A new database at the path holding the rows, IDs 1, 2, 3... in the given order.
inline void MakeStore(const std::string& path, const std::vector<Row>& rows) {
    MessageStore::Create(path);
    MessageStore store = MessageStore::Open(path);
    MessageWriter writer(store);
    for (const Row& row : rows) writer.Insert(row.subject, row.autor, row.datum, row.mail);
}

inline std::vector<Row> Subjects(const std::vector<std::string>& subjects) {
    std::vector<Row> rows;
    for (const std::string& s : subjects) rows.push_back({s});
    return rows;
}

}  // namespace tolvaro::store::testing
