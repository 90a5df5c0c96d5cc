// The import run: reads a mailbox text file, a web-archive tree, an mbox file or a Maildir one
// message at a time, cleans the header fields, skips messages already stored and stores the
// others, while a progress callback shows the counters and may ask to stop.
//
// A window drives it from its progress dialog, the command-line tool from a shell; both open
// the database, take the baseline for the report (ImportReport.h), create one MessageWriter,
// call RunImport, show its result and write the report into the journal.
//
// Everything runs on the caller's thread, except that the messages of an mbox file or a Maildir
// are parsed by worker threads (MailParsingPool.h) while the caller reads and stores. The
// callback is called every 51 ticks (a tick is a message started or a body line read). The
// messages stored so far are committed at the first progress update five seconds after the last
// commit (or four times as long as that commit took), or once 32 MB of text are stored since,
// and at every exit: a stop or an error keeps every message stored before it, a killed process
// what was committed. Memory stays bounded by the largest message.
//
// In a database that keeps the originals of its messages (store/OriginalStore.h), each message
// stored goes with its original, the exact bytes the input held for it, committed with it: the
// mail kinds' workers pack it after parsing, the other kinds' on a thread of their own
// (OriginalPacker.h). A database without the table gets exactly what it got before.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/import/InputKind.h"
#include "core/mail/Mime.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/util/Failure.h"

namespace tolvaro::import {

struct ImportRequest {
    InputKind kind = InputKind::MailboxFile;
    std::string inputName;      // a path, as the file system spells it
    std::string attachmentDir;  // empty when attachments are not to be written
    // A progress update commits when this much time has passed since the last commit. Every
    // commit waits for the disk and writes the index pages it changed twice (journal and
    // file), and updates come every few messages: committing at each one makes the import a
    // hundred times slower than the store can write, committing every second still doubles
    // what is written. A killed import loses at most this much work, which importing the same
    // input again completes.
    std::chrono::milliseconds commitInterval{5000};
    // mbox and Maildir: the threads that parse messages; 0 for ImportWorkerCount()
    // (MailParsingPool.h).
    int workers = 0;
    // When above 0, the run commits after every this many messages stored instead, and only
    // then: a test places an interruption between two known commits with it.
    int64_t commitEveryMessages = 0;
};

// What the progress dialog shows.
struct ImportProgress {
    int64_t messageCount = 0;  // messages started, duplicates and a last failed attempt included
    int64_t lineCount = 0;     // lines read (a web archive counts body lines only)
    // Share of the input read, 0 to 100: of the file's bytes for a mailbox text file and an
    // mbox file (the compressed bytes of a compressed one), of the message files for a Maildir;
    // always 0 for a web archive.
    int32_t percent = 0;
    std::string position;      // web archive only: "MAR\07\12"
    int64_t skippedCount = 0;  // messages not stored because the table already held them
    // Of those, in a database that keeps mail whole, the mail-file messages known by their
    // Message-ID and those without one known by their original.
    int64_t skippedSameMessageId = 0;
    int64_t skippedSameOriginal = 0;
    // Messages this run has committed: what it reports as stored, whatever other programs
    // store into the same database meanwhile.
    int64_t storedCount = 0;
    // Message files of a Maildir left out because they could not be read (each told as a
    // warning).
    int64_t unreadableCount = 0;
};

enum class ImportExit {
    Regular,  // the whole input was read
    Stopped,  // the callback asked to stop; the message being read was finished first
    Failed,   // an error ended the run; the failure tells which
};

struct ImportResult {
    ImportExit exit = ImportExit::Regular;
    std::optional<Failure> failure;  // set exactly when the run failed
    // The counters at the end. The bar ends at 100 after a regular end of every kind but the
    // web archive, and otherwise keeps the last position shown.
    ImportProgress final;
    // The input as the run used it (a directory gains a trailing "/"), for the report.
    std::string inputName;
};

struct ImportCallbacks {
    // Reports the counters (on the run's thread). Returning true asks the run to
    // stop before the next message begins.
    std::function<bool(const ImportProgress&)> progress;
    // A failure that does not end the run (an attachment not saved), to be shown at once.
    mail::WarningSink warning;
    // Called after every message stored, with the messages of this run committed so far and
    // those stored since (not committed yet).
    std::function<void(int64_t committed, int64_t pending)> stored;
    // Called again and again while another program writes into the database and the run waits
    // for it to finish (the first call with 0), on the run's thread; returning false gives the
    // waiting up, and the run ends with the engine's "database is locked". Without it the run
    // waits as long as the busy timeout (MessageStore.h) and then fails so.
    std::function<bool(int attempt)> waitingForWriter;
};

// Runs one import by the rules in force (reply prefixes, end-of-message markers, section
// labels, the conversion of charsets for the first two kinds). An mbox file and a Maildir are
// read by the rules of mail (MailParser.h): their fields are "From", "Subject" and "Date"
// whatever the section labels say, each message starts with empty fields, their subjects lose
// reply prefixes and list tags by CleanMailFileFields, their text is always converted to code
// page 1250, and their attachments are written with the bytes they hold. Failures end the run with
// ImportExit::Failed and one of these:
//   InputNotOpened + the file        the input file, a page or a message file cannot be read
//   InputDirMissing + the directory  the web archive's or the Maildir's root is missing
//   UnexpectedEnd + the lines read   a mailbox file ends before a header, inside one or right
//                                    after it; an mbox file that is not empty has no message;
//                                    compressed data is damaged or cut short, or a file cannot
//                                    be read to its end
//   PageEndedEarly                   a page ends before its body
//   InputKindMismatch's failure      the input does not fit its kind; nothing of it is read
//   StoreFailed + the engine's message  the duplicate test, the insert or a commit failed
ImportResult RunImport(const ImportRequest& request, const settings::ImportRules& rules,
                       store::MessageWriter& writer, const ImportCallbacks& callbacks);

// The bar's position after reading bytesRead of a file of fileSize bytes: in whole percent,
// at most 100, and 0 for a size that is unknown (negative) or zero.
int32_t ProgressPercent(int64_t bytesRead, int64_t fileSize);

// Whether the path leads to a device, a FIFO or a socket: no input to import, as its reading
// would never end or wait for ever (the run refuses it with InputNotAFile).
bool IsSpecialFile(const std::string& path);

}  // namespace tolvaro::import
