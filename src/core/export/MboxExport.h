// Messages of the database written out as a standard mbox file (the "mboxrd" form), for other
// mail programs, a colleague or a report:
//
//   From jan@example.cz Mon Mar  3 10:15:00 2003       <- envelope line, the date in UTC
//   From: =?UTF-8?B?...?= <jan@example.cz>              <- non-ASCII words encoded (RFC 2047)
//   Subject: Dotaz
//   Date: Mon, 3 Mar 2003 11:15:00 +0100
//   MIME-Version: 1.0
//   Content-Type: text/plain; charset=UTF-8
//   Content-Transfer-Encoding: 8bit
//
//   the text in UTF-8 with LF line ends; any line matching ^>*From  gets one more ">"
//                                                      <- an empty line ends the message
//
// The file appears under its name only when complete: it is written beside the target under a
// temporary name and renamed at the end, so a stop or a failure leaves the old file (or none).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/util/TextEncoding.h"

namespace tolvaro::store {
class MessageStore;
}

namespace tolvaro::exporting {

// One message's stored fields as stored, in the encoding of their database; mail has CR LF line
// ends. Written out in UTF-8 either way.
struct StoredMessage {
    std::string_view subject, author, date, mail;
    TextEncoding texts = TextEncoding::Cp1250;
};

struct ExportProgress {
    int64_t done = 0;   // messages looked at so far, missing ones included
    int64_t total = 0;  // messages asked for
    int64_t bytes = 0;  // bytes of the file so far
};

struct ExportHooks {
    // Called after every `every` messages and once at the end; returning true stops the export.
    std::function<bool(const ExportProgress&)> progress;
    int64_t every = 1000;
};

enum class ExportStatus { Done, Stopped };

struct ExportOutcome {
    ExportStatus status = ExportStatus::Done;
    int64_t written = 0;  // messages in the file
    int64_t missing = 0;  // IDs with no message in the database (skipped)
    int64_t bytes = 0;    // size of the file
};

// Writes the messages of the IDs, in the given order, to the mbox file at path, replacing any
// file of that name only when the whole export succeeded. Throws UserError ExportNotCreated or
// ExportNotWritten with the path when the file cannot be made or written, and store::EngineError
// when the database fails; in both cases the temporary file is removed and the target is untouched.
ExportOutcome ExportToMbox(store::MessageStore& store, std::span<const int32_t> ids,
                           const std::string& path, const ExportHooks& hooks = {});

// The pieces, for the tests and for other writers.

// Appends one whole message, envelope line to the separating empty line, to out.
void AppendMboxMessage(std::string& out, const StoredMessage& message);

// A header value of stored text as printable ASCII: unchanged when it is ASCII without controls
// and without "=?", otherwise its non-ASCII words become UTF-8 encoded words ("B"), folded onto
// continuation lines so that no line grows past 78 characters, each word whole characters.
// Words inside <...> (an address) are never encoded. Invalid bytes of a UTF-8 text are written
// as U+FFFD.
std::string EncodeHeaderValue(std::string_view stored, size_t nameLength,
                              TextEncoding encoding = TextEncoding::Cp1250);

// "Thu Jan  1 00:00:00 1970": the C library's asctime form of UTC seconds, as envelope lines
// carry it; the placeholder is this form of 0 (for messages without a readable date).
std::string EnvelopeDate(std::optional<int64_t> utcSeconds);

// "Mon, 3 Mar 2003 10:15:00 +0000": the RFC 5322 form of UTC seconds.
std::string InternetDate(int64_t utcSeconds);

// The value for the Date header: the stored text when it already is an RFC 5322 date (so the
// writer's own zone survives), else the RFC 5322 form of the parsed date in UTC, else the
// stored text as UTF-8 when there is one, else nothing (the import's placeholder "None").
std::optional<std::string> DateHeaderValue(std::string_view date,
                                           TextEncoding encoding = TextEncoding::Cp1250);
// The same with the date already parsed by conversation::ParseMessageDate.
std::optional<std::string> DateHeaderValue(std::string_view date, std::optional<int64_t> parsed,
                                           TextEncoding encoding = TextEncoding::Cp1250);

// The address for the envelope line: the text inside the last <...> of the author, or a word
// with an "@"; "MAILER-DAEMON" when there is none fit for the line.
std::string EnvelopeSender(std::string_view author);

}  // namespace tolvaro::exporting
