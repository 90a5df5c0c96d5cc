// Reading one mail message's header fields: encoded words, also those a writer split in the
// middle of a character.
#include "core/import/MailParser.h"

#include <gtest/gtest.h>

#include "core/import/ImportTestSupport.h"

namespace tolvaro::import {
namespace {

using testing::Czech;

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
        const ParsedMail mail = ParseMail(message);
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
        const ParsedMail mail = ParseMail(std::string("Subject: ") + c.subject + "\n\ntext\n");
        EXPECT_EQ(mail.fields.subject, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tolvaro::import
