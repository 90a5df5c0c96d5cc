// What makes two mail-file messages (mbox, Maildir) the same message, in databases that keep mail
// whole: the same Message-ID, or, for a message without one, the same original byte for byte.
// The fingerprint finds the stored originals worth comparing without reading them all.
//
//   message_fingerprints (ID, FINGERPRINT): one row per stored message without a Message-ID,
//       FINGERPRINT its original's OriginalFingerprint, indexed; the Message-IDs are those of
//       message_links, indexed by IMessageId.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/store/Sqlite.h"
#include "core/store/StoreFormat.h"

namespace tolvaro::store {

// Whether the file is of such a format. Throws EngineError.
bool KeepsMailWhole(Connection& db);

// FNV-1a of the bytes, 64 bits: the same on every machine and in every version, as it is written
// into files. Taken as a signed integer for SQLite.
int64_t OriginalFingerprint(std::string_view original);

// Whether the message was read from a mail file, so that its original is a message in the
// Internet's format (with its header) that mail programs read: a mail-file message has a stored
// Message-ID or, without one, a fingerprint. Only in a file that keeps mail whole; the mailbox
// text file's and the web archive's originals are their own formats. Throws EngineError.
bool OriginalIsMailMessage(Connection& db, int64_t id);

// The same for many messages one after another (an export): the statement is prepared once.
class MailMessageTest {
  public:
    // Throws EngineError.
    explicit MailMessageTest(Connection& db);
    // Throws EngineError.
    bool operator()(int64_t id);

  private:
    Statement known_;
};

// The index of Message-IDs and the fingerprint table. Throws EngineError.
void CreateMailIdentityTables(Connection& db);

}  // namespace tolvaro::store
