/*
 * Checks how message IDs are taken out of the raw text of a mail header field. One table runs
 * whole fields through MessageIdsOf and compares the full list, so a lost, extra or misplaced ID
 * fails. OwnMessageIdOf and ParentIdOf are then checked on the same kind of text, where an empty
 * string stands for no ID.
 */
#include "core/conversation/MessageIdList.h"

#include <gtest/gtest.h>

namespace tolvaro::conversation {
namespace {

using Ids = std::vector<std::string>;

// Once a field holds an ID in angle brackets, bare words no longer count. Without brackets a bare
// ID needs text on both sides of the @: in that case x, @y and z@ drop out, and c@d is lost with
// its comment.
TEST(MessageIdListTest, IdsOfAField) {
    struct Case {
        const char* name;
        const char* field;
        // Expected IDs in field order and without their brackets.
        Ids ids;
    } const cases[] = {
        {"two IDs", "<a1@example.cz> <b2@example.cz>", {"a1@example.cz", "b2@example.cz"}},
        {"no blank between", "<a1@example.cz><b2@example.cz>", {"a1@example.cz", "b2@example.cz"}},
        {"folded lines",
         "<a1@example.cz>\r\n\t<b2@example.cz>\r\n <c3@example.cz>",
         {"a1@example.cz", "b2@example.cz", "c3@example.cz"}},
        {"a fold inside an ID", "<a1@exa\r\n mple.cz>", {"a1@example.cz"}},
        {"comments are skipped, with brackets in them",
         "<a1@example.cz> (Jan's message of <jan@example.cz>) <b2@example.cz>",
         {"a1@example.cz", "b2@example.cz"}},
        {"nested comments", "(a (b <x@y>) c) <a1@example.cz>", {"a1@example.cz"}},
        {"quoted strings are skipped",
         "\"Jan <jan@example.cz>\" <a1@example.cz>",
         {"a1@example.cz"}},
        {"garbage between",
         "junk <a1@example.cz>, ;; more junk <b2@example.cz> tail",
         {"a1@example.cz", "b2@example.cz"}},
        {"an open bracket restarts", "<broken <a1@example.cz>", {"a1@example.cz"}},
        {"an unclosed ID is dropped", "<a1@example.cz> <b2@exam", {"a1@example.cz"}},
        {"empty brackets are no ID", "<> < > <a1@example.cz>", {"a1@example.cz"}},
        {"an ID without @ is kept", "<1234.5678>", {"1234.5678"}},
        {"repeats are kept", "<a@b> <a@b>", {"a@b", "a@b"}},
        {"bare IDs when there are no brackets",
         "a1@example.cz, b2@example.cz (c@d) x @y z@",
         {"a1@example.cz", "b2@example.cz"}},
        {"no bare IDs beside brackets", "a1@example.cz <b2@example.cz>", {"b2@example.cz"}},
        {"nothing", "", {}},
        {"only blanks", " \r\n\t ", {}},
        {"an unclosed comment hides the rest", "(<a1@example.cz>", {}},
    };
    // The name tells which row failed, and EXPECT lets the remaining rows still run.
    for (const Case& c : cases) EXPECT_EQ(MessageIdsOf(c.field), c.ids) << c.name;
}

TEST(MessageIdListTest, OwnIdIsTheFirstAndParentTheLast) {
    EXPECT_EQ(OwnMessageIdOf("<a1@example.cz>"), "a1@example.cz");
    EXPECT_EQ(OwnMessageIdOf("  <a1@example.cz> <b2@example.cz>"), "a1@example.cz");
    EXPECT_EQ(OwnMessageIdOf("garbage"), "");
    EXPECT_EQ(ParentIdOf("<a1@example.cz>"), "a1@example.cz");
    // The last ID has to win here: the sender's address also stands in brackets and comes first,
    // so taking the first would name a mail address as the parent.
    EXPECT_EQ(ParentIdOf("Message from Jan Novak <jan@example.cz>\r\n of \"Mon, 02 Jan 2006 "
                         "15:04:05 +0100.\" <a1@example.cz>"),
              "a1@example.cz");
    EXPECT_EQ(ParentIdOf("<a1@example.cz> (Jan Novak's message of \"Mon, 2 Jan 2006\")"),
              "a1@example.cz");
    EXPECT_EQ(ParentIdOf(""), "");
}

TEST(MessageIdListTest, OverlongIdsAreDropped) {
    // The first ID is 2002 characters long, 2000 x and then @y. It must vanish without taking the
    // short one after it along.
    const std::string longId = "<" + std::string(2000, 'x') + "@y> <a@b>";
    EXPECT_EQ(MessageIdsOf(longId), Ids{"a@b"});
}

}  // namespace
}  // namespace tolvaro::conversation
