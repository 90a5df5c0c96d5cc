// The thread fields of a mail message as the import stores them: Message-ID, In-Reply-To and
// References, read raw from the header whatever their case, folds and comments.
#include <gtest/gtest.h>

#include <string>

#include "core/mail/MailParser.h"

namespace tolvaro::import {
namespace {

struct LinksCase {
    const char* name;
    const char* header;
    store::MessageLinks expected;
};

TEST(MailLinksTest, ThreadFieldsOfTheHeader) {
    const LinksCase cases[] = {
        {"all three",
         "Message-ID: <c@x.cz>\nIn-Reply-To: <b@x.cz>\nReferences: <a@x.cz> <b@x.cz>\n",
         {"c@x.cz", "b@x.cz", "a@x.cz b@x.cz"}},
        {"folded references, any case, comments",
         "message-id: <c@x.cz> (Jan)\nREFERENCES: <a@x.cz>\n\t<b@x.cz>\n (odpověď)\n",
         {"c@x.cz", "", "a@x.cz b@x.cz"}},
        {"In-Reply-To with the author's address first",
         "In-Reply-To: Jan's message of <jan@x.cz> \"2 Jan\" <p@x.cz>\n",
         {"", "p@x.cz", ""}},
        {"the last field of a name counts",
         "Message-ID: <old@x>\nMessage-ID: <new@x>\n",
         {"new@x", "", ""}},
        {"none", "X-Note: <a@x.cz>\n", {}},
        {"empty brackets", "Message-ID: <>\nReferences: < >\n", {}},
    };
    for (const LinksCase& c : cases) {
        const std::string message =
            std::string("From: Jan <jan@x.cz>\nSubject: Test\n") + c.header + "\nText\n";
        EXPECT_EQ(mail::ParseMail(message, TextEncoding::Cp1250).links, c.expected) << c.name;
    }
}

}  // namespace
}  // namespace tolvaro::import
