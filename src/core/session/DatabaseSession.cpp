#include "core/session/DatabaseSession.h"

#include <filesystem>
#include <system_error>

#include "core/util/StoredTexts.h"
#include "core/util/UserError.h"

namespace tolvaro::session {
namespace fs = std::filesystem;

std::string DatabaseFileName(const std::string& path) {
    return fs::path(path).replace_extension(".db").string();
}

DatabaseSession::DatabaseSession(FailureReporter report) : report_(std::move(report)) {}

DatabaseSession::~DatabaseSession() = default;

std::string DatabaseSession::SideFilePath() const {
    return IsOpen() ? settings::SideFilePath(databasePath_) : std::string();
}

void DatabaseSession::Open(const std::string& path, store::SortOrder order) {
    OpenFile(path, order);
}

void DatabaseSession::OpenUnlisted(const std::string& path) {
    OpenFile(path, std::nullopt);
}

void DatabaseSession::OpenFile(const std::string& path, std::optional<store::SortOrder> order) {
    // A missing file leaves the open database as it was; only then is anything given up.
    if (path.empty() || !fs::exists(path)) {
        throw UserError({FailureCode::DatabaseMissing, path});
    }
    // Kept absolute, so that the recent-files list and the side file still find the database
    // when the program later runs in another directory.
    const fs::path file = fs::absolute(path).lexically_normal();
    // The new file is opened and its messages listed before the open database is given up: a
    // file that is no database, or whose table cannot be read, leaves the open one as it was.
    // The cursor then takes that listing rather than making it again.
    auto candidate = std::make_unique<store::MessageStore>(store::MessageStore::Open(path));
    std::vector<int32_t> listed;
    try {
        if (order) {
            listed = candidate->ListIds(*order);
        } else {
            candidate->TouchListingIndex();
        }
    } catch (const store::EngineError& failure) {
        throw UserError({FailureCode::DatabaseEngineFailure, file.string(), failure.what()});
    }
    Close();

    dataDir_ = file.parent_path().string();
    databaseName_ = file.stem().string();
    databasePath_ = file.string();
    try {
        store_ = std::move(candidate);
        cursor_.SetFilter({});
        if (order) cursor_.Open(*store_, *order, std::move(listed));
    } catch (const store::EngineError& failure) {
        ClearCurrentDatabase();
        throw UserError({FailureCode::DatabaseEngineFailure, file.string(), failure.what()});
    }
    side_ = settings::LoadSideFile(SideFilePath());
    loadedSide_ = side_;
}

void DatabaseSession::ListMessages(store::SortOrder order) {
    if (!IsOpen()) return;
    try {
        OpenCursor(order);
    } catch (const UserError&) {
        ClearCurrentDatabase();
        throw;
    }
}

// The file's header and schema may be sound while the index the cursor reads is damaged; that
// is a database that cannot be opened, told as MessageStore::Open tells it.
void DatabaseSession::OpenCursor(store::SortOrder order) {
    try {
        cursor_.Open(*store_, order);
    } catch (const store::EngineError& failure) {
        throw UserError({FailureCode::DatabaseEngineFailure, databasePath_, failure.what()});
    }
}

void DatabaseSession::Close() {
    cursor_.Close();
    SaveSideFile();
    ClearCurrentDatabase();
}

std::string DatabaseSession::Create(const std::string& path, store::SortOrder order) {
    Close();
    const std::string created = DatabaseFileName(path);
    store::MessageStore::Create(created);

    std::error_code ignored;
    fs::remove(settings::SideFilePath(created), ignored);

    Open(created, order);
    AppendJournalLine("-", "");
    AppendJournalLine("", settings::JournalTimestampNow());
    AppendJournalLine("-", "");
    AppendJournalLine("", stored::kJournalTableCreated);
    AppendJournalLine("", "");
    return created;
}

void DatabaseSession::SaveSideFile() {
    if (!IsOpen()) return;
    try {
        side_ = settings::SaveSideFileMerged(SideFilePath(), loadedSide_, side_);
        loadedSide_ = side_;
    } catch (const UserError& failure) {
        if (report_) report_(failure.Details());
    }
}

void DatabaseSession::AppendJournalLine(std::string_view label, std::string_view text) {
    settings::AppendJournalLine(side_.journal, label, text);
}

store::MessageStore& DatabaseSession::SearchReader() {
    if (!searchReader_) searchReader_.emplace(store_->ReopenForReading());
    return *searchReader_;
}

void DatabaseSession::ClearCurrentDatabase() {
    cursor_.Close();
    searchReader_.reset();
    store_.reset();
    dataDir_.clear();
    databaseName_.clear();
    databasePath_.clear();
    side_ = {};
    loadedSide_ = {};
}

}  // namespace tolvaro::session
