/*
 * Runs a table of short HTML sources through HtmlToText, with Cp1250 as the text encoding, and
 * compares the lines that come back. Each row stands alone, so a further rule needs only a further
 * row, and a failure prints the row's name.
 */
#include "core/mail/HtmlText.h"

#include <gtest/gtest.h>

#include "core/import/ImportTestSupport.h"

namespace tolvaro::mail {
namespace {

using import::testing::Czech;
using Lines = std::vector<std::string>;

// An empty line survives between text but not alone: "a<br>b<br/><br>c" gives "a", "b", "", "c",
// as the third br ends a line with nothing on it, while "<p> </p><br>" gives no lines at all.
TEST(HtmlTextTest, TagsGoEntitiesDecodeBlocksBreakLines) {
    struct Case {
        const char* name;
        std::string html;
        Lines text;
    } const cases[] = {
        {"paragraphs and white space",
         "<html><body><p>Dobr\xFD  den,\n  svete</p><P>druhy</P></body></html>",
         {Czech("Dobrý den, svete"), "druhy"}},
        {"br breaks every time", "a<br>b<br/><br>c", {"a", "b", "", "c"}},
        {"inline tags join",
         "x <b>tucne</b> a <a href=\"u?a=1&b>2\">odkaz</a>.",
         {"x tucne a odkaz."}},
        {"entities",
         "5&nbsp;&euro; &amp; 3 &lt; 4 &quot;q&quot; &#268;&#x10d; &ccaron;&Uring;",
         {Czech("5 € & 3 < 4 \"q\" Čč čŮ")}},
        {"references 1250 lacks", "&ntilde; &#x1F44D; &#945;", {"n ? ?"}},
        {"invisible references left out", "a&#8203;b&zwnj;c&#xFEFF;", {"abc"}},
        {"unknown or unfinished references stay",
         "AT&T &bogus; a & b &amp",
         {"AT&T &bogus; a & b &amp"}},
        {"hidden content and comments",
         "<head><title>Nadpis</title><style>p{}</style><script>x<y</script></head><!-- c -->"
         "<!DOCTYPE html>text",
         {"text"}},
        {"pre keeps its lines", "<pre>a  b\n  c</pre>d", {"a  b", "  c", "d"}},
        {"list items", "<ul><li>jedna</li><li>dva</li></ul>", {"jedna", "dva"}},
        {"a stray < stays", "3 < 4 <", {"3 < 4 <"}},
        {"unclosed tag ends the text", "a<div class=\"x", {"a"}},
        {"nothing to show", "<p> </p><br>", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HtmlToText(c.html, TextEncoding::Cp1250), c.text) << c.name;
}

}  // namespace
}  // namespace tolvaro::mail
