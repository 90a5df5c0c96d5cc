// Reading one mail message: its header fields (encoded words, also those a writer split in the
// middle of a character), the charsets its text declares and the structures of its parts.
#include "core/mail/MailParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/import/ImportTestSupport.h"

namespace tolvaro::mail {
namespace {

using import::testing::Czech;

struct EncodedWordsCase {
    const char* name;
    const char* subject;   // the raw field value
    std::string expected;  // code page 1250
};

TEST(MailParserTest, AdjacentEncodedWordsOfOneCharsetJoinedBeforeConversion) {
    const EncodedWordsCase cases[] = {
        {"base64 split inside a character",
         "=?UTF-8?B?xb1sdcU=?= =?UTF-8?B?pW91xI1rw70ga8WvxYg=?=", Czech("Žluťoučký kůň")},
        {"base64 split, folded",
         "=?UTF-8?B?xb1sdcU=?=\n =?utf-8?B?pW91xI1rw70=?=", Czech("Žluťoučký")},
        {"base64 whole characters",
         "=?UTF-8?B?xb1sdcWl?= =?UTF-8?B?b3XEjWvDvSBrxa/FiA==?=", Czech("Žluťoučký kůň")},
        {"quoted-printable split inside a character",
         "=?UTF-8?Q?=C5=BDlu=C5?= =?UTF-8?Q?=A5ou=C4=8Dk=C3=BD_k=C5=AF=C5=88?=",
         Czech("Žluťoučký kůň")},
        {"base64 then quoted-printable, one charset",
         "=?UTF-8?B?xb1sdcU=?= =?UTF-8?Q?=A5ou?=", Czech("Žluťou")},
        {"different charsets not joined",
         "=?ISO-8859-2?Q?=AElu=BBou=E8k=FD?= =?UTF-8?Q?_k=C5=AF=C5=88?=", Czech("Žluťoučký kůň")},
        {"text between words kept",
         "=?UTF-8?Q?=C5=BDlu=C5=A5ou=C4=8Dk=C3=BD?= a =?UTF-8?Q?k=C5=AF=C5=88?=",
         Czech("Žluťoučký a kůň")},
        {"one word", "=?UTF-8?Q?P=C5=99=C3=ADli=C5=A1?=", Czech("Příliš")},
        {"no encoded word", "Obycejny predmet", "Obycejny predmet"},
        // As the other kinds convert: a letter the code page lacks as its base letter, a
        // zero-width space (common at the end of subjects pasted from the web) left out.
        {"letters 1250 lacks and a zero-width space",
         "=?UTF-8?Q?J=C3=B8rgen_=C3=B1_framework?= =?UTF-8?B?4oCL?=", "Jorgen n framework"},
        // A blank inside a word: not joined here, GMime's lenient reading as it stands.
        {"a word with a blank inside", "=?UTF-8?B?xb1sdcU= =?UTF-8?B?pW91?=", Czech("Žlu?")},
    };
    for (const EncodedWordsCase& c : cases) {
        const std::string message = std::string(
                                        "From: =?UTF-8?B?xb1sdcU=?= =?UTF-8?B?pW8=?= "
                                        "<zl@example.cz>\nSubject: ") +
                                    c.subject + "\n\ntext\n";
        const ParsedMail mail = ParseMail(message, TextEncoding::Cp1250);
        EXPECT_EQ(mail.fields.subject, c.expected) << c.name;
        EXPECT_EQ(mail.fields.author, Czech("Žluťo <zl@example.cz>")) << c.name;
    }
}

// Undeclared 8-bit header text: each word separated by blanks is UTF-8 when it is valid UTF-8,
// else code page 1250; a byte that code page leaves undefined becomes "?".
TEST(MailParserTest, UndeclaredEightBitWordsReadOneByOne) {
    std::string every;
    for (int byte = 0x80; byte <= 0xff; ++byte) {
        const bool undefined =
            byte == 0x81 || byte == 0x83 || byte == 0x88 || byte == 0x90 || byte == 0x98;
        if (!undefined) every += static_cast<char>(byte);
    }
    const EncodedWordsCase cases[] = {
        {"every defined byte of code page 1250", every.c_str(), every},
        {"UTF-8 word beside a code page 1250 word", "\xc5\x99 \xed\tx", "\xf8 \xed\tx"},
        {"a UTF-8 word and one that is not", "\xc5\x99\xed \xc5\x99", "\xc5\x99\xed \xf8"},
        {"undefined byte", "a\x81\xed  b", "a?\xed  b"},
        {"undefined byte after UTF-8", "\xc5\x99\x81 b", "\xf8? b"},
    };
    for (const EncodedWordsCase& c : cases) {
        const ParsedMail mail =
            ParseMail(std::string("Subject: ") + c.subject + "\n\ntext\n", TextEncoding::Cp1250);
        EXPECT_EQ(mail.fields.subject, c.expected) << c.name;
    }
}

struct CharsetCase {
    const char* name;  // what broke
    const char* charset;
    std::string bytes;
    std::string expected;  // code page 1250
};

// Charsets as list mail declares them, slips included; each row names what was read wrong.
TEST(MailParserTest, DeclaredCharsetsOfListMail) {
    const CharsetCase cases[] = {
        // git send-email asks which 8-bit encoding to declare; "No" became the charset, which
        // iconv knows as ISO 646-NO, the Norwegian 7-bit set with letters in place of brackets.
        {"charset No read as Norwegian ISO 646", "No", "if (a[1]) { x | y } \xc5\xbe",
         Czech("if (a[1]) { x | y } ž")},
        {"charset YES, not UTF-8", "YES", "{[|]} \x9e", "{[|]} \x9e"},
        {"charset y", "y", "{[|]} \xc5\xbe", Czech("{[|]} ž")},
        {"charset n", "n", "{[|]} \xc5\xbe", Czech("{[|]} ž")},
        {"a national ISO 646 variant declared", "DE", "{[|]} \xc5\xbe", Czech("{[|]} ž")},
        {"a national ISO 646 variant by its full name", "ISO646-SE", "{[|]} \x9e", "{[|]} \x9e"},
        {"ISO-8859-2 still converted", "iso-8859-2", "\xae\xe8 {[|]}", Czech("Žč {[|]}")},
        // 7-bit charsets write other characters with ASCII bytes.
        {"UTF-7 never decoded", "UTF-7", "Hi Mom -+Jjo--!", "Hi Mom -?-!"},
        {"UTF-7 Czech never decoded", "utf-7", "P+AVkA7Q-li+AWE +AX4-lu+AWU-ou+AQ0-k+AP0 k+AW8BSA-",
         Czech("Příliš žluťoučký kůň")},
        {"ISO-2022-JP never decoded", "ISO-2022-JP", "Hello [\x1b$BF|K\\\x1b(B] {end}",
         "Hello [??] {end}"},
        {"ISO-2022-JP-2 never decoded", "iso-2022-jp-2",
         "Cena: 5 K\x1b$(D+-\x1b(B [\x1b$BF|K\\8l\x1b(B] {ok}", Czech("Cena: 5 Kč [???] {ok}")},
        {"ISO-2022-KR never decoded", "ISO-2022-KR", "\x1b$)CHello [\x0eGQ19\x0f] {end}",
         "Hello [??] {end}"},
        {"ISO-2022-CN never decoded", "ISO-2022-CN", "Hello [\x1b$)A\x0eVPND\x0f] {end}",
         "Hello [??] {end}"},
    };
    for (const CharsetCase& c : cases)
        EXPECT_EQ(MailTextToCp1250(c.bytes, c.charset), c.expected) << c.name;
}

struct StructureCase {
    const char* name;  // what broke
    std::string message;
    MessageFields fields;
    std::string text;                      // the pieces joined by line breaks
    std::vector<std::string> attachments;  // "name: bytes"
};

// Structures of list mail that were read wrong; each row names what broke.
TEST(MailParserTest, MessageStructuresOfListMail) {
    const std::string png = "\x89PNG\r\n\x1a\n";
    const StructureCase cases[] = {
        {"HTML beside plain text in mixed dropped",
         "Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: text/html; charset=utf-8\n\n<p>Ahoj <b>v\xc5\xa1"
         "em</b></p>\n"
         "--b\nContent-Type: text/plain\n\n-- \npaticka konference\n--b--\n",
         {"", "s", ""},
         Czech("Ahoj všem\n-- \npaticka konference"),
         {}},
        {"unpadded base64 lost its last bytes",
         "Subject: =?utf-8?B?xb1sdQ?=\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: text/plain\nContent-Transfer-Encoding: base64\n\nSGVsbG8\n"
         "--b\nContent-Type: application/octet-stream; name=a.bin\n"
         "Content-Transfer-Encoding: base64\n\nSGVs\nbA\n--b--\n",
         {"", Czech("Žlu"), ""},
         "Hello",
         {"a.bin: Hell"}},
        {"blank line before the header",
         "\nFrom: Jan <jan@example.cz>\nSubject: s\nDate: Mon, 3 Mar 2003 10:00:00 +0100\n\ntext\n",
         {"Jan <jan@example.cz>", "s", "Mon, 3 Mar 2003 10:00:00 +0100"},
         "text",
         {}},
        {"blank lines before a CR LF header",
         "\r\n \r\nFrom: Jan <jan@example.cz>\r\nSubject: s\r\n\r\ntext\r\n",
         {"Jan <jan@example.cz>", "s", ""},
         "text",
         {}},
        {"inline images of an HTML alternative not written",
         "Subject: s\nContent-Type: multipart/alternative; boundary=a\n\n"
         "--a\nContent-Type: text/plain\n\nprosty text\n"
         "--a\nContent-Type: multipart/related; boundary=r\n\n"
         "--r\nContent-Type: text/html\n\n<p>html <img src=\"cid:logo\"></p>\n"
         "--r\nContent-Type: image/png; name=logo.png\nContent-ID: <logo>\n"
         "Content-Transfer-Encoding: base64\n\niVBORw0KGgo=\n"
         "--r\nContent-Type: image/png\nContent-ID: <foto>\n\nPNG\n--r--\n--a--\n",
         {"", "s", ""},
         "prosty text",
         {"logo.png: " + png, ": PNG"}},
        {"text without subtype written as a file",
         "Subject: s\nContent-Type: text; charset=utf-8\n\n\xc5\xbelu\n",
         {"", "s", ""},
         Czech("žlu"),
         {}},
        {"text without subtype or charset written as a file",
         "Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: TEXT\n\nprvni\n--b\nContent-Type: text/plain\n\ndruhy\n--b--\n",
         {"", "s", ""},
         "prvni\ndruhy",
         {}},
        {"an unknown type without subtype stays a file",
         "Subject: s\nContent-Type: image\n\nbytes\n",
         {"", "s", ""},
         "",
         {": bytes\n"}},
        {"part without header lines",
         "Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\nprvni\n--b\n \t\ndruhy\n"
         "--b--\n",
         {"", "s", ""},
         "prvni\ndruhy",
         {}},
        {"embedded message without header",
         "Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\nvenku\n"
         "--b\nContent-Type: message/rfc822\n\nuvnitr\ndalsi radek\n--b--\n",
         {"", "s", ""},
         "venku\n\nuvnitr\ndalsi radek",
         {}},
        {"embedded message without header right under the part header",
         "Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n"
         "--b\nContent-Type: message/rfc822\nuvnitr\n--b--\n",
         {"", "s", ""},
         "uvnitr",
         {}},
        {"digest entry without header",
         "Subject: s\nContent-Type: multipart/digest; boundary=d\n\n"
         "--d\n\nFrom: Eva\nSubject: prvni\n\nuvnitr\n--d\n\njen text\n--d--\n",
         {"", "s", ""},
         "From: Eva\nSubject: prvni\n\nuvnitr\n\njen text",
         {}},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedMail mail = ParseMail(c.message, TextEncoding::Cp1250);
        EXPECT_EQ(mail.fields.author, c.fields.author);
        EXPECT_EQ(mail.fields.subject, c.fields.subject);
        EXPECT_EQ(mail.fields.date, c.fields.date);
        std::string text;
        for (size_t i = 0; i < mail.text.size(); ++i) text += (i > 0 ? "\n" : "") + mail.text[i];
        EXPECT_EQ(text, c.text);
        std::vector<std::string> attachments;
        for (const MailAttachment& attachment : mail.attachments)
            attachments.push_back(attachment.name + ": " + attachment.bytes);
        EXPECT_EQ(attachments, c.attachments);
    }
}

// Text that quotes MIME source, as a bounce, a patch to mail software or a log does: thousands
// of boundaries declared in it, each with its lines.
std::string QuotedMimeSource(int boundaries) {
    std::string text;
    for (int i = 0; i < boundaries; ++i) {
        const std::string boundary = "=_" + std::to_string(i);
        text += " boundary=\"" + boundary + "\"\n--" + boundary + "\ntext casti\n--" + boundary +
                "--\n";
    }
    return text;
}

struct HostileCase {
    const char* name;
    std::string message;
    std::string text;                      // the pieces joined by line breaks
    std::vector<std::string> attachments;  // "name: bytes"
};

void ExpectRead(const HostileCase& c) {
    SCOPED_TRACE(c.name);
    const ParsedMail mail = ParseMail(c.message, TextEncoding::Cp1250);
    std::string text;
    for (size_t i = 0; i < mail.text.size(); ++i) text += (i > 0 ? "\n" : "") + mail.text[i];
    EXPECT_EQ(text, c.text);
    std::vector<std::string> attachments;
    for (const MailAttachment& attachment : mail.attachments)
        attachments.push_back(attachment.name + ": " + attachment.bytes);
    EXPECT_EQ(attachments, c.attachments);
}

// The boundaries a text quotes separate nothing, however many there are; the message's own
// still separate its parts, declared among them.
TEST(MailParserTest, TextQuotingMimeSourceIsKeptWhole) {
    const std::string quoted = QuotedMimeSource(5000);
    const std::string text = quoted.substr(0, quoted.size() - 1);
    const HostileCase cases[] = {
        {"a plain-text message", "Subject: s\n\n" + quoted, text, {}},
        {"a text part beside an attachment",
         "Subject: s\nContent-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: "
         "text/plain\n\n" +
             quoted + "--b\nContent-Type: application/octet-stream; name=a.bin\n\nbajty\n--b--\n",
         text,
         {"a.bin: bajty"}},
    };
    for (const HostileCase& c : cases) ExpectRead(c);
}

// The depth from which the parts of nested MIME are read as text, the MIME source they hold.
constexpr int kReadDepth = 64;

// Multiparts nested `depth` deep: each one's first part a line of text, its second the next.
std::string NestedMultiparts(int depth) {
    std::string message = "Subject: s\n";
    for (int level = 0; level < depth; ++level) {
        const std::string boundary = std::string("n").append(std::to_string(level));
        message.append("Content-Type: multipart/mixed; boundary=\"").append(boundary);
        message.append("\"\n\n--").append(boundary).append("\nContent-Type: text/plain\n\n");
        message.append("uroven ").append(std::to_string(level)).append("\n--").append(boundary);
        message.append("\n");
    }
    message += "Content-Type: text/plain\n\nnejhlubsi text\n";
    for (int level = depth - 1; level >= 0; --level)
        message.append("--n").append(std::to_string(level)).append("--\n");
    return message;
}

// Every level's text; from kReadDepth down, what that multipart holds, up to the boundary line
// that ends it.
std::string NestedMultipartsText(const std::string& message, int depth) {
    std::string text;
    for (int level = 0; level < std::min(depth, kReadDepth); ++level)
        text.append("uroven ").append(std::to_string(level)).append("\n");
    if (depth <= kReadDepth) return text + "nejhlubsi text";
    const std::string held = "boundary=\"n" + std::to_string(kReadDepth) + "\"\n\n";
    const std::string end = "\n--n" + std::to_string(kReadDepth - 1) + "--";
    const size_t start = message.find(held) + held.size();
    return text + message.substr(start, message.find(end) - start);
}

// Messages forwarded inside one another `depth` deep, the deepest with a line of text.
std::string NestedMessages(int depth) {
    std::string message;
    for (int level = 0; level < depth; ++level)
        message.append("Subject: s")
            .append(std::to_string(level))
            .append("\nContent-Type: message/rfc822\n\n");
    return message.append("Subject: s")
        .append(std::to_string(depth))
        .append("\n\nnejhlubsi text\n");
}

// Each forwarded message's subject in place; from kReadDepth down, the source it holds.
std::string NestedMessagesText(const std::string& message, int depth) {
    std::string text;
    for (int level = 1; level <= std::min(depth, kReadDepth); ++level)
        text.append(level > 1 ? "\n\n\n" : "").append("Subject: s").append(std::to_string(level));
    if (depth <= kReadDepth) return text + "\n\nnejhlubsi text";
    const std::string held = std::string("s")
                                 .append(std::to_string(kReadDepth))
                                 .append("\nContent-Type: message/rfc822\n\n");
    const size_t start = message.find(held) + held.size();
    return text + "\n\n" + message.substr(start, message.size() - 1 - start);
}

// A forwarded message that holds digests nested `depth` deep, each one's entry the next digest.
std::string NestedDigests(int depth) {
    std::string message = "Subject: s\nContent-Type: message/rfc822\n\nSubject: uvnitr\n";
    for (int level = 0; level < depth; ++level) {
        const std::string boundary = std::string("d").append(std::to_string(level));
        message.append("Content-Type: multipart/digest; boundary=").append(boundary);
        message.append("\n\n--").append(boundary).append("\n\nSubject: s");
        message.append(std::to_string(level)).append("\n");
    }
    message += "\nnejhlubsi text\n";
    for (int level = depth - 1; level >= 0; --level)
        message.append("--d").append(std::to_string(level)).append("--\n");
    return message;
}

// Each entry's subject in place, up to the digest whose entries stand kReadDepth deep (a digest
// and its entry are two levels); from there the source the entry holds. For depth > 31.
std::string NestedDigestsText(const std::string& message) {
    const int deepest = kReadDepth / 2 - 1;
    std::string text = "Subject: uvnitr";
    for (int level = 0; level < deepest; ++level)
        text.append("\n\n\nSubject: s").append(std::to_string(level));
    const std::string boundary = std::string("d").append(std::to_string(deepest));
    const std::string held = "--" + boundary + "\n\n";
    const size_t start = message.find(held) + held.size();
    return text + "\n\n" + message.substr(start, message.find("\n--" + boundary + "--") - start);
}

// However deep MIME nests, its text is kept: the parts above the limit as parts, what the
// deepest of them hold as text.
TEST(MailParserTest, DeeplyNestedMimeKeepsItsText) {
    for (int depth : {kReadDepth, kReadDepth + 1, 5000}) {
        SCOPED_TRACE(depth);
        const std::string multiparts = NestedMultiparts(depth);
        const std::string messages = NestedMessages(depth);
        const std::string digests = NestedDigests(depth);
        const HostileCase cases[] = {
            {"multiparts", multiparts, NestedMultipartsText(multiparts, depth), {}},
            {"forwarded messages", messages, NestedMessagesText(messages, depth), {}},
            {"digests", digests, NestedDigestsText(digests), {}},
        };
        for (const HostileCase& c : cases) ExpectRead(c);
    }
}

}  // namespace
}  // namespace tolvaro::mail
