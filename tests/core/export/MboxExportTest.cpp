/*
 * Checks the mbox export at three levels: single header and envelope values, one whole message
 * appended to a string, and files written from a store on disk. Expected texts are written in
 * UTF-8 and pass through Czech() where the code under test is to get code page 1250 bytes, so one
 * table of cases can serve both encodings. Encoded header values are checked by reading them back,
 * either with the mail decoder or with the small UTF-8 decoder here. The file tests create a
 * database, fill it through a writer, export it and then read the result. The last test also
 * imports the exported file into a second database and compares the texts.
 */
#include "core/export/MboxExport.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/conversation/MessageDate.h"
#include "core/import/ImportRun.h"
#include "core/mail/Codecs.h"
#include "core/mail/HeaderWords.h"
#include "core/settings/ImportRules.h"
#include "core/store/MessageStore.h"
#include "core/store/StoreFormat.h"
#include "core/store/StoreTestSupport.h"
#include "core/util/Cp1250.h"
#include "core/util/TextEncoding.h"
#include "core/util/UserError.h"

namespace tolvaro::exporting {
namespace {

using store::testing::Czech;
using store::testing::ReadFile;
using store::testing::TempDir;
using store::testing::WriteFile;

// A header value as the import reads it back: continuation lines joined, words decoded.
std::string Unfolded(const std::string& value) {
    std::string unfolded;
    for (size_t i = 0; i < value.size(); ++i) {
        // A fold is a line feed followed by a blank: the line feed goes and the blank stays, so
        // "a\n b" becomes "a b". A line feed with anything else after it, or at the end, is kept
        // and so shows up in the comparison.
        if (value[i] == '\n' && i + 1 < value.size() && value[i + 1] == ' ') {
            unfolded += ' ';
            ++i;
        } else {
            unfolded += value[i];
        }
    }
    return unfolded;
}

// The decoder is asked to convert the charset, and callers compare the result with code page 1250
// bytes. This therefore suits only texts which that code page can hold; DecodedUtf8 serves the
// others.
std::string DecodedAgain(const std::string& value) {
    return mail::DecodeHeaderWord(Unfolded(value), mail::CharsetHandling::Convert);
}

// The UTF-8 a header value of UTF-8 encoded words carries, the blanks between two words dropped;
// each word must be valid UTF-8 of its own, whole characters.
std::string DecodedUtf8(const std::string& value) {
    static constexpr std::string_view kOpen = "=?UTF-8?B?", kClose = "?=";
    const std::string unfolded = Unfolded(value);
    std::string decoded;
    bool afterWord = false;
    for (size_t at = 0; at < unfolded.size();) {
        if (unfolded.compare(at, kOpen.size(), kOpen) == 0) {
            const size_t close = unfolded.find(kClose, at + kOpen.size());
            // A word without its end stops the decoding, and the text after it is missing from the
            // result.
            if (close == std::string::npos) break;
            const std::string word = mail::DecodeBase64Text(
                std::string_view(unfolded).substr(at + kOpen.size(), close - at - kOpen.size()));
            // Each word is tested alone because a character split over two words would look right
            // again once the words are joined.
            EXPECT_TRUE(text::IsValidUtf8(word)) << value;
            decoded += word;
            at = close + kClose.size();
            afterWord = true;
            continue;
        }
        // No word starts at this position, so next lies beyond it and the loop moves on. When no
        // further word is found, npos is cut down to the length of the value.
        const size_t next = std::min(unfolded.find(kOpen, at), unfolded.size());
        const std::string_view between = std::string_view(unfolded).substr(at, next - at);
        if (!afterWord || next == unfolded.size() ||
            between.find_first_not_of(' ') != std::string::npos)
            decoded += between;
        at = next;
        afterWord = false;
    }
    return decoded;
}

TEST(MboxExportTest, HeaderValuesStayAsciiAndDecodeToTheStoredText) {
    struct Case {
        std::string stored;  // UTF-8 here, code page 1250 when tested
        std::string written;
    };
    // Plain ASCII passes unchanged, and an address in angle brackets stays readable beside an
    // encoded name. "Kočka" is 6 bytes in UTF-8, which gives 8 base64 characters without padding;
    // "Jan Novák" is 10 bytes and needs two padding signs.
    const std::vector<Case> cases = {
        {"Dotaz na konferenci", "Dotaz na konferenci"},
        {"Kočka", "=?UTF-8?B?S2/EjWth?="},
        {"Jan Novák <jan@example.cz>", "=?UTF-8?B?SmFuIE5vdsOhaw==?= <jan@example.cz>"},
        {"<jan@example.cz>", "<jan@example.cz>"},
        // Text that looks like an encoded word must not turn into one when read back.
        {"=?UTF-8?B?SmFu?=", "=?UTF-8?B?PT9VVEYtOD9CP1NtRnU/PQ==?="},
        // A line break in a field would end the header line: it travels encoded.
        {"a\r\nBcc: x", "=?UTF-8?B?YQ0KQmNjOiB4?="},
    };
    for (const Case& c : cases) {
        const std::string value = EncodeHeaderValue(Czech(c.stored), 7);
        EXPECT_EQ(value, c.written) << c.stored;
        EXPECT_EQ(DecodedAgain(value), Czech(c.stored)) << c.stored;
        // The encoded word is always UTF-8, so the same text stored in UTF-8 must give exactly the
        // value that its code page 1250 form gave.
        EXPECT_EQ(EncodeHeaderValue(c.stored, 7, TextEncoding::Utf8), c.written) << c.stored;
    }
}

TEST(MboxExportTest, Utf8HeaderValuesBeyondCodePage1250) {
    struct Case {
        std::string stored;  // UTF-8
        std::string decoded;
    };
    std::string longCjk;
    // Each round adds 8 characters of 3 bytes, 720 bytes in all or 960 in base64. That takes many
    // words, and a cut at a byte count not divisible by 3 would split a character.
    for (int i = 0; i < 30; ++i) longCjk += "日本語のテスト、";
    // In the broken text 0xFF can start no character and 0xC3 lacks its second byte, so each of
    // them comes back as one U+FFFD.
    const std::vector<Case> cases = {
        {"Jørgen Ωmega <j@x.no>", "Jørgen Ωmega <j@x.no>"},
        {"Привет мир", "Привет мир"},
        {"e\u0301 ✓ \U0001F600", "e\u0301 ✓ \U0001F600"},
        {"bad \xFF\xC3 bytes", "bad \uFFFD\uFFFD bytes"},
        {longCjk, longCjk},
    };
    for (const Case& c : cases) {
        const std::string value = EncodeHeaderValue(c.stored, 7, TextEncoding::Utf8);
        EXPECT_EQ(DecodedUtf8(value), c.decoded) << c.stored;
        // The field name shares the first line with the value, so it has to count towards the 78
        // characters.
        const std::string line = "Subject: " + value;
        size_t start = 0;
        for (size_t end; (end = line.find('\n', start)) != std::string::npos; start = end + 1)
            EXPECT_LE(end - start, 78u) << c.stored;
        // Where char is signed, a byte above 0x7F is negative and would pass the comparison
        // without the cast.
        for (const char ch : value) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.stored;
    }
}

TEST(MboxExportTest, LongValuesAreFoldedIntoShortLines) {
    std::string stored;
    // The phrase has 39 characters, so the value holds 1560. It ends in a blank, which has to
    // survive folding and decoding too.
    for (int i = 0; i < 40; ++i) stored += Czech("Příliš žluťoučký kůň úpěl ďábelské ódy ");
    const std::string value = EncodeHeaderValue(stored, 7);
    const std::string line = "Subject: " + value;
    size_t start = 0;
    for (size_t end; (end = line.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 78u);
    // The loop sees only lines closed by a line feed; what is left after the last one is measured
    // here.
    EXPECT_LE(line.size() - start, 78u);
    EXPECT_EQ(DecodedAgain(value), stored);
}

TEST(MboxExportTest, DatesOfTheEnvelopeAndTheHeader) {
    // An unknown date becomes the epoch, since the envelope line needs some date. The day is
    // padded to two places with a blank, unlike in the mail header's form. The other values cover
    // a time before 1970 and the leap day of 2000.
    EXPECT_EQ(EnvelopeDate(std::nullopt), "Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(EnvelopeDate(1136239445), "Mon Jan  2 22:04:05 2006");
    EXPECT_EQ(EnvelopeDate(-1), "Wed Dec 31 23:59:59 1969");
    EXPECT_EQ(EnvelopeDate(951782400), "Tue Feb 29 00:00:00 2000");
    EXPECT_EQ(InternetDate(1136239445), "Mon, 2 Jan 2006 22:04:05 +0000");

    struct Case {
        std::string stored;
        std::optional<std::string> header;
    };
    // A date that already has a numeric zone keeps its own wording, apart from blanks at its ends.
    // "GMT" turns into +0000, and a Czech date without a zone is written as if it were UTC, with
    // midnight when the time is absent. The impossible 32 January and the unreadable text go out
    // as they stand, while "None" and an empty text give no header at all.
    const std::vector<Case> cases = {
        {"Mon, 2 Jan 2006 15:04:05 -0700", "Mon, 2 Jan 2006 15:04:05 -0700"},
        {"  2 Jan 2006 15:04 +0100 (CET) ", "2 Jan 2006 15:04 +0100 (CET)"},
        {"Mon, 2 Jan 2006 15:04:05 GMT", "Mon, 2 Jan 2006 15:04:05 +0000"},
        {"7.3.2003", "Fri, 7 Mar 2003 00:00:00 +0000"},
        {"2. ledna 2006 15:04", "Mon, 2 Jan 2006 15:04:00 +0000"},
        {"Mon, 32 Jan 2006 15:04:05 +0100", "Mon, 32 Jan 2006 15:04:05 +0100"},
        {"nevím kdy", "nevím kdy"},
        {"None", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> header = DateHeaderValue(Czech(c.stored));
        EXPECT_EQ(header, c.header) << c.stored;
        EXPECT_EQ(DateHeaderValue(c.stored, TextEncoding::Utf8), c.header) << c.stored;
    }
    // SELČ is Central European Summer Time, two hours ahead of UTC, so 9:00 becomes 07:00.
    EXPECT_EQ(DateHeaderValue("9. září 2006 9:00 SELČ", TextEncoding::Utf8),
              "Sat, 9 Sep 2006 07:00:00 +0000");
    // An unreadable date is still made fit for a header line: the tab turns into a blank and the
    // invalid byte into U+FFFD.
    EXPECT_EQ(DateHeaderValue("když\tto \xFF", TextEncoding::Utf8), "když to \uFFFD");
}

TEST(MboxExportTest, EnvelopeSenderIsAnAddressWithoutBlanks) {
    // The address is taken from the angle brackets or from the text before a comment. A blank
    // inside it would break the envelope line, where a blank separates sender and date, so "jan
    // novák@x" falls back to MAILER-DAEMON just like a missing or empty address.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Jan Novák <jan@example.cz>", "jan@example.cz"},
        {"jan@example.cz (Jan Novák)", "jan@example.cz"},
        {"jan@example.cz", "jan@example.cz"},
        {"Jan Novák", "MAILER-DAEMON"},
        {"Jan <>", "MAILER-DAEMON"},
        {"Jan <jan novák@x>", "MAILER-DAEMON"},
        {"None", "MAILER-DAEMON"},
    };
    for (const auto& [author, sender] : cases) EXPECT_EQ(EnvelopeSender(Czech(author)), sender);
}

TEST(MboxExportTest, WholeMessageWithQuotedFromLinesAndUtf8Text) {
    // Only lines of "From " with any number of ">" before it get one more ">". "From" without the
    // blank and " From " with a blank in front must stay as they are.
    const std::string mail = Czech(
        "From the start\r\n>From quoted\r\n>>From twice\r\nFrom\r\n From \r\nžluť\r\n\r\n"
        "last line without its end");
    std::string out;
    AppendMboxMessage(out,
                      {Czech("Kůň"), "Eva <eva@x.cz>", "Mon, 2 Jan 2006 15:04:05 +0100", mail});
    // The envelope has the time in UTC, 14:04:05, while the Date header keeps 15:04:05 +0100. Line
    // ends become a single line feed, the unfinished last line gets one as well, and an empty line
    // closes the message.
    EXPECT_EQ(out,
              "From eva@x.cz Mon Jan  2 14:04:05 2006\n"
              "From: Eva <eva@x.cz>\n"
              "Subject: =?UTF-8?B?S8WvxYg=?=\n"
              "Date: Mon, 2 Jan 2006 15:04:05 +0100\n"
              "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "\n"
              ">From the start\n>>From quoted\n>>>From twice\nFrom\n From \nžluť\n\n"
              "last line without its end\n"
              "\n");
}

// A message of a UTF-8 database goes out as the same message of a code page 1250 one when the
// code page has its characters, and with every character of it when it does not.
TEST(MboxExportTest, WholeUtf8Message) {
    const std::string mail =
        "From the start\r\nžluť\r\n>From quoted\r\n\r\nlast line without its end";
    const exporting::StoredMessage stored{"Kůň", "Eva <eva@x.cz>", "2. února 2006 15:04", mail,
                                          TextEncoding::Utf8};
    std::string utf8, cp1250;
    AppendMboxMessage(utf8, stored);
    // Leaving out the encoding means code page 1250 here, so every field has to be converted
    // first.
    AppendMboxMessage(cp1250, {Czech(stored.subject), Czech(stored.author), Czech(stored.date),
                               Czech(stored.mail)});
    EXPECT_EQ(utf8, cp1250);

    std::string out;
    // The date cannot be read, so the envelope shows the epoch, yet the Date header carries the
    // text itself as plain UTF-8 and not as an encoded word. In the mail the line is quoted and
    // its invalid byte replaced.
    AppendMboxMessage(out, {"Привет", "Jørgen Ωmega <j@x.no>", "nevím, \u65e5",
                            "Ωmega\r\nFrom x\xFF\r\n", TextEncoding::Utf8});
    EXPECT_EQ(out,
              "From j@x.no Thu Jan  1 00:00:00 1970\n"
              "From: =?UTF-8?B?SsO4cmdlbiDOqW1lZ2E=?= <j@x.no>\n"
              "Subject: =?UTF-8?B?0J/RgNC40LLQtdGC?=\n"
              "Date: nevím, \u65e5\n"
              "MIME-Version: 1.0\n"
              "Content-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n"
              "\n"
              "Ωmega\n>From x\uFFFD\n"
              "\n");
}

TEST(MboxExportTest, EmptyTextAndUnknownDate) {
    std::string out;
    AppendMboxMessage(out, {"None", "None", "None", ""});
    // "None" is written out as author and subject but drops the Date line. Of the line feeds at
    // the end, the first closes the last header, the second ends the headers and the third closes
    // the message with its empty text.
    EXPECT_EQ(out,
              "From MAILER-DAEMON Thu Jan  1 00:00:00 1970\n"
              "From: None\nSubject: None\n"
              "MIME-Version: 1.0\nContent-Type: text/plain; charset=UTF-8\n"
              "Content-Transfer-Encoding: 8bit\n\n\n");
}

// Gives each test its own directory with a database of ten messages. The tests rely on the ids
// running from 1 to 10 in the order of insertion, so that id 3 is the message with the subject
// "s3".
class MboxExportFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        store::MessageStore::Create(db_);
        // The store can be opened only after the file has been created, hence the pointer that is
        // filled here and not in an initialiser.
        store_ = std::make_unique<store::MessageStore>(store::MessageStore::Open(db_));
        store::MessageWriter writer(*store_);
        for (int i = 1; i <= 10; ++i) {
            const std::string n = std::to_string(i);
            writer.Insert("s" + n, "a" + n, "1 Jan 2003", "text " + n + "\r\n");
        }
        writer.Commit();
    }

    // Beside what the export made, without the open database's write-ahead log and its index.
    std::vector<std::string> FilesInDir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir_ / "")) {
            const std::string name = entry.path().filename().string();
            if (name != "konf.db-wal" && name != "konf.db-shm") names.push_back(name);
        }
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The order of the members matters: db_ and out_ are built from dir_, and store_ comes last so
    // that it is destroyed before the directory object.
    TempDir dir_;
    std::string db_ = dir_ / "konf.db";
    std::string out_ = dir_ / "out.mbox";
    std::unique_ptr<store::MessageStore> store_;
};

TEST_F(MboxExportFileTest, WritesTheMessagesInTheGivenOrderAndSkipsMissingOnes) {
    // Id 99 does not exist and must be counted as missing without ending the export. The order 3,
    // 1 shows that the list decides the order in the file, not the id.
    const std::vector<int32_t> ids = {3, 99, 1};
    std::vector<ExportProgress> calls;
    ExportHooks hooks;
    hooks.every = 1;
    hooks.progress = [&](const ExportProgress& progress) {
        calls.push_back(progress);
        // False lets the export go on; the next test returns true to stop it.
        return false;
    };
    const ExportOutcome outcome = ExportToMbox(*store_, ids, out_, hooks);
    EXPECT_EQ(outcome.status, ExportStatus::Done);
    EXPECT_EQ(outcome.written, 2);
    EXPECT_EQ(outcome.missing, 1);
    const std::string file = ReadFile(out_);
    EXPECT_EQ(outcome.bytes, static_cast<int64_t>(file.size()));
    EXPECT_LT(file.find("Subject: s3\n"), file.find("Subject: s1\n"));
    EXPECT_EQ(file.find("Subject: s2\n"), std::string::npos);
    ASSERT_EQ(calls.size(), 3u);  // after the first two, and at the end
    // The missing message counts as done too: two written and one missing make three.
    EXPECT_EQ(calls.back().done, 3);
    EXPECT_EQ(calls.back().bytes, outcome.bytes);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"konf.db", "out.mbox"}));
}

TEST_F(MboxExportFileTest, StopLeavesTheOldFileAndNoPartOfTheNewOne) {
    store::testing::WriteFile(out_, "old contents");
    ExportHooks hooks;
    // With ten messages, reports could come after 4 and 8; stopping at the first leaves a single
    // call with 4 done.
    hooks.every = 4;
    int calls = 0;
    hooks.progress = [&](const ExportProgress& progress) {
        ++calls;
        EXPECT_EQ(progress.done, 4);
        return true;
    };
    const std::vector<int32_t> ids = store_->ListIds(store::SortOrder::ById);
    const ExportOutcome outcome = ExportToMbox(*store_, ids, out_, hooks);
    EXPECT_EQ(outcome.status, ExportStatus::Stopped);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadFile(out_), "old contents");
    // An aborted export must leave neither a changed target nor a temporary file beside it.
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"konf.db", "out.mbox"}));
}

TEST_F(MboxExportFileTest, AFileThatCannotBeMadeIsAUserError) {
    const std::vector<int32_t> ids = {1};
    try {
        // The directory "missing" does not exist, and the export must not create it: the listing
        // below still shows the database alone.
        ExportToMbox(*store_, ids, dir_ / "missing/out.mbox");
        FAIL() << "no error";
    } catch (const UserError& error) {
        EXPECT_EQ(error.Details(),
                  Failure(FailureCode::ExportNotCreated, dir_ / "missing/out.mbox"));
    }
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"konf.db"}));
}

// The same messages exported from a database of each encoding make the same file, whose header
// values carry the stored texts.
TEST(MboxExportEncodingsTest, BothEncodingsWriteTheSameFile) {
    TempDir dir;
    const std::vector<std::array<std::string, 4>> messages = {
        {"Kůň úpěl", "Žofie Nováková <z@x.cz>", "2. února 2006 15:04", "Ďábelské\r\nFrom ódy\r\n"},
        {"Dotaz", "eva@x.cz", "Mon, 2 Jan 2006 15:04:05 +0100", "text\r\n"},
        {"None", "None", "nevím kdy", ""},
    };
    std::vector<std::string> files;
    // The first format stores code page 1250 and the second UTF-8, so files[0] and files[1] follow
    // that order.
    for (const int32_t format :
         {store::kFirstFormatKeepingMailWhole, store::kFirstFormatInUnicode}) {
        const std::string db = dir / (format == store::kFirstFormatInUnicode ? "u.db" : "c.db");
        store::MessageStore::Create(db, format);
        store::MessageStore store = store::MessageStore::Open(db);
        {
            // The writer has its own block so that it is gone before the export reads the store
            // through another path.
            store::MessageWriter writer(store);
            for (const auto& m : messages) {
                const auto stored = [&](const std::string& utf8) {
                    // The text is converted to whatever encoding this store reports, so the same
                    // table fills both databases.
                    return text::FromUtf8(utf8, store.Texts());
                };
                writer.Insert(stored(m[0]), stored(m[1]), stored(m[2]), stored(m[3]));
            }
        }
        const std::string out = db + ".mbox";
        ExportToMbox(store, store.ListIds(store::SortOrder::ById), out);
        files.push_back(ReadFile(out));
    }
    EXPECT_EQ(files[0], files[1]);
    const std::string& file = files[1];
    // Nine is the length of "Subject: ". The first match belongs to the first message, because the
    // export goes by id, and its value is short enough to stay on one line.
    const size_t subject = file.find("Subject: ") + 9;
    EXPECT_EQ(DecodedUtf8(file.substr(subject, file.find('\n', subject) - subject)), "Kůň úpěl");
    EXPECT_NE(file.find(">From ódy\n"), std::string::npos);
}

// The file the import reads back into a database of UTF-8 texts gives every text again, also
// what code page 1250 lacks; into one of code page 1250, the same texts where it has them.
TEST(MboxExportEncodingsTest, TheImportReadsTheTextsBack) {
    TempDir dir;
    using Texts = std::array<std::string, 4>;  // subject, author, date, mail
    const std::vector<Texts> inCodePage = {
        {"Kůň úpěl", "Žofie Nováková <z@x.cz>", "2. února 2006 15:04", "Ďábelské\r\nFrom ódy\r\n"},
        {"Dotaz", "eva@x.cz", "Mon, 2 Jan 2006 15:04:05 +0100", "text\r\n"},
    };
    std::vector<Texts> beyond = inCodePage;
    // Code page 1250 cannot hold these characters, so this message takes part only in the UTF-8
    // round.
    beyond.push_back({"Привет мир 日本語のテスト", "Jørgen Ωmega <j@x.no>",
                      "Пн, 5 Mar 2006 10:00 +0300", "Ωmega\r\nFrom ✓ \U0001F600\r\n"});
    for (const int32_t format :
         {store::kFirstFormatKeepingMailWhole, store::kFirstFormatInUnicode}) {
        const bool unicode = format == store::kFirstFormatInUnicode;
        SCOPED_TRACE(unicode ? "UTF-8" : "code page 1250");
        const std::vector<Texts>& messages = unicode ? beyond : inCodePage;
        const std::string from = dir / (unicode ? "from-u.db" : "from-c.db");
        const std::string again = dir / (unicode ? "again-u.db" : "again-c.db");
        const std::string mbox = dir / (unicode ? "u.mbox" : "c.mbox");
        store::MessageStore::Create(from, format);
        store::MessageStore source = store::MessageStore::Open(from);
        {
            store::MessageWriter writer(source);
            for (const Texts& m : messages) {
                const auto stored = [&](const std::string& utf8) {
                    return text::FromUtf8(utf8, source.Texts());
                };
                writer.Insert(stored(m[0]), stored(m[1]), stored(m[2]), stored(m[3]));
            }
        }
        ExportToMbox(source, source.ListIds(store::SortOrder::ById), mbox);

        store::MessageStore::Create(again, format);
        store::MessageStore store = store::MessageStore::Open(again);
        {
            store::MessageWriter writer(store);
            import::ImportRequest request;
            request.kind = import::InputKind::Mbox;
            request.inputName = mbox;
            const import::ImportResult result =
                import::RunImport(request, settings::ImportRules{}, writer, {});
            // A failed import would make the comparisons below meaningless, so the test ends here.
            ASSERT_EQ(result.exit, import::ImportExit::Regular);
        }
        const std::vector<int32_t> ids = store.ListIds(store::SortOrder::ById);
        // The loop pairs rows and messages by position, so the counts must agree before it indexes
        // either list.
        ASSERT_EQ(ids.size(), messages.size());
        for (size_t i = 0; i < ids.size(); ++i) {
            const store::MessageRecord row = store.Fetch(ids[i]);
            const Texts& m = messages[i];
            EXPECT_EQ(text::ToUtf8(row.subject, store.Texts()), m[0]);
            EXPECT_EQ(text::ToUtf8(row.author, store.Texts()), m[1]);
            // The export wrote ">From ódy" with bare line feeds; the import has to take off the
            // quote and restore the CR LF ends for this to match.
            EXPECT_EQ(text::ToUtf8(row.mail, store.Texts()), m[3]);
            // Dates are compared as parsed times because the export may reword them: a Czech date
            // comes back in the form used by mail headers.
            EXPECT_EQ(conversation::ParseMessageDate(row.date, store.Texts()),
                      conversation::ParseMessageDate(m[2], TextEncoding::Utf8));
        }
    }
}

}  // namespace
}  // namespace tolvaro::exporting
