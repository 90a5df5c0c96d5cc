// A deterministic mailbox text file of a Czech discussion list, as a mail client writes it: the
// corpus of the import benchmark. The same count and seed give the same bytes on every machine
// (the generator uses its own random numbers, not the standard library's distributions).
//
// Text is code page 1250 with diacritics, lines end with CR LF, messages are separated by an
// end-of-message line. Threads of replies carry reply prefixes and quote their parent; some
// lines hold links; about a tenth of the messages are multipart (quoted-printable or base64
// text with an HTML alternative), about one in a hundred carries an attachment, about one in a
// thousand is very long (some 200 KB). Authors are sometimes written as encoded words.
#pragma once

#include <cstdint>
#include <string>

namespace tolvaro::bench {

struct CorpusSize {
    int64_t messages = 0;
    int64_t bytes = 0;  // of the text, before any compression
};

// The same messages as a mailbox text file (import kind 0) or as a standard mbox file (kind 2):
// a "From " line before each message, ">From " for a body line that begins with "From ", an
// empty line after each, no end-of-message lines; the mbox also compressed with gzip.
enum class CorpusFormat { MailboxText, Mbox, GzipMbox };

// Writes the file; throws std::runtime_error when it cannot be written. With threadFields, every
// reply also carries In-Reply-To and References naming the earlier messages of its thread (the
// rest of the corpus stays the same bytes).
CorpusSize WriteMailbox(const std::string& path, int64_t messages, uint64_t seed = 2003,
                        CorpusFormat format = CorpusFormat::MailboxText, bool threadFields = false);

}  // namespace tolvaro::bench
