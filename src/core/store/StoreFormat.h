// The formats of the database file, as PRAGMA user_version carries them. Each format keeps
// working as it was made: the program reads and writes the files of every earlier format in
// their own form and never turns one into another unasked (FormatUpgrade.h does it when asked).
#pragma once

#include <cstdint>

#include "core/util/TextEncoding.h"

namespace tolvaro::store {

// Format 1 keeps the subject order in an index through the program's own collation; from
// format 2 on every row carries its subject's sort key, a BLOB any SQLite tool orders.
inline constexpr int32_t kFirstFormatWithSubjectKeys = 2;

// Files of this format on keep the mail of mbox files and Maildirs whole: each message's original
// (OriginalStore.h), its subject as it was sent (compared without list tags and reply prefixes,
// threads/ComparedSubject.h), and one copy of each message by its identity (MailIdentity.h).
// Earlier formats were made for messages cut to their cleaned fields.
inline constexpr int32_t kFirstFormatKeepingMailWhole = 3;

// Files of this format on hold their texts in UTF-8, every character of the mail as it was sent;
// the earlier formats hold code page 1250.
inline constexpr int32_t kFirstFormatInUnicode = 4;

// The highest format this version opens, and the one it makes new files in.
inline constexpr int32_t kNewestFormat = kFirstFormatInUnicode;
inline constexpr int32_t kCreatedFormat = kNewestFormat;

constexpr TextEncoding EncodingOfFormat(int64_t format) {
    return format >= kFirstFormatInUnicode ? TextEncoding::Utf8 : TextEncoding::Cp1250;
}

}  // namespace tolvaro::store
