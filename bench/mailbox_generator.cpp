/*
 * Composes synthetic Czech list messages from a seed and writes them to a file, plain or
 * gzip-compressed. WriteMailbox walks the message numbers upwards: the generator builds each text,
 * which then gets a separator line or is wrapped as an mbox entry before the writer stores it.
 * Wording, authors and layout come from one shared random state, while dates, Message-IDs and MIME
 * boundaries come from the message number. Threads kept between calls supply subjects and quoted
 * lines to later replies, so messages depend on the ones before them and must be made in order.
 * The writer must be closed at the end, because some write errors only show up there.
 */
#include "mailbox_generator.h"

#include <zlib.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "core/util/Base64.h"
#include "core/util/Cp1250.h"

namespace tolvaro::bench {
namespace {

// SplitMix64: small, fast and the same everywhere.
class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        // Unsigned arithmetic wraps modulo 2^64, so every platform steps through the same states.
        // The shifts and multiplications below scramble only the copy in z and never feed back
        // into state_.
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1; n must not be 0, since it is the divisor.
    size_t Below(size_t n) { return static_cast<size_t>(Next() % n); }
    // Uses up exactly one draw whatever the outcome. Chance(350) is true for remainders 0 to 349,
    // that is 35% of the time.
    bool Chance(int perThousand) { return Below(1000) < static_cast<size_t>(perThousand); }

  private:
    uint64_t state_;
};

// Entries are picked by index, so adding, removing or reordering words changes the corpus for a
// given seed. The same holds for the name and prefix tables below.
constexpr const char* kWordsUtf8[] = {
    "konference", "dotaz",       "problém",     "tiskárna",   "síť",       "ovladač",   "instalace",
    "Linux",      "nefunguje",   "pomoc",       "prosím",     "zpráva",    "pošta",     "soubor",
    "databáze",   "řešení",      "počítač",     "klávesnice", "obrazovka", "připojení", "heslo",
    "uživatel",   "systém",      "aktualizace", "chyba",      "hlášení",   "děkuji",    "zdravím",
    "určitě",     "možná",       "včera",       "dnes",       "zítra",     "rychlý",    "pomalý",
    "disk",       "paměť",       "procesor",    "síťová",     "karta",     "jádro",     "modul",
    "nastavení",  "konfigurace", "server",      "klient",     "žádost",    "odpověď",   "čaj",
    "a",          "je",          "to",          "na",         "se",        "v",         "že",
};
constexpr const char* kFirstNamesUtf8[] = {"Jan",   "Petr",  "Jiří",  "Eva",    "Marie",
                                           "Tomáš", "Lukáš", "Věra",  "Zdeněk", "Ondřej",
                                           "Jana",  "Pavel", "Šárka", "Martin", "Kateřina"};
constexpr const char* kLastNamesUtf8[] = {"Novák",  "Svoboda",  "Dvořák", "Černý",   "Procházka",
                                          "Kučera", "Veselý",   "Horák",  "Němec",   "Pokorný",
                                          "Marek",  "Pospíšil", "Hájek",  "Jelínek", "Růžička"};
// "Re: " is listed twice and so comes up twice as often as each other prefix. Message draws with a
// literal 6, which has to match the number of entries.
constexpr const char* kReplyPrefixes[] = {"Re: ", "RE: ", "Re: Re: ", "Re[2]: ", "Fwd: ", "Re: "};
constexpr const char* kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Converts a whole table once, when the generator is built, so that the text is then assembled
// from single-byte characters.
std::vector<std::string> ToCp1250(const auto& utf8) {
    std::vector<std::string> texts;
    for (const char* text : utf8) texts.push_back(cp1250::FromUtf8(text));
    return texts;
}

// What later messages need to know of a thread. Empty lastLines marks a thread that has no message
// yet.
struct Thread {
    std::string subject;
    std::vector<std::string> lastLines;  // what a reply quotes
    std::vector<int64_t> numbers;        // its messages so far, for References
};

// Holds the random state and the threads that successive messages share. The order and number of
// draws are part of the output: one extra call to random_ shifts everything generated after it.
class Generator {
  public:
    Generator(uint64_t seed, bool threadFields)
        : threadFields_(threadFields),
          random_(seed),
          words_(ToCp1250(kWordsUtf8)),
          firstNames_(ToCp1250(kFirstNamesUtf8)),
          lastNames_(ToCp1250(kLastNamesUtf8)) {}

    // One message, its end-of-message line not included.
    std::string Message(int64_t number) {
        std::string text;
        Thread& thread = PickThread();
        // Must be read before lastLines is overwritten further down; a thread just made by
        // PickThread has none and so starts without a prefix or quotes.
        const bool reply = !thread.lastLines.empty();
        text += "From: " + Author() + "\r\n";
        text += "Subject: " + (reply ? std::string(kReplyPrefixes[random_.Below(6)]) : "") +
                thread.subject + "\r\n";
        text += "Date: " + DateOf(number) + "\r\n";
        text += "Message-ID: <" + std::to_string(number) + "@example.cz>\r\n";
        if (threadFields_) AppendThreadFields(text, thread, number);

        std::vector<std::string> lines;
        if (reply)
            for (const std::string& quoted : thread.lastLines) lines.push_back("> " + quoted);
        // About one message in a thousand gets 3000 lines, the others 4 to 33. The second draw
        // happens only for the ordinary length.
        const bool veryLong = random_.Chance(1);
        const size_t count = veryLong ? 3000 : 4 + random_.Below(30);
        for (size_t i = 0; i < count; ++i) lines.push_back(Line());
        // Remembers the last three lines for the next reply. As count is at least 4, these are
        // always the message's own lines, never quoted ones, so quotes do not nest deeper with
        // each reply.
        thread.lastLines.assign(lines.end() - std::min<size_t>(3, count), lines.end());

        // The second chance is drawn only when the first fails: 1% of messages carry an attachment
        // and 9% of the remaining 99%, about 8.9%, are multipart without one.
        if (random_.Chance(10)) {
            text += Multipart(lines, number, true);
        } else if (random_.Chance(90)) {
            text += Multipart(lines, number, false);
        } else {
            // This empty line ends the headers. Multipart writes its own, after the MIME headers
            // it still has to add.
            text += "\r\n";
            for (const std::string& line : lines) text += line + "\r\n";
        }
        return text;
    }

  private:
    // In-Reply-To names the thread's last message (no random numbers drawn, so the rest of the
    // corpus is the same as without these fields); References its first and up to nine last.
    void AppendThreadFields(std::string& text, Thread& thread, int64_t number) {
        if (!thread.numbers.empty()) {
            const auto id = [](int64_t n) {
                std::string text = "<";
                text += std::to_string(n);
                text += "@example.cz>";
                return text;
            };
            text += "In-Reply-To: " + id(thread.numbers.back()) + "\r\n";
            text += "References: " + id(thread.numbers.front());
            // The first message is already written, so the loop starts at 1 or at the ninth from
            // the end. With 12 earlier messages it starts at index 3 and adds 3 to 11, ten IDs in
            // all; with 10 it starts at 1 and also gives ten.
            const size_t from = thread.numbers.size() > 10 ? thread.numbers.size() - 9 : 1;
            for (size_t i = from; i < thread.numbers.size(); ++i)
                text += "\r\n " + id(thread.numbers[i]);
            text += "\r\n";
        }
        // Recorded only after the fields are written, so a message never refers to itself. The
        // first message of a thread gets no fields but is stored here for its replies.
        thread.numbers.push_back(number);
    }

    // Starts a new thread in 35% of calls, and always on the first, where no chance is drawn. The
    // returned reference points into threads_ and holds only until the next call, which may add or
    // erase elements.
    Thread& PickThread() {
        if (threads_.empty() || random_.Chance(350)) {
            threads_.push_back({Words(2 + random_.Below(5)), {}, {}});
            // Replies reach back at most 60 threads, so dropping the oldest beyond 2000 limits
            // memory without affecting the output.
            if (threads_.size() > 2000) threads_.erase(threads_.begin());
            return threads_.back();
        }
        // Recent threads are the busiest.
        const size_t back = std::min(threads_.size(), size_t{1} + random_.Below(60));
        // With 5 threads and a drawn distance of 40, back is cut to 5 and the oldest thread is
        // taken. While there are few threads, the oldest therefore gets most of the replies.
        return threads_[threads_.size() - back];
    }

    std::string Words(size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            if (i) text += ' ';
            text += words_[random_.Below(words_.size())];
        }
        return text;
    }

    std::string Line() {
        std::string line = Words(6 + random_.Below(8));
        if (random_.Chance(60))
            line += " http://www.example.cz/clanek/" + std::to_string(random_.Below(100000));
        // One byte is one letter in this code page, so changing the first byte is enough. The line
        // is never empty, as it has at least six words.
        line[0] = static_cast<char>(cp1250::UpperByte(static_cast<unsigned char>(line[0])));
        return line + ".";
    }

    std::string Author() {
        // Each draw has its own statement, because C++ leaves the evaluation order of the operands
        // of + open and compilers could otherwise produce different names for the same seed.
        const std::string& first = firstNames_[random_.Below(firstNames_.size())];
        const std::string& last = lastNames_[random_.Below(lastNames_.size())];
        const std::string address = " <user" + std::to_string(random_.Below(400)) + "@example.cz>";
        if (!random_.Chance(100)) return first + " " + last + address;
        return "\"=?ISO-8859-2?Q?" + QuotedWord(first + " " + last) + "?=\"" + address;
    }

    // Q encoding for header words: a space becomes "_", so a real "_" has to be escaped, as do "="
    // and "?", which delimit the encoded word. "Jiří Novák" becomes "Ji=F8=ED_Nov=E1k".
    static std::string QuotedWord(const std::string& text) {
        std::string encoded;
        for (unsigned char c : text) {
            if (c == ' ') {
                encoded += '_';
            } else if (c < 128 && c != '=' && c != '?' && c != '_') {
                encoded += static_cast<char>(c);
            } else {
                char hex[4];
                std::snprintf(hex, sizeof hex, "=%02X", c);
                encoded += hex;
            }
        }
        return encoded;
    }

    static std::string DateOf(int64_t number) {
        // One message every seven minutes from 1 Jan 2003, so no two dates are equal.
        const int64_t minutes = number * 7;
        // The calendar is simplified to months of 28 days and years of 336, so every day number
        // exists in every month. Message 10000 is minute 70000, which is day 48 at 14:40, written
        // as 21 Feb 2003. Numbers must not be negative, since they index the tables.
        const int64_t day = minutes / 1440;
        char text[64];
        std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:00 +0100", kDays[day % 7],
                      static_cast<int>(day % 28 + 1), kMonths[(day / 28) % 12],
                      static_cast<int>(2003 + day / 336), static_cast<int>(minutes / 60 % 24),
                      static_cast<int>(minutes % 60));
        return text;
    }

    static std::string QuotedPrintable(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            std::string encoded;
            for (unsigned char c : line) {
                // The check comes before a whole character is added, so an "=XX" escape is never
                // split. A piece is at most 71 + 3 = 74 characters, 75 with the soft break's "=",
                // within the limit of 76.
                if (encoded.size() >= 72) {
                    text += encoded + "=\r\n";
                    encoded.clear();
                }
                if (c < 128 && c != '=') {
                    encoded += static_cast<char>(c);
                } else {
                    char hex[4];
                    std::snprintf(hex, sizeof hex, "=%02X", c);
                    encoded += hex;
                }
            }
            text += encoded + "\r\n";
        }
        return text;
    }

    // Lines of 76 characters, as mail writers encode bodies and attachments.
    static std::string Base64(std::string_view bytes) { return base64::Lines(bytes, 76, "\r\n"); }

    std::string Multipart(const std::vector<std::string>& lines, int64_t number,
                          bool withAttachment) {
        // The message number makes the boundary differ from message to message without using a
        // draw.
        const std::string boundary = "----=_NextPart_000_" + std::to_string(number);
        std::string text = "MIME-Version: 1.0\r\nContent-Type: multipart/" +
                           std::string(withAttachment ? "mixed" : "alternative") +
                           ";\r\n\tboundary=\"" + boundary + "\"\r\n\r\n";
        text += "This is a multi-part message in MIME format.\r\n\r\n";
        text += "--" + boundary + "\r\nContent-Type: text/plain; charset=\"iso-8859-2\"\r\n";
        // Half of the text parts are quoted-printable and half base64, so that a reader of the
        // corpus meets both; the HTML part is always quoted-printable.
        if (random_.Chance(500)) {
            text += "Content-Transfer-Encoding: quoted-printable\r\n\r\n" + QuotedPrintable(lines);
        } else {
            std::string plain;
            for (const std::string& line : lines) plain += line + "\r\n";
            text += "Content-Transfer-Encoding: base64\r\n\r\n" + Base64(plain);
        }
        text += "\r\n--" + boundary + "\r\nContent-Type: text/html; charset=\"iso-8859-2\"\r\n";
        text += "Content-Transfer-Encoding: quoted-printable\r\n\r\n<html><body>\r\n";
        std::vector<std::string> html;
        for (const std::string& line : lines) html.push_back("<p>" + line + "</p>");
        text += QuotedPrintable(html) + "</body></html>\r\n\r\n";
        if (withAttachment) {
            // The size is 2048 to 20479 bytes, and each byte then costs one draw of which only the
            // low eight bits are kept.
            std::string data(2048 + random_.Below(18 * 1024), '\0');
            for (char& c : data) c = static_cast<char>(random_.Next());
            text += "--" + boundary + "\r\nContent-Type: application/octet-stream; name=\"data" +
                    std::to_string(number) + ".bin\"\r\nContent-Transfer-Encoding: base64\r\n" +
                    "Content-Disposition: attachment; filename=\"data" + std::to_string(number) +
                    ".bin\"\r\n\r\n" + Base64(data) + "\r\n";
        }
        // The trailing "--" marks the last boundary and closes the multipart body.
        return text + "--" + boundary + "--\r\n";
    }

    bool threadFields_;
    Random random_;
    std::vector<std::string> words_, firstNames_, lastNames_;
    std::vector<Thread> threads_;
};

// The message as an mbox file holds it: its "From " line first, body lines that begin with
// "From " (any number of ">" before it) quoted with one more ">", an empty line after it.
std::string MboxMessage(const std::string& message, int64_t number) {
    std::string text =
        "From user" + std::to_string(number % 400) + "@example.cz Mon Jan  6 10:00:00 2003\r\n";
    size_t start = 0;
    while (start < message.size()) {
        size_t end = message.find('\n', start);
        // Keeps the line break within the line, and takes the rest of the message when the last
        // line has none.
        end = end == std::string::npos ? message.size() : end + 1;
        const std::string_view line(message.data() + start, end - start);
        const size_t quotes = line.find_first_not_of('>');
        // ">From " becomes ">>From ", so that a reader can undo the quoting by removing one ">".
        // The "From: " header has a colon in place of the space and stays as it is.
        if (quotes != std::string_view::npos && line.substr(quotes).starts_with("From "))
            text += '>';
        text += line;
        start = end;
    }
    return text + "\r\n";
}

// Writes plain or through zlib.
class CorpusWriter {
  public:
    // Opens just one of the two outputs. Afterwards a null gzip_ is what tells Write and Close
    // that the file is plain.
    CorpusWriter(const std::string& path, bool compressed) : path_(path) {
        if (compressed)
            gzip_ = gzopen(path.c_str(), "wb");
        else
            plain_.open(path, std::ios::binary | std::ios::trunc);
        if (compressed ? gzip_ == nullptr : !plain_)
            throw std::runtime_error("cannot write " + path);
    }
    void Write(const std::string& text) {
        if (!gzip_) {
            // A failed write is not reported here: the stream keeps its error state and Close
            // checks it.
            plain_ << text;
        } else if (gzwrite(gzip_, text.data(), static_cast<unsigned>(text.size())) !=
                   static_cast<int>(text.size())) {
            throw std::runtime_error("cannot write " + path_);
        }
    }
    void Close() {
        bool ok = true;
        if (gzip_) {
            // gzclose writes out the data still buffered and the end of the gzip stream, so the
            // file is complete only after it succeeds.
            ok = gzclose(gzip_) == Z_OK;
            gzip_ = nullptr;
        } else {
            plain_.close();
            ok = static_cast<bool>(plain_);
        }
        if (!ok) throw std::runtime_error("cannot write " + path_);
    }

  private:
    std::string path_;
    std::ofstream plain_;
    gzFile gzip_ = nullptr;
};

}  // namespace

CorpusSize WriteMailbox(const std::string& path, int64_t messages, uint64_t seed,
                        CorpusFormat format, bool threadFields) {
    CorpusWriter out(path, format == CorpusFormat::GzipMbox);
    Generator generator(seed, threadFields);
    CorpusSize size{messages, 0};
    for (int64_t i = 0; i < messages; ++i) {
        std::string text = generator.Message(i);
        if (format == CorpusFormat::MailboxText) {
            // Goes between messages only, so three messages get two separator lines and the file
            // does not end with one.
            if (i + 1 < messages) text += "---------- End of message ----------\r\n\r\n";
        } else {
            text = MboxMessage(text, i);
        }
        out.Write(text);
        // Counts the separator or the mbox framing too, as the text is measured in its final form.
        size.bytes += static_cast<int64_t>(text.size());
    }
    out.Close();
    return size;
}

}  // namespace tolvaro::bench
