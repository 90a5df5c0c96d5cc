// Helpers shared by the import's tests: a temporary directory, Czech literals, an empty
// database and a run of the import on it with everything the callbacks saw.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "core/import/ImportRun.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreTestSupport.h"

namespace tolvaro::import::testing {

using store::testing::Czech;
using store::testing::ReadFile;
using store::testing::TempDir;
using store::testing::WriteFile;

// A stored message as the tests compare it: SUBJECT, AUTOR, DATUM, MAIL.
struct StoredRow {
    std::string subject, author, date, mail;
    bool operator==(const StoredRow&) const = default;
};

inline void PrintTo(const StoredRow& row, std::ostream* out) {
    *out << "{" << ::testing::PrintToString(row.subject) << ", "
         << ::testing::PrintToString(row.author) << ", " << ::testing::PrintToString(row.date)
         << ", " << ::testing::PrintToString(row.mail) << "}";
}

// A file compressed with gzip, as a list archive offers its monthly mbox files.
inline void WriteGzipFile(const std::string& path, std::string_view bytes) {
    gzFile file = gzopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size())),
              static_cast<int>(bytes.size()));
    ASSERT_EQ(gzclose(file), Z_OK);
}

// Every stored message, in ID order.
inline std::vector<StoredRow> RowsOf(store::MessageStore& store) {
    std::vector<StoredRow> rows;
    for (int32_t id : store.ListIds(store::SortOrder::ById)) {
        const store::MessageRecord record = store.Fetch(id);
        rows.push_back({record.subject, record.author, record.date, record.mail});
    }
    return rows;
}

struct RunRecord {
    ImportResult result;
    std::vector<ImportProgress> updates;
    std::vector<Failure> warnings;
};

// The run's failure in words for a test's output; empty when it did not fail.
inline std::string FailureOf(const ImportResult& result) {
    return result.failure ? Describe(*result.failure) : std::string();
}

class ImportFixture : public ::testing::Test {
  protected:
    void SetUp() override { store::MessageStore::Create(database_, format_); }

    // Runs one import into the test's database. onProgress, when given, answers each update
    // (true asks to stop).
    RunRecord Import(const ImportRequest& request,
                     const std::function<bool(const ImportProgress&)>& onProgress = {}) {
        RunRecord record;
        ImportCallbacks callbacks;
        callbacks.progress = [&](const ImportProgress& progress) {
            record.updates.push_back(progress);
            return onProgress ? onProgress(progress) : false;
        };
        callbacks.warning = [&](const Failure& failure) { record.warnings.push_back(failure); };
        auto store = store::MessageStore::Open(database_);
        store::MessageWriter writer(store);
        record.result = RunImport(request, rules_, writer, callbacks);
        return record;
    }

    // A mailbox text file with the given bytes, imported.
    RunRecord ImportText(const std::string& bytes,
                         const std::function<bool(const ImportProgress&)>& onProgress = {}) {
        const std::string input = dir_ / "input.txt";
        WriteFile(input, bytes);
        return Import({InputKind::MailboxFile, input, {}, commitInterval_}, onProgress);
    }

    std::vector<StoredRow> Rows() {
        auto store = store::MessageStore::Open(database_);
        return RowsOf(store);
    }

    TempDir dir_;
    // What SetUp makes the database in; a fixture of its own may ask for another format.
    int32_t format_ = store::kCreatedFormat;
    const std::string database_ = dir_ / "konf.db";
    settings::ImportRules rules_;
    // Every progress update commits, so that a test sees the rows stored up to it.
    std::chrono::milliseconds commitInterval_{0};
};

}  // namespace tolvaro::import::testing
