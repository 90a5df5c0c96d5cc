#include "core/store/FormatUpgrade.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>

#include "core/conversation/ComparedSubject.h"
#include "core/settings/SideFile.h"
#include "core/store/MailIdentity.h"
#include "core/store/MessageStore.h"
#include "core/store/OriginalStore.h"
#include "core/store/SubstringIndex.h"
#include "core/util/TextEncoding.h"
#include "core/util/UnicodeSortKey.h"

namespace tolvaro::store {
namespace {

namespace fs = std::filesystem;

std::string InUtf8(std::string_view cp1250Text) {
    return text::Converted(cp1250Text, TextEncoding::Cp1250, TextEncoding::Utf8);
}

// A read transaction on a connection that may not write, which BEGIN IMMEDIATE needs.
class ReadTransaction {
  public:
    explicit ReadTransaction(Connection& db) : db_(db) { db_.Execute("BEGIN"); }
    ~ReadTransaction() {
        try {
            db_.Execute("COMMIT");
        } catch (const EngineError&) {
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

  private:
    Connection& db_;
};

// Reports the progress at its marks; true when the hook asks to stop.
class ProgressMarks {
  public:
    ProgressMarks(const UpgradeHook& hook, int64_t total) : hook_(hook), total_(total) {}

    bool StopAt(int64_t messages) {
        if (!hook_) return false;
        const bool mark =
            messages == 0 || messages == total_ || messages % kUpgradeProgressEvery == 0;
        if (!mark || messages == last_) return false;
        last_ = messages;
        return hook_(UpgradeProgress{messages, total_});
    }

  private:
    const UpgradeHook& hook_;
    int64_t total_;
    int64_t last_ = -1;
};

// The message's texts in the new file: made again from its original where that can be, else the
// old texts in UTF-8.
class NewTexts {
  public:
    NewTexts(Connection& from, const RemakeFromOriginal& remake) : remake_(remake) {
        if (remake_ && KeepsMailWhole(from)) {
            mailMessage_.emplace(from);
            originals_.emplace(from);
        }
    }

    RemadeMessage Of(const Statement& row) {
        const int64_t id = row.ColumnInt64(0);
        if (mailMessage_ && (*mailMessage_)(id)) {
            const OriginalRead original = originals_->Read(id);
            if (original.status == OriginalStatus::Read) return remake_(original.bytes);
        }
        return {InUtf8(row.ColumnView(1)), InUtf8(row.ColumnView(2)), InUtf8(row.ColumnView(3)),
                InUtf8(row.ColumnView(4))};
    }

  private:
    const RemakeFromOriginal& remake_;
    std::optional<MailMessageTest> mailMessage_;
    std::optional<OriginalReader> originals_;
};

// The messages with their IDs and texts in UTF-8; each subject's sort key as the writer of a
// UTF-8 file makes it. False when the hook stopped the copy.
bool CopyMessages(Connection& from, Connection& to, ProgressMarks& marks, int64_t& copied,
                  const RemakeFromOriginal& remake) {
    NewTexts texts(from, remake);
    Statement read(from, "SELECT ID, DATUM, AUTOR, SUBJECT, MAIL FROM messages ORDER BY ID");
    Statement write(to,
                    "INSERT INTO messages (ID, DATUM, AUTOR, SUBJECT, MAIL, SUBJECT_KEY)"
                    " VALUES (?, ?, ?, ?, ?, ?)");
    if (marks.StopAt(0)) return false;
    while (read.Step()) {
        const RemadeMessage message = texts.Of(read);
        const std::string key = unicode::SortKey(conversation::ComparedSubject(message.subject));
        ResetOnExit reset(write);
        write.BindInt(1, read.ColumnInt64(0));
        write.BindText(2, message.date);
        write.BindText(3, message.author);
        write.BindText(4, message.subject);
        write.BindText(5, message.mail);
        write.BindBlob(6, key);
        write.Step();
        if (marks.StopAt(++copied)) return false;
    }
    return true;
}

// Message-ID, In-Reply-To and References, which the threads follow and the import's check of
// the same mail reads.
void CopyLinks(Connection& from, Connection& to) {
    if (!TableExists(from, "main", "message_links")) return;
    Statement read(from, "SELECT ID, MESSAGE_ID, IN_REPLY_TO, REFS FROM message_links");
    Statement write(to,
                    "INSERT INTO message_links (ID, MESSAGE_ID, IN_REPLY_TO, REFS)"
                    " VALUES (?, ?, ?, ?)");
    while (read.Step()) {
        ResetOnExit reset(write);
        write.BindInt(1, read.ColumnInt64(0));
        const std::string texts[] = {InUtf8(read.ColumnView(1)), InUtf8(read.ColumnView(2)),
                                     InUtf8(read.ColumnView(3))};
        for (int column = 0; column < 3; ++column) write.BindText(column + 2, texts[column]);
        write.Step();
    }
}

// The originals and fingerprints are the bytes the mail came in, which no encoding of the
// database touches: copied as they are.
void CopyOriginals(Connection& from, Connection& to) {
    if (TableExists(from, "main", "originals")) {
        Statement read(from, "SELECT ID, CODEC, SIZE, BYTES FROM originals");
        Statement write(to, "INSERT INTO originals (ID, CODEC, SIZE, BYTES) VALUES (?, ?, ?, ?)");
        while (read.Step()) {
            ResetOnExit reset(write);
            for (int column = 0; column < 3; ++column)
                write.BindInt(column + 1, read.ColumnInt64(column));
            write.BindBlob(4, read.ColumnView(3));
            write.Step();
        }
    }
    if (TableExists(from, "main", "message_fingerprints")) {
        Statement read(from, "SELECT ID, FINGERPRINT FROM message_fingerprints");
        Statement write(to, "INSERT INTO message_fingerprints (ID, FINGERPRINT) VALUES (?, ?)");
        while (read.Step()) {
            ResetOnExit reset(write);
            write.BindInt(1, read.ColumnInt64(0));
            write.BindInt(2, read.ColumnInt64(1));
            write.Step();
        }
    }
}

// The next ID the old file would have given: a message added to the new file must not take an
// ID the old one gave before (to a row that is gone, or in a transaction never committed).
void CopySequence(Connection& from, Connection& to) {
    if (!TableExists(from, "main", "sqlite_sequence")) return;
    Statement read(from, "SELECT seq FROM sqlite_sequence WHERE name = 'messages'");
    if (!read.Step()) return;
    const int64_t sequence = read.ColumnInt64(0);
    Statement update(to, "UPDATE sqlite_sequence SET seq = max(seq, ?) WHERE name = 'messages'");
    update.BindInt(1, sequence);
    update.Step();
    if (sqlite3_changes(to.Handle()) != 0) return;
    Statement insert(to, "INSERT INTO sqlite_sequence (name, seq) VALUES ('messages', ?)");
    insert.BindInt(1, sequence);
    insert.Step();
}

void RemoveWorkFile(const std::string& workPath) {
    std::error_code ignored;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(workPath + suffix, ignored);
}

// The directory's entry of a new name is durable only once the directory itself is synced: without
// it a power cut right after the conversion could leave the work file alone.
void SyncDirectoryOf(const std::string& path) {
    const std::string directory = fs::path(path).parent_path().empty()
                                      ? std::string(".")
                                      : fs::path(path).parent_path().string();
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The complete file under the new name, unless something took that name meanwhile (a link
// fails rather than replacing it).
UpgradeStatus MoveIntoPlace(const std::string& workPath, const std::string& newPath,
                            std::string& detail) {
    if (::link(workPath.c_str(), newPath.c_str()) != 0) {
        const int error = errno;
        if (error == EEXIST) return UpgradeStatus::TargetExists;
        // A file system without hard links: a rename, after the check above.
        std::error_code renamed;
        if (!fs::exists(newPath)) fs::rename(workPath, newPath, renamed);
        if (renamed) {
            detail = renamed.message();
            return UpgradeStatus::Failed;
        }
        if (fs::exists(workPath)) return UpgradeStatus::TargetExists;
        SyncDirectoryOf(newPath);
        return UpgradeStatus::Upgraded;
    }
    ::unlink(workPath.c_str());
    SyncDirectoryOf(newPath);
    return UpgradeStatus::Upgraded;
}

// The side file's bookmarks name messages by their IDs, which the new file keeps, and its
// journal tells how the messages came in: the new file takes them, unless a side file is beside
// its name already. The side file is code page 1250 whatever the database holds.
void CopySideFile(const std::string& oldPath, const std::string& newPath) {
    std::error_code ignored;
    const std::string from = settings::SideFilePath(oldPath);
    const std::string to = settings::SideFilePath(newPath);
    if (from != to && fs::is_regular_file(from, ignored))
        fs::copy_file(from, to, fs::copy_options::skip_existing, ignored);
}

}  // namespace

std::string UpgradeWorkPath(const std::string& newPath) {
    return newPath + ".upgrading";
}

UpgradeResult UpgradeDatabase(const std::string& oldPath, const std::string& newPath,
                              const UpgradeHook& hook, const RemakeFromOriginal& remake) {
    UpgradeResult result;
    std::error_code error;
    if (fs::exists(fs::symlink_status(newPath, error))) {
        result.status = UpgradeStatus::TargetExists;
        return result;
    }
    MessageStore old = MessageStore::OpenForReading(oldPath);
    Connection& from = old.Db();
    try {
        result.oldFormat = static_cast<int32_t>(from.QueryInt("PRAGMA user_version"));
        if (result.oldFormat >= kNewestFormat) {
            result.status = UpgradeStatus::AlreadyNewest;
            return result;
        }
        result.originals = TableExists(from, "main", "originals");
        result.hadSubstringIndex = HasSubstringIndex(from);
    } catch (const EngineError& failure) {
        result.detail = failure.what();
        return result;
    }

    // A work file under the name is what a killed upgrade to the same name left.
    const std::string workPath = UpgradeWorkPath(newPath);
    RemoveWorkFile(workPath);
    MessageStore::Create(workPath, kNewestFormat);
    try {
        std::optional<MessageStore> made = MessageStore::Open(workPath);
        Connection& to = made->Db();
        {
            // One read of the old file, so that a program adding to it meanwhile cannot make the
            // copy half of one state and half of another.
            ReadTransaction reading(from);
            const int64_t total = from.QueryInt("SELECT count(*) FROM messages");
            ProgressMarks marks(hook, total);
            Transaction writing(to);
            if (!CopyMessages(from, to, marks, result.messages, remake)) {
                result.status = UpgradeStatus::Stopped;
            } else {
                CopyLinks(from, to);
                CopyOriginals(from, to);
                CopySequence(from, to);
                writing.Commit();
                result.status = UpgradeStatus::Upgraded;
            }
        }
        made.reset();
        if (result.status == UpgradeStatus::Upgraded)
            result.status = MoveIntoPlace(workPath, newPath, result.detail);
        if (result.status == UpgradeStatus::Upgraded) CopySideFile(oldPath, newPath);
    } catch (const EngineError& failure) {
        result.status = UpgradeStatus::Failed;
        result.detail = failure.what();
    }
    RemoveWorkFile(workPath);
    return result;
}

}  // namespace tolvaro::store
