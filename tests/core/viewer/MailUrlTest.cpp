#include "core/viewer/MailUrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/util/Cp1250.h"

namespace tolvaro::viewer {
namespace {

std::string C(const char* utf8) {
    return cp1250::FromUtf8(utf8);
}

TEST(MailUrlTest, ReplyUrlTakesTheAuthorsAddressAndReSubject) {
    struct Case {
        const char* author;
        const char* subject;
        const char* url;
    };
    const std::vector<Case> cases = {
        {"Jan Novák <Jan.Novak@Example.CZ>", "Dotaz",
         "mailto:jan.novak@example.cz?Subject=Re:%20Dotaz"},
        {"Jan.Novak@Example.CZ", "Dotaz", "mailto:jan.novak@example.cz?Subject=Re:%20Dotaz"},
        {"ČERNÝ Petr", "x", "mailto:černý petr?Subject=Re:%20x"},
        {"Jan <jan@example.cz", "x", "mailto:?Subject=Re:%20x"},
        {"a <b@c> <d@e>", "x", "mailto:b@c?Subject=Re:%20x"},
        {"<>", "x", "mailto:?Subject=Re:%20x"},
        {"", "", "mailto:?Subject=Re:%20"},
        {"jan@example.cz", "Dvě slova  a mezery",
         "mailto:jan@example.cz?Subject=Re:%20Dvě%20slova%20%20a%20mezery"},
        {"jan@example.cz", "Tom & Jerry", "mailto:jan@example.cz?Subject=Re:%20Tom%20%26%20Jerry"},
        {"jan@example.cz", "a&cc=x@y", "mailto:jan@example.cz?Subject=Re:%20a%26cc%3Dx@y"},
        {"jan@example.cz", "100% ?#=", "mailto:jan@example.cz?Subject=Re:%20100%25%20%3F%23%3D"},
        {"x <a&b?c#d=e%f@g>", "s", "mailto:a%26b%3Fc%23d%3De%25f@g?Subject=Re:%20s"},
        {"Žluťoučký kůň", "Příliš žluťoučký",
         "mailto:žluťoučký kůň?Subject=Re:%20Příliš%20žluťoučký"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplyMailUrl(C(c.author), C(c.subject)), C(c.url))
            << c.author << " / " << c.subject;
}

TEST(MailUrlTest, AddressIsTheTextInsideTheFirstAngleBrackets) {
    EXPECT_EQ(AuthorAddress(C("Šárka <ŠÁRKA@X.CZ>")), C("šárka@x.cz"));
    EXPECT_EQ(AuthorAddress("no-brackets@X.cz"), "no-brackets@x.cz");
    EXPECT_EQ(AuthorAddress("open <only"), "");
    EXPECT_EQ(AuthorAddress("a > b <c>"), "c");
}

TEST(MailUrlTest, MailmansHiddenAddressBecomesAUsableOne) {
    struct Case {
        const char* author;
        const char* address;
    };
    const Case cases[] = {
        {"ripley at stats.ox.ac.uk (Prof Brian Ripley)", "ripley@stats.ox.ac.uk"},
        {"Jan.Novak at Example.CZ", "jan.novak@example.cz"},
        {"jan at example.cz  (Jan)", "jan@example.cz"},
        // An address in angle brackets still wins.
        {"x at y.cz <real@z.cz>", "real@z.cz"},
        // Not the hidden form: the whole field, as before.
        {"Jan at home", "jan at home"},
        {"Jan Novak at example.cz", "jan novak at example.cz"},
        {"jan at example.cz dalsi slova", "jan at example.cz dalsi slova"},
        {" at example.cz", " at example.cz"},
        {"jan at ", "jan at "},
    };
    for (const Case& c : cases) EXPECT_EQ(AuthorAddress(c.author), c.address) << c.author;
}

// Code page 1250's lower case would change bytes of UTF-8 characters; in UTF-8 every character
// is lowered as a character, also those the code page lacks.
TEST(MailUrlTest, Utf8TextsStayValid) {
    EXPECT_EQ(
        ReplyMailUrl("Jøran Øster <Joran@Example.COM>", "Møte 10:30\u202FPM 🎉", TextEncoding::Utf8),
        "mailto:joran@example.com?Subject=Re:%20Møte%2010:30\u202FPM%20🎉");
    EXPECT_EQ(AuthorAddress("ČERNÝ Ŝtefan ΩMEGA", TextEncoding::Utf8), "černý ŝtefan ωmega");
}

}  // namespace
}  // namespace tolvaro::viewer
