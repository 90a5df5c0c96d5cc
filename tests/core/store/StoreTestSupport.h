// Helpers shared by the store's tests: a temporary directory removed afterwards, Czech literals
// in code page 1250, file snapshots and small databases built from a list of rows.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/MessageStore.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"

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

// The encoding of the databases MessageStore::Create makes, and a text as they hold it.
constexpr TextEncoding kNewTexts = EncodingOfFormat(kCreatedFormat);
inline std::string Stored(std::string_view utf8) {
    return text::FromUtf8(utf8, kNewTexts);
}
// Code page 1250 text as the new databases hold it.
inline std::string StoredFromCp1250(std::string_view cp1250Text) {
    return text::Converted(cp1250Text, TextEncoding::Cp1250, kNewTexts);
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
    std::string subject, author = "autor", date = "datum", mail = "mail\r\n";
};

// A new database at the path holding the rows, IDs 1, 2, 3... in the given order, their texts
// as they are (in the encoding of the format).
inline void MakeStore(const std::string& path, const std::vector<Row>& rows,
                      int32_t format = kCreatedFormat) {
    MessageStore::Create(path, format);
    MessageStore store = MessageStore::Open(path);
    MessageWriter writer(store);
    for (const Row& row : rows) writer.Insert(row.subject, row.author, row.date, row.mail);
}

// An empty database of format 2, as versions before they kept mail whole made it: without the
// originals, the Message-ID index and the fingerprints.
inline void MakeFormatTwoStore(const std::string& path) {
    MessageStore::Create(path);
    Connection db = Connection::Open(path, SQLITE_OPEN_READWRITE);
    db.Execute(
        "DROP TABLE originals; DROP TABLE message_fingerprints; DROP INDEX IMessageId;"
        "PRAGMA user_version = 2");
}

inline void MakeFormatTwoStore(const std::string& path, const std::vector<Row>& rows) {
    MakeFormatTwoStore(path);
    MessageStore store = MessageStore::Open(path);
    MessageWriter writer(store);
    for (const Row& row : rows) writer.Insert(row.subject, row.author, row.date, row.mail);
}

// Subjects whose order is easy to get wrong, in code page 1250: case, diacritics, prefixes,
// spaces, subjects equal to each other (ordered by ID), the empty one and control bytes.
inline std::vector<std::string> TrickySubjects() {
    std::vector<std::string> subjects;
    for (const char* utf8 :
         {"čaj",  "Caj",   "cajovna", "caj",     "Čaj",    "caj",  "dům",  "Ahoj", "ahoj",
          "Žába", "zebra", "Zebra",   "",        "abc",    "Dum",  "CAJ",  "ČAJ",  "čaj",
          "caj ", " caj",  "Řeka",    "reka",    "Reka",   "Ěe",   "ee",   "Łódź", "Lodz",
          "ß",    "ss",    "",        "Re: caj", "RE caj", "\x01", "\x7f", "ÿ",    "~"})
        subjects.push_back(cp1250::FromUtf8(utf8));
    subjects.push_back(std::string("caj\0x", 5));
    subjects.push_back(std::string("\0", 1));
    subjects.push_back("\xFF\xFE");
    return subjects;
}

// A database as versions before the sort keys made it (format 1): the subject index through
// the program's own collation, rows inserted through a connection that has it.
inline void MakeFormatOneStore(const std::string& path, const std::vector<Row>& rows) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_create_collation(
        db, "TOLVARO_SUBJECT", SQLITE_UTF8, nullptr,
        [](void*, int sizeA, const void* a, int sizeB, const void* b) {
            return cp1250::CompareForSorting(
                std::string_view(static_cast<const char*>(a), static_cast<size_t>(sizeA)),
                std::string_view(static_cast<const char*>(b), static_cast<size_t>(sizeB)));
        });
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA page_size = 16384;"
                           "BEGIN;"
                           "PRAGMA application_id = 1416588406;"
                           "PRAGMA user_version = 1;"
                           "CREATE TABLE messages ( ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " DATUM TEXT, AUTOR TEXT, SUBJECT TEXT, MAIL TEXT);"
                           "CREATE INDEX ISubject ON messages (SUBJECT COLLATE TOLVARO_SUBJECT);"
                           "CREATE INDEX IDuplicate ON messages (SUBJECT, AUTOR, DATUM);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "INSERT INTO messages (SUBJECT, AUTOR, DATUM, MAIL)"
                                 " VALUES (?, ?, ?, ?)",
                                 -1, &insert, nullptr),
              SQLITE_OK);
    for (const Row& row : rows) {
        int column = 1;
        for (const std::string* field : {&row.subject, &row.author, &row.date, &row.mail}) {
            sqlite3_bind_text64(insert, column++, field->data(), field->size(), SQLITE_STATIC,
                                SQLITE_UTF8);
        }
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

inline std::vector<Row> Subjects(const std::vector<std::string>& subjects) {
    std::vector<Row> rows;
    for (const std::string& s : subjects) rows.push_back({s});
    return rows;
}

}  // namespace tolvaro::store::testing
