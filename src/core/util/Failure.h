// What went wrong in a core operation, as data: a code and the facts the user needs to hear
// about it. The core words nothing; each front end turns a failure into its message through
// the message catalogue (texts/MessageCatalogue.h).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>

namespace tolvaro {

enum class FailureCode {
    // Databases. The Database* codes name the database by the file's path; detail is the engine's
    // message for DatabaseEngineFailure.
    DatabaseMissing,        // no file under the path
    DatabaseUnreadable,     // the file cannot be read
    DatabaseForeign,        // the file is no database of this program
    DatabaseNewer,          // a newer version of the program made the file
    DatabaseDamaged,        // the file lacks the table's indexes
    DatabaseEngineFailure,  // the engine failed to read the table
    DatabaseNotCreated,     // the file exists already or the table cannot be made
    FolderMissing,          // the directory of a new database is missing
    IndexNotCreated,        // the new table's index cannot be made
    // The settings file or a side file cannot be written; path is that file.
    SettingsNotSaved,
    // The import. path is the file or directory concerned.
    InputNotOpened,      // the input file, a page or a message file cannot be read
    InputDirMissing,     // the web archive's or the Maildir's root is missing
    UnexpectedEnd,       // the input ends too early; line is the lines read
    PageEndedEarly,      // a web-archive page ends before its body
    StoreFailed,         // the store refused a message; detail is the engine's message
    NotMbox,             // the file does not start as an mbox file
    OtherWebArchive,     // the directory holds another archiver's pages
    NoArchivePage,       // the directory holds no web-archive page at all
    NotMaildir,          // the directory has no cur/ or new/ subdirectory
    MailboxFileIsMbox,   // a mailbox text file that is an mbox file (InputKindCheck.h)
    MailboxFileIsGzip,   // a mailbox text file that is compressed with gzip
    MailboxFileNotText,  // a mailbox text file that holds binary data, no text
    InputNotAFile,       // the input is a device, a FIFO or a socket, whose reading never ends
    InputTooCompressed,  // a compressed input unpacks far beyond what mail compresses to
    MessageTooLarge,     // a mail-file message beyond the limit, not stored; line is its last
    LineShortened,       // a line beyond the limit kept its first bytes; line is its number
    AttachmentNotSaved,  // an attachment's file could not be written; path is that file
    // The export; path is the target file.
    ExportNotCreated,
    ExportNotWritten,
    // The date, author and thread orders' keys cannot be computed; detail is the engine's message.
    OrderKeysFailed,
    // A list's archive fetched from the web (core/fetch). path is the address or the host
    // concerned; line is the server's HTTP status where one came.
    FetchAddressInvalid,     // the address is no http or https address
    FetchHostNotFound,       // path is the host (or the proxy) no name server knows
    FetchConnectionRefused,  // path is the host that refused the connection
    FetchTimedOut,           // path is the host that stopped answering
    FetchTlsFailed,          // path is the host; detail is the TLS library's reason
    FetchNotFound,           // the server has nothing under the address (404)
    FetchServerError,        // the server failed (5xx, or 429 longer than is waited for)
    FetchRefused,            // any other answer that is not the archive; line is the status
    FetchCutShort,           // the answer ended before the length the server announced
    FetchFailed,             // the transfer failed otherwise; detail is libcurl's reason
    FetchBrowserCheck,       // the server sent a page to be solved in a browser instead
    FetchNoArchive,          // the page under the address shows no archive the program reads
    FetchNoLists,            // an update of a database that was never filled from the web
    FetchFormatTooOld,       // a format 1 database, which cannot remember its lists
    FetchNotSaved,           // path is the temporary file a month could not be written to
    // The import of message pages: the directory holds no page of hypermail or MHonArc.
    NoMessagePages,
};

struct Failure {
    Failure() = default;
    Failure(FailureCode code, std::string path = {}, std::string detail = {}, int64_t line = 0)
        : code(code), path(std::move(path)), detail(std::move(detail)), line(line) {}

    FailureCode code = FailureCode::DatabaseMissing;
    // A file or directory as the file system spells it (not converted), or empty.
    std::string path;
    // The engine's own message (or, for a fault the program found itself, the catalogue's words
    // for it: texts::EngineReasonText), or empty.
    std::string detail;
    // Lines read, for UnexpectedEnd.
    int64_t line = 0;

    bool operator==(const Failure&) const = default;
};

// The code's name, for logs and test output.
const char* FailureCodeName(FailureCode code);

// The code's name and the data, in English, for logs and test output.
std::string Describe(const Failure& failure);

// Describe's text; lets tests print a failure that differs from the one expected.
std::ostream& operator<<(std::ostream& out, const Failure& failure);

}  // namespace tolvaro
