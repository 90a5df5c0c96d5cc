// A database of an earlier format (1, 2 or 3, texts in code page 1250) copied into a new file of
// the newest format, texts in UTF-8. Nothing is lost: code page 1250 has a character for every
// byte, and the IDs stay (the AUTOINCREMENT sequence too), so that the bookmarks and selection
// files naming them still fit. Every message goes over with its links, and from a file that keeps
// mail whole with its original and fingerprint; there a mail-file message is made again from its
// original (RemakeFromOriginal), so that it gets back the characters the code page lacked. What the
// program computes from the messages (the order keys, the stored thread order, the substring index)
// is not copied: the orders compute it again when they first need it, and the index is built again
// when the user asks. The side file (bookmarks, find history, journal) is copied beside the new
// file, unless one is there.
//
// The old file is opened only for reading and never changes. The new file is written under a
// name of its own beside the new name and renamed to it only when complete, so that a stop, an
// error or a killed process leaves nothing under the new name.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tolvaro::store {

struct UpgradeProgress {
    int64_t messages = 0;  // copied so far
    int64_t total = 0;     // in the old file
};

// Before the first message, after every kUpgradeProgressEvery messages and after the last one,
// before the new file takes its name: true stops the upgrade.
using UpgradeHook = std::function<bool(const UpgradeProgress&)>;
constexpr int64_t kUpgradeProgressEvery = 1000;

enum class UpgradeStatus {
    Upgraded,
    Stopped,        // the hook asked; no new file
    TargetExists,   // something is under the new name already; it stays as it is
    AlreadyNewest,  // the old file is of the newest format already; nothing to do
    Failed,         // the engine failed writing the new file; detail is its message
};

struct UpgradeResult {
    UpgradeStatus status = UpgradeStatus::Failed;
    int32_t oldFormat = 0;
    int64_t messages = 0;  // copied (all of them when Upgraded)
    // The old file kept the originals of its messages (format 3): without them a message's
    // source and attachments are not at hand in the new file either.
    bool originals = false;
    // The old file had the substring index, which the new one lacks until it is built.
    bool hadSubstringIndex = false;
    std::string detail;
};

// A message made again from its original by today's rules, its texts in UTF-8: a mail-file
// message of a file that keeps mail whole gets in the new file every character it was sent with,
// where the old file kept only what code page 1250 has. The import makes it
// (import/MailFromOriginal.h); the store knows nothing of mail.
struct RemadeMessage {
    std::string date, author, subject, mail;
};
using RemakeFromOriginal = std::function<RemadeMessage(std::string_view original)>;

// The temporary name the new file is written under.
std::string UpgradeWorkPath(const std::string& newPath);

// Copies the database at oldPath into a new file at newPath; with remake, the mail-file messages
// whose originals the old file keeps are made again from them rather than converted. Throws
// UserError when the old file cannot be opened (MessageStore::Open's failures: missing, not
// ours, newer, damaged) and when the new file cannot be made (MessageStore::Create's: its folder
// is missing).
UpgradeResult UpgradeDatabase(const std::string& oldPath, const std::string& newPath,
                              const UpgradeHook& hook, const RemakeFromOriginal& remake = {});

}  // namespace tolvaro::store
