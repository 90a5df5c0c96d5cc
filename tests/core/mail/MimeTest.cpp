/*
 * Exercises the reading of MIME bodies held as lines: which lines separate parts, how part text is
 * decoded, and how attachments become files and placeholder lines. Most tests build a body, pass
 * it through Processed and compare the lines left over; those using the AttachmentTest fixture
 * also look at the files written to a temporary directory. Message text and placeholders are in
 * code page 1250 while file names on disk are UTF-8, so expected values go through Czech on the
 * message side only. Placeholders stand above the text with the last attachment first, which the
 * expected lists and indexes rely on.
 */
#include "core/mail/Mime.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/import/ImportTestSupport.h"
#include "core/mail/Attachments.h"

namespace tolvaro::mail {
namespace {

namespace fs = std::filesystem;
using import::testing::Czech;
using import::testing::ReadFile;
using import::testing::TempDir;
using import::testing::WriteFile;
using Lines = std::vector<std::string>;

// ProcessMimeBody edits the lines in place, so the body is taken by value and the edited copy
// returned; a caller's own lines stay as they were. With the default empty attachmentDir the tests
// expect placeholders but no files.
Lines Processed(Lines body, const std::string& boundary, const std::string& attachmentDir = {},
                std::vector<Failure>* warnings = nullptr) {
    // Failures reach the caller only when it passed a vector; otherwise they are dropped, so a
    // test that cares about warnings has to hand one in.
    ProcessMimeBody(body, attachmentDir, boundary, [&](const Failure& failure) {
        if (warnings) warnings->push_back(failure);
    });
    return body;
}

// Only the fixed wording is converted here. The name is appended as it is, so a name with Czech
// letters must already be in code page 1250.
std::string Placeholder(const std::string& name) {
    return Czech("[Příloha v souboru: ") + name + "]";
}

// The encoding name is matched without regard to case and up to a semicolon, so "Base64; x"
// counts. A leading blank is not skipped: " base64" gives None, the same as an encoding with
// nothing to decode, such as "8bit".
TEST(MimeTest, TransferEncodingAndBoundaryLines) {
    EXPECT_EQ(TransferEncodingOf("quoted-printable"), TransferEncoding::QuotedPrintable);
    EXPECT_EQ(TransferEncodingOf("Base64; x"), TransferEncoding::Base64);
    EXPECT_EQ(TransferEncodingOf(" base64"), TransferEncoding::None);
    EXPECT_EQ(TransferEncodingOf("8bit"), TransferEncoding::None);

    // The boundary is given in upper case and the line is folded to meet it, as "--aBc--" against
    // "ABC" shows. An empty boundary means none was declared: then only the fixed "_NextPart"
    // beginnings count, and a bare "--" must not match.
    struct Case {
        const char* line;
        const char* upperBoundary;
        bool isBoundary;
    } const cases[] = {
        {"--abc", "ABC", true},
        {"--aBc--", "ABC", true},
        {"--abc \t", "ABC", true},
        {"--abc-- ", "ABC", true},
        {"--abd", "ABC", false},
        {"x abc--", "ABC", false},
        {"abc", "ABC", false},
        {"abcAA", "ABC", false},
        {" --abc", "ABC", false},
        {"--abcd", "ABC", false},
        {"--abc --", "ABC", false},
        {"--abc---", "ABC", false},
        {"--", "", false},
        {"anything", "", false},
        {"------=_NextPart_1", "", true},
        {"------ =_nextpart", "", true},
        {"------_=_NextPart", "", true},
        {" ------=_NextPart", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPartBoundary(c.line, c.upperBoundary), c.isBoundary) << c.line;
}

// No attachment directory is given and no row expects a placeholder. What is checked is which
// lines survive: preambles, part headers, HTML alternatives and epilogues go, decoded text stays.
TEST(MimeTest, BodiesWithoutAttachments) {
    // In the base64 row the first line has 13 characters, not a multiple of four, and the second
    // 19. Only the joined 32 decode to the 24 bytes of both text lines with their CR LF, so
    // decoding line by line would fail here.
    struct Case {
        const char* name;
        Lines body;
        std::string boundary;
        Lines result;
    } const cases[] = {
        {"no structure", {"a", "", "b=3D_x"}, "", {"a", "", "b=3D_x"}},
        {"preamble and one empty line dropped",
         {"This is a multi-part message in MIME format.", "", "", "a"},
         "",
         {"", "a"}},
        {"Czech preamble", {Czech("Toto je VÍCEDÍLNÁ ZPRÁVA FORMÁTU mime."), "a"}, "", {"a"}},
        {"accented letters are not folded",
         {Czech("Toto je vícedílná zpráva formátu MIME."), "a"},
         "",
         {Czech("Toto je vícedílná zpráva formátu MIME."), "a"}},
        {"preamble only on the first line",
         {"a", "This is a multi-part message in MIME format."},
         "",
         {"a", "This is a multi-part message in MIME format."}},
        {"quoted-printable text, HTML alternative dropped",
         {"--XyZ", "Content-Type: text/plain; charset=iso-8859-2",
          "Content-Transfer-Encoding: quoted-printable", "", "ab=3Dcd=", "ef", "snake_case ?= x",
          "--xyz", "Content-Type: text/html", "", "<p>x</p>", "--xyz--"},
         "xyz",
         {"ab=cdef", "snake_case ?= x"}},
        {"fixed boundary start without a declared boundary",
         {"pre", "------=_NextPart_000", "Content-Type: text/plain", "", "t",
          "------=_NextPart_000", "Content-Type: application/pdf", "", "dropped: no name"},
         "",
         {"pre", "t"}},
        {"base64 text is one stream split at its own line breaks",
         {"--SEP_1", "Content-Type: text/plain", "Content-Transfer-Encoding: base64", "",
          "2OFkZWsgamVkb", "mENCtjhZGVrIGR2YQ0K", "", "--SEP_1--", "epilogue"},
         "SEP_1",
         {Czech("Řádek jedna"), Czech("Řádek dva")}},
        {"type with a blank before the semicolon is neither text nor HTML",
         {"--SEP_1", "Content-Type: text/plain ; charset=x", "", "dropped", "--SEP_1", "", "kept"},
         "SEP_1",
         {"kept"}},
        {"a text part with a file name is shown inline",
         {"--SEP_1", "Content-Type: text/plain", "Content-Disposition: attachment; filename=a.txt",
          "", "inline"},
         "SEP_1",
         {"inline"}},
        {"a file name on the Content-Type line leaves the type alone",
         {"--SEP_1", "Content-Type: application/pdf; filename=a.pdf", "", "inline"},
         "SEP_1",
         {"inline"}},
        {"blanks after a declared boundary are not part of it",
         {"--SEP_1", "", "text", "--SEP_1--"},
         "SEP_1 \t",
         {"text"}},
        {"a soft break at the end of a part joins nothing across parts",
         {"--SEP_1", "Content-Transfer-Encoding: quoted-printable", "", "a=", "--SEP_1", "", "b"},
         "SEP_1",
         {"a", "b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Processed(c.body, c.boundary), c.result) << c.name;
}

// The first name is an encoded word on a folded header line and must come out decoded. The second
// has a path that must be cut to "x.png", and its inline disposition still makes it an attachment.
TEST(MimeTest, AttachmentsNotWrittenStillLeaveTheirPlaceholders) {
    const Lines body = {"--SEP_1",
                        "Content-Type: application/pdf",
                        "Content-Disposition: attachment;",
                        "\tfilename=\"=?ISO-8859-2?Q?p=F8=EDloha.pdf?=\"",
                        "Content-Transfer-Encoding: base64",
                        "",
                        "JVBERi0xLjQKAP8gYmluYXJ5",
                        "--SEP_1",
                        "Content-Type: image/png; name=x.png",
                        "Content-Disposition: inline; filename=\"..\\obr\\x.png\"",
                        "",
                        "data",
                        "--SEP_1",
                        "",
                        "text"};
    // The PNG is the later part yet its placeholder comes first, because each new placeholder goes
    // above the earlier ones; the text part follows them all.
    EXPECT_EQ(Processed(body, "SEP_1"), (Lines{Placeholder("x.png"),
                                               Czech("[Příloha v souboru: "
                                                     "příloha.pdf]"),
                                               "text"}));
}

// Names are code page 1250 here: its letters in 0x80 to 0x9F ("š", "…") stay, the five bytes it
// leaves undefined stand for C1 controls and go with the other controls.
TEST(MimeTest, AttachmentFileNames) {
    // The directory part is cut at the last slash or backslash and each control character becomes
    // one "_", so "dir\n/x\x1By" gives "x_y" and "\r\n" gives two underscores. When nothing
    // remains, or only "." or "..", the name is "attachment".
    struct Case {
        std::string name;
        std::string file;
    } const cases[] = {
        {"a.pdf", "a.pdf"},
        {"..\\x.exe", "x.exe"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Temp\\", "attachment"},
        {"..", "attachment"},
        {".", "attachment"},
        {"", "attachment"},
        {"dir/..", "attachment"},
        {std::string("a\0b", 3), "a_b"},
        {"two\nlines.txt", "two_lines.txt"},
        {"cr\r\nlf\ttab", "cr__lf_tab"},
        {"\x1B[31mred\x1B[0m.txt", "_[31mred_[0m.txt"},
        {"\x1B]0;title\x07", "_]0;title_"},
        {"del\x7F\x01\x1F", "del___"},
        {"\n", "_"},
        {"dir\n/x\x1By", "x_y"},
        {"c1\x81\x83\x88\x90\x98", "c1_____"},
        {Czech("š…€ ž.txt"), Czech("š…€ ž.txt")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AttachmentFileName(c.name, TextEncoding::Cp1250), c.file) << c.name;
}

// Attachments go to "att" inside the temporary directory rather than to its top, so that a test
// can look beside "att" for files that landed outside it.
class AttachmentTest : public ::testing::Test {
  protected:
    // The trailing slash matters: file names are appended to this string directly, both here and
    // in the expected warnings' paths.
    std::string AttachDir() const { return dir_ / "att/"; }
    // The limit is asked of the file system that holds the directory instead of being assumed, in
    // bytes. The directory must exist by then, as pathconf returns -1 on failure and the cast
    // would turn that into a huge number.
    size_t NameLimit() const {
        return static_cast<size_t>(::pathconf(AttachDir().c_str(), _PC_NAME_MAX));
    }
    void SetUp() override { fs::create_directory(dir_ / "att"); }
    TempDir dir_;
};

// The first part's base64 spans two lines and ends at the empty line, so the line after it must
// not reach the file. The second part has both name=n and a filename, of which the filename wins,
// and a soft line break that joins "a_b=" and "c".
Lines TwoAttachments() {
    return {"--SEP_1",
            "Content-Type: application/octet-stream",
            "Content-Transfer-Encoding: base64",
            "Content-Disposition: attachment; filename=\"data.bin\"",
            "",
            "JVBERi0xLjQKAP8g",
            "YmluYXJ5",
            "",
            "ignored after the empty line",
            "--SEP_1",
            "Content-Type: text/x-note; name=n",
            "Content-Transfer-Encoding: quoted-printable",
            "Content-Disposition: attachment; filename=..\\note.txt",
            "",
            "a_b=3D=",
            "c",
            "--SEP_1--"};
}

TEST_F(AttachmentTest, WritesEachAttachmentAndPutsThePlaceholdersOnTop) {
    std::vector<Failure> warnings;
    EXPECT_EQ(Processed(TwoAttachments(), "SEP_1", AttachDir(), &warnings),
              (Lines{Placeholder("note.txt"), Placeholder("data.bin")}));
    EXPECT_TRUE(warnings.empty());
    // The length is given because the data holds a zero byte, at which a plain literal would end:
    // 16 and 8 base64 characters make 12 + 6 = 18 bytes.
    EXPECT_EQ(ReadFile(AttachDir() + "data.bin"), std::string("%PDF-1.4\n\0\xFF binary", 18));
    // Text lines are written with CR LF. The "_" stays an underscore, since it stands for a blank
    // only in encoded words of headers, not in a quoted-printable body.
    EXPECT_EQ(ReadFile(AttachDir() + "note.txt"), "a_b=c\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "att"), fs::directory_iterator()), 2);
}

// A short boundary turns up inside base64 and text lines; the parts end only at its own lines,
// whose letters may be of either case and which may carry blanks after them.
TEST_F(AttachmentTest, AnAttachmentEndsOnlyAtABoundaryLine) {
    // The base64 line "abAA" begins with the boundary's own letters but lacks the dashes, so it is
    // data. In the note, "--abc", "--ab x" and "x --ab" come close to a boundary line and are
    // kept, while "--AB \t" and "--ab--" do end their parts.
    const Lines body = {"--ab",
                        "Content-Type: application/octet-stream",
                        "Content-Transfer-Encoding: base64",
                        "Content-Disposition: attachment; filename=data.bin",
                        "",
                        "SGVs",
                        "abAA",
                        "bG8h",
                        "--AB \t",
                        "Content-Type: text/x-note",
                        "Content-Disposition: attachment; filename=note.txt",
                        "",
                        "about ab",
                        "--abc",
                        "--ab x",
                        "x --ab",
                        "--ab--",
                        "epilogue"};
    std::vector<Failure> warnings;
    EXPECT_EQ(Processed(body, "ab", AttachDir(), &warnings),
              (Lines{Placeholder("note.txt"), Placeholder("data.bin")}));
    EXPECT_TRUE(warnings.empty());
    // "SGVs" gives "Hel", "abAA" gives "i", 0xB0 and a zero byte, and "bG8h" gives "lo!", nine
    // bytes in all. Losing the middle line would leave "Hello!".
    EXPECT_EQ(ReadFile(AttachDir() + "data.bin"), std::string("Heli\xB0\0lo!", 9));
    EXPECT_EQ(ReadFile(AttachDir() + "note.txt"), "about ab\r\n--abc\r\n--ab x\r\nx --ab\r\n");
}

TEST_F(AttachmentTest, ExistingNamesGainUnderscoresAndNothingIsWrittenThroughThem) {
    WriteFile(AttachDir() + "data.bin", "old");
    // The link points at a file that does not exist, so a check that follows links would take the
    // name as free and create outside.txt through it. The link itself has to count as taken, which
    // is why data.bin ends up with two underscores.
    fs::create_symlink(dir_ / "outside.txt", AttachDir() + "_data.bin");
    fs::create_directory(AttachDir() + "note.txt");

    const Lines result = Processed(TwoAttachments(), "SEP_1", AttachDir());
    EXPECT_EQ(result, (Lines{Placeholder("_note.txt"), Placeholder("__data.bin")}));
    EXPECT_EQ(ReadFile(AttachDir() + "data.bin"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "outside.txt"));
    EXPECT_EQ(ReadFile(AttachDir() + "__data.bin").size(), 18u);
    EXPECT_EQ(ReadFile(AttachDir() + "_note.txt"), "a_b=c\r\n");
}

TEST_F(AttachmentTest, AFileThatCannotBeCreatedIsReportedAndItsLinesConsumed) {
    // A regular file stands where the directory should be, so no file can be created below it
    // whatever its name.
    const std::string notADirectory = dir_ / "soubor/";
    WriteFile(dir_ / "soubor", "x");
    std::vector<Failure> warnings;
    const Lines result = Processed(TwoAttachments(), "SEP_1", notADirectory, &warnings);
    // The names carry no underscores: this kind of failure is not treated as a name already taken.
    // The warnings come in the order of the parts, the placeholders in reverse.
    EXPECT_EQ(result, (Lines{Placeholder("note.txt"), Placeholder("data.bin")}));
    EXPECT_EQ(warnings, (std::vector<Failure>{
                            {FailureCode::AttachmentNotSaved, notADirectory + "data.bin"},
                            {FailureCode::AttachmentNotSaved, notADirectory + "note.txt"}}));
}

// The header holds the name as raw code page 1250 bytes. The placeholder repeats it in that code
// page, while the file is looked up under the UTF-8 literal.
TEST_F(AttachmentTest, CzechNamesBecomeUtf8FileNames) {
    const Lines body = {"--SEP_1",
                        "Content-Type: application/pdf",
                        "Content-Disposition: attachment; filename=" + Czech("příloha.txt"),
                        "",
                        "x",
                        "--SEP_1--"};
    EXPECT_EQ(Processed(body, "SEP_1", AttachDir()),
              Lines{Czech("[Příloha v souboru: příloha.txt]")});
    EXPECT_EQ(ReadFile(AttachDir() + "příloha.txt"), "x\r\n");
}

// Whatever name a part gives, the file lands right inside the attachment directory; a name
// that no file can have is reported.
TEST_F(AttachmentTest, HostileNamesStayInsideTheDirectory) {
    const std::string longName(10000, 'x');
    // Several names reduce to the same one on purpose. Three become "escaped" and take zero, one
    // and two underscores; "..", plain and as an encoded word, twice becomes "attachment". Twelve
    // parts thus need twelve different files.
    const Lines names = {
        "../../escaped",           "/tmp/escaped", "..",      "C:\\escaped", "a\\..\\..\\b",
        std::string("n\0ul", 4),   "CON",          "nul.txt", " ",           longName,
        "=?ISO-8859-2?Q?=2E=2E?=", "\x1B[2J\a\x7F"};
    Lines body;
    for (const std::string& name : names)
        body.insert(body.end(),
                    {"--SEP_1", "Content-Type: application/octet-stream",
                     "Content-Disposition: attachment; filename=\"" + name + "\"", "", "x"});
    body.push_back("--SEP_1--");
    std::vector<Failure> warnings;
    const Lines result = Processed(body, "SEP_1", AttachDir(), &warnings);
    EXPECT_EQ(result.size(), names.size());
    // The streamed front() is evaluated only when the expectation fails, and then the vector is
    // not empty.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(dir_ / "att")) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        written.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order, so both lists are sorted before they are compared.
    std::sort(written.begin(), written.end());
    // A name beyond the file system's limit is shortened to it.
    Lines expected = {" ",         "_attachment", "CON",    "_escaped",
                      "__escaped", "attachment",  "b",      "escaped",
                      "n_ul",      "nul.txt",     "_[2J__", longName.substr(0, NameLimit())};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(written, expected);
    // The top of the temporary directory must still hold "att" alone; a name that climbed one
    // level would add a second entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.operator/("")), fs::directory_iterator()),
              1);
}

// Each attachment of a name used before walks the names taken before it: a message of a
// hundred thousand parts must not take minutes nor move its text for every placeholder. Every
// one is written: "_" go before the name while it fits the file system's limit, then numbers.
TEST_F(AttachmentTest, AHundredThousandPartsOfOneName) {
    constexpr size_t kParts = 100000;
    Lines body;
    for (size_t i = 0; i < kParts; ++i)
        body.insert(body.end(), {"--SEP_1", "Content-Type: application/octet-stream",
                                 "Content-Disposition: attachment; filename=a.bin", "", "x"});
    body.insert(body.end(), {"--SEP_1", "", "text", "--SEP_1--"});
    std::vector<Failure> warnings;
    const Lines result = Processed(body, "SEP_1", AttachDir(), &warnings);
    // An ASSERT, since the indexes below would run past the end of a shorter result.
    ASSERT_EQ(result.size(), kParts + 1);
    EXPECT_TRUE(warnings.empty());
    // With a limit of 255 this is 251 names, from "a.bin" alone to 250 underscores before it. The
    // first part's placeholder is at kParts - 1, so the last prefixed name is at kParts - prefixed
    // and the numbers start one index lower.
    const size_t prefixed = NameLimit() - 5 + 1;  // "a.bin" with 0 to NameLimit() - 5 "_"
    EXPECT_EQ(result[kParts - 1], Placeholder("a.bin"));
    EXPECT_EQ(result[kParts - 2], Placeholder("_a.bin"));
    EXPECT_EQ(result[kParts - prefixed], Placeholder(std::string(NameLimit() - 5, '_') + "a.bin"));
    EXPECT_EQ(result[kParts - prefixed - 1], Placeholder("a (2).bin"));
    // Numbers begin at 2, so kParts - prefixed numbered files end at one more than their count:
    // with a limit of 255, 100000 - 251 + 1 = 99750.
    EXPECT_EQ(result[0], Placeholder("a (" + std::to_string(kParts - prefixed + 1) + ").bin"));
    EXPECT_EQ(result[kParts], "text");
    EXPECT_EQ(size_t(std::distance(fs::directory_iterator(dir_ / "att"), fs::directory_iterator())),
              kParts);
    EXPECT_EQ(ReadFile(AttachDir() + "a (2).bin"), "x\r\n");
}

// Numbers go before the extension; a name too long for a number is shortened, by whole
// characters, so that the number fits.
TEST_F(AttachmentTest, NumberedNamesKeepTheExtensionAndTheLimit) {
    const size_t limit = NameLimit();
    // "ž" is one byte in code page 1250 but two in UTF-8, and the limit counts the UTF-8 bytes.
    // The stem is far too long, so even the first file's name has to be shortened.
    const std::string longStem = Czech(std::string(limit / 2, 'x') + "ž") + std::string(limit, 'y');
    // The names fill the limit or exceed it, leaving no room for a "_", so the second file goes
    // straight to " (2)". With a limit of 255, 251 "n" and ".pdf" become 247 "n" and " (2).pdf",
    // again 255 bytes. The dot that starts ".profile" begins no extension, so there the number
    // goes last.
    struct Case {
        std::string name;      // code page 1250, as the message gives it
        std::string numbered;  // UTF-8, the name of the file after the "_" ran out
    } const cases[] = {
        {std::string(limit - 4, 'n') + ".pdf", std::string(limit - 8, 'n') + " (2).pdf"},
        {".profile" + std::string(limit - 8, 'p'),
         ".profile" + std::string(limit - 12, 'p') + " (2)"},
        {longStem + ".txt",
         std::string(limit / 2, 'x') + "ž" + std::string(limit - limit / 2 - 10, 'y') + " (2).txt"},
        // The number's room would cut "ž" in two.
        {Czech(std::string(limit - 5, 'x') + "žžy"), std::string(limit - 5, 'x') + " (2)"},
    };
    for (const Case& c : cases) {
        // Each row starts with an empty directory, so its numbering depends only on its own two
        // parts.
        fs::remove_all(dir_ / "att");
        fs::create_directories(dir_ / "att");
        Lines body;
        for (int i = 0; i < 2; ++i)
            body.insert(body.end(),
                        {"--SEP_1", "Content-Type: application/octet-stream",
                         "Content-Disposition: attachment; filename=\"" + c.name + "\"", "", "x"});
        body.push_back("--SEP_1--");
        const Lines result = Processed(body, "SEP_1", AttachDir());
        ASSERT_EQ(result.size(), 2u);
        // Index 0 is the second part, the one that found its name taken. The expected name is
        // UTF-8: it is converted for the placeholder and used unchanged as the path in the next
        // check.
        EXPECT_EQ(result[0], Placeholder(Czech(c.numbered.c_str()))) << c.numbered;
        EXPECT_EQ(ReadFile(AttachDir() + c.numbered), "x\r\n") << c.numbered;
    }
}

// A part header that declares a boundary makes it one more part boundary for the rest of the
// body, so that the parts of a multipart inside a multipart are read as parts.
TEST(MimeTest, NestedMultipartBoundaries) {
    // The first inner boundary is declared on a folded header line, the second with its parameter
    // name in capitals; both have to be recognised. Of the alternative only the plain text stays,
    // and the line after "--inner-3--" belongs to no part and is dropped.
    const Lines body = {"--outer-1",
                        "Content-Type: multipart/alternative;",
                        "\tboundary=\"inner-2\"",
                        "",
                        "--inner-2",
                        "Content-Type: text/plain",
                        "",
                        "text",
                        "--inner-2",
                        "Content-Type: text/html",
                        "",
                        "<p>html</p>",
                        "--inner-2--",
                        "--outer-1",
                        "Content-Type: multipart/mixed; BOUNDARY=inner-3",
                        "",
                        "--inner-3",
                        "Content-Type: application/octet-stream",
                        "Content-Disposition: attachment; filename=\"a.bin\"",
                        "",
                        "binary",
                        "--inner-3--",
                        "after the inner parts",
                        "--outer-1--"};
    Lines result = body;
    // Called directly with an empty directory and an empty callback: the nested attachment is not
    // saved, yet its placeholder is still expected above the text.
    ProcessMimeBody(result, {}, "outer-1", {});
    EXPECT_EQ(result, (Lines{Czech("[Příloha v souboru: a.bin]"), "text"}));
}

}  // namespace
}  // namespace tolvaro::mail
