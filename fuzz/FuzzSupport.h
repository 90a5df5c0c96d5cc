// What the fuzz targets share: a temporary directory per input, files written from the input,
// an input split into several files, and an import run on a new database.
//
// Inputs of the targets that take options begin with one option byte (kOption* bits); the
// rest is the data. Inputs split into files separate them with a line "--fuzz-file--".
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"

namespace tolvaro::fuzz {

inline constexpr uint8_t kOptionConvertCharsets = 1;
inline constexpr uint8_t kOptionSaveAttachments = 2;
inline constexpr uint8_t kOptionGzip = 4;

inline constexpr std::string_view kFileSeparator = "--fuzz-file--\n";
inline constexpr size_t kMaxFiles = 8;

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// The option byte and the data after it; no options for an empty input.
struct OptionInput {
    uint8_t options = 0;
    std::string_view data;
    bool Has(uint8_t option) const { return (options & option) != 0; }
};

inline OptionInput SplitOptions(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    return {data[0], AsText(data + 1, size - 1)};
}

// The pieces between separator lines, at most kMaxFiles (the last one keeps the rest).
inline std::vector<std::string_view> SplitFiles(std::string_view data) {
    std::vector<std::string_view> files;
    size_t at;
    while (files.size() + 1 < kMaxFiles && (at = data.find(kFileSeparator)) != data.npos) {
        files.push_back(data.substr(0, at));
        data.remove_prefix(at + kFileSeparator.size());
    }
    files.push_back(data);
    return files;
}

// A new directory removed with everything in it afterwards. It lives under TMPDIR, which
// fuzz/run.sh points at memory, so that the many small files cost no disk.
class TempDir {
  public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvaro-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(std::string_view name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Aborts, so that libFuzzer keeps the input: a property every input must keep was broken.
inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Attachments must land as plain files right inside their directory "attachments": nothing in
// it but files, nothing in the temporary directory but the entries the target made itself.
inline void RequireAttachmentsInPlace(const TempDir& dir,
                                      const std::vector<std::string>& ownEntries) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const std::string name = entry.path().filename().string();
        Require(name == "attachments" || name.starts_with("fuzz.db") ||
                std::find(ownEntries.begin(), ownEntries.end(), name) != ownEntries.end());
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir / "attachments"))
        Require(entry.is_regular_file() && !entry.is_symlink());
}

// A new database made once per process: copying its file is much faster than making one for
// every input.
inline const std::string& EmptyDatabase() {
    static const TempDir dir;
    static const std::string path = [] {
        const std::string database = dir / "empty.db";
        store::MessageStore::Create(database);
        return database;
    }();
    return path;
}

// Imports the input of the given kind into a new database in the directory and checks that
// the database is whole afterwards and that attachments stayed in their directory.
// The input is the entry "input" of the directory.
inline void ImportInto(const TempDir& dir, import::InputKind kind, const OptionInput& options) {
    const std::string database = dir / "fuzz.db";
    const std::string attachmentDir = dir / "attachments/";
    std::filesystem::create_directory(attachmentDir);
    std::filesystem::copy_file(EmptyDatabase(), database);
    {
        settings::ImportRules rules;
        rules.convertCharsets = options.Has(kOptionConvertCharsets);
        import::ImportRequest request;
        request.kind = kind;
        request.inputName = dir / "input";
        if (options.Has(kOptionSaveAttachments)) request.attachmentDir = attachmentDir;
        auto store = store::MessageStore::Open(database);
        store::MessageWriter writer(store);
        import::ImportCallbacks callbacks;
        callbacks.progress = [](const import::ImportProgress&) { return false; };
        callbacks.warning = [](const Failure&) {};
        import::RunImport(request, rules, writer, callbacks);
    }
    auto store = store::MessageStore::Open(database);
    Require(store.CheckIntegrity() == "ok");
    for (int32_t id : store.ListIds(store::SortOrder::BySubject)) Require(store.Fetch(id).id == id);
    RequireAttachmentsInPlace(dir, {"input"});
}

}  // namespace tolvaro::fuzz
