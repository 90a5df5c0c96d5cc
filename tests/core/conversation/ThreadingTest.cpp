/*
 * Checks how messages are joined into threads by their IDs, references, subjects, reply marks and
 * times. Most tests write messages as Mail rows, which MessagesOf turns into the input of
 * BuildThreads; Shape then flattens the result to a text such as "1 .2 ..3 | 4", so one comparison
 * covers order, depth and thread limits. ExpectShapes runs each table forwards and reversed, so
 * cases that hang on the input order call ShapeOf directly. The long chains and random links are
 * checked row by row instead.
 */
#include "core/conversation/Threading.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tolvaro::conversation {
namespace {

// "m17": built by appending, which spares GCC 12 a false -Wrestrict on "m" + to_string.
std::string Named(char prefix, uint64_t number) {
    std::string name(1, prefix);
    name += std::to_string(number);
    return name;
}

// A message of a test table: ID, Message-ID, References (blank-separated), In-Reply-To,
// subject and time (-1: unknown). Times are small numbers; only their order matters.
struct Mail {
    int32_t id;
    const char* messageId;
    const char* references;
    const char* inReplyTo;
    // Passed on as the finished subject key, without any folding, so the tables must spell it as a
    // key, such as (NO SUBJECT) in capitals.
    const char* subject;
    int64_t time;
    // Unknown unless given, so only the tables about reply prefixes write a seventh value.
    ReplyMark reply = ReplyMark::Unknown;
};

std::vector<ThreadMessage> MessagesOf(const std::vector<Mail>& mails) {
    std::vector<ThreadMessage> messages;
    for (const Mail& mail : mails) {
        ThreadMessage message;
        message.id = mail.id;
        message.messageId = mail.messageId;
        std::istringstream references(mail.references);
        // Reading with >> skips runs of blanks, so an empty text gives no references. The order is
        // kept, and it matters: the direct parent stands last.
        for (std::string id; references >> id;) message.references.push_back(id);
        message.inReplyTo = mail.inReplyTo;
        message.subjectKey = mail.subject;
        // A negative time leaves sortTime as it was by default; copied over, -1 would pass for a
        // time before all others.
        if (mail.time >= 0) message.sortTime = mail.time;
        message.reply = mail.reply;
        messages.push_back(message);
    }
    return messages;
}

// The rows as text: each ID after one dot per level of depth, threads apart by " | ".
std::string Shape(const ThreadOrder& order) {
    std::string text;
    for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
        if (thread > 0) text += " | ";
        for (size_t row = order.ThreadBegin(thread); row < order.ThreadEnd(thread); ++row) {
            // The blank goes between rows only, so the expected shapes need none at the end.
            if (row > order.ThreadBegin(thread)) text += ' ';
            text += std::string(static_cast<size_t>(order.Depths()[row]), '.');
            text += std::to_string(order.Ids()[row]);
        }
    }
    return text;
}

std::string ShapeOf(const std::vector<Mail>& mails, SubjectJoining joining) {
    return Shape(BuildThreads(MessagesOf(mails), ThreadingOptions{joining}));
}

// A day in seconds, for the cases where the gap between two messages is held against a limit in
// days.
constexpr int64_t kDay = 24 * 3600;

struct ThreadCase {
    const char* name;
    std::vector<Mail> mails;
    const char* shape;
};

// Only for tables whose result does not depend on the input order. Links that form a loop and
// repeated message IDs do depend on it and would fail in the reversed run.
void ExpectShapes(const std::vector<ThreadCase>& cases, SubjectJoining joining) {
    for (const ThreadCase& c : cases) {
        EXPECT_EQ(ShapeOf(c.mails, joining), c.shape) << c.name;
        // The input order never matters.
        std::vector<Mail> reversed(c.mails.rbegin(), c.mails.rend());
        EXPECT_EQ(ShapeOf(reversed, joining), c.shape) << c.name << " (input reversed)";
    }
}

// In the case of the guessed link, 4 lists b c, which suggests that c answers b. But 3, which is
// c, names a itself, and its own word wins, so it stands under 1 with 4 below it. Among the
// siblings, 3 and 4 share time 3 and go by ID, 2 follows with time 9, and 5 has no time and comes
// last.
TEST(ThreadingTest, ReferencesAndInReplyTo) {
    ExpectShapes(
        {
            {"a thread",
             {{1, "a", "", "", "x", 1},
              {2, "b", "a", "", "x", 2},
              {3, "c", "a b", "", "x", 3},
              {4, "d", "a", "", "x", 4}},
             "1 .2 ..3 .4"},
            {"In-Reply-To when there are no References",
             {{1, "a", "", "", "x", 1}, {2, "b", "", "a", "x", 2}},
             "1 .2"},
            {"References win over In-Reply-To",
             {{1, "a", "", "", "x", 1}, {2, "b", "", "", "y", 2}, {3, "c", "a", "b", "x", 3}},
             "1 .3 | 2"},
            {"the message's own link replaces what another chain guessed",
             {{1, "a", "", "", "x", 1},
              {2, "b", "", "", "y", 2},
              {3, "c", "a", "", "x", 3},
              {4, "d", "b c", "", "x", 4}},
             "1 .3 ..4 | 2"},
            {"siblings by time, then by ID; unknown times last",
             {{1, "a", "", "", "x", 1},
              {5, "e", "a", "", "x", -1},
              {4, "d", "a", "", "x", 3},
              {3, "c", "a", "", "x", 3},
              {2, "b", "a", "", "x", 9}},
             "1 .3 .4 .2 .5"},
            {"threads by the time of their first message",
             {{1, "a", "", "", "x", 5}, {2, "b", "", "", "y", 1}, {3, "c", "b", "", "y", 9}},
             "2 .3 | 1"},
            {"threads without a time after the others",
             {{1, "a", "", "", "x", -1}, {2, "b", "", "", "y", 7}},
             "2 | 1"},
        },
        SubjectJoining::Off);
}

// A missing message gets no row. If a present ancestor is known, the answers move up to it: 3
// names a x and lands under 1. If none is known, the earliest answer heads the thread and the
// others go below it. With several levels missing, 2 and 3 answer y, 4 answers z, and both hang on
// x, so all three still form one thread under 2.
TEST(ThreadingTest, MissingParents) {
    ExpectShapes(
        {
            {"one answer to a missing message is a thread of its own",
             {{2, "b", "x", "", "q", 2}},
             "2"},
            {"answers to one missing message form one thread under the earliest of them",
             {{2, "b", "x", "", "q", 2}, {3, "c", "x", "", "q", 3}, {4, "d", "x c", "", "q", 4}},
             "2 .3 ..4"},
            {"a missing message between two present ones is left out",
             {{1, "a", "", "", "q", 1}, {3, "c", "a x", "", "q", 3}},
             "1 .3"},
            {"missing ancestors of several levels",
             {{2, "b", "x y", "", "q", 2},
              {3, "c", "x y", "", "q", 3},
              {4, "d", "x z", "", "q", 4}},
             "2 .3 .4"},
            {"a missing message in a chain of present ones",
             {{1, "a", "", "", "q", 1},
              {2, "b", "a x", "", "q", 2},
              {3, "c", "a x", "", "q", 3},
              {4, "d", "a x c", "", "q", 4}},
             "1 .2 .3 ..4"},
        },
        SubjectJoining::Off);
}

// A message's own ID in its references is passed over, wherever it stands: for 2, both a b and a b
// a leave a as the parent. Empty message IDs do not count as equal, so two messages without one
// stay apart.
TEST(ThreadingTest, SelfReferencesAndMessagesWithoutIds) {
    ExpectShapes(
        {
            {"a message that lists itself",
             {{1, "a", "a", "", "x", 1}, {2, "b", "a b", "", "x", 2}},
             "1 .2"},
            {"a message that names itself as its parent",
             {{1, "a", "", "a", "x", 1}, {2, "b", "", "a", "x", 2}},
             "1 .2"},
            {"a chain that names the message again further on",
             {{1, "a", "", "", "x", 1}, {2, "b", "a b a", "", "x", 2}},
             "1 .2"},
            {"messages without an ID", {{1, "", "", "", "x", 1}, {2, "", "", "", "x", 2}}, "1 | 2"},
        },
        SubjectJoining::Off);
}

// Where links contradict each other the input order decides: of the links that would form a
// loop, the later one is dropped. These are the shapes for the order written.
TEST(ThreadingTest, ContradictionsKeepTheEarlierLink) {
    // Message 1 is read first and puts a under b. The link of 2 would put b under a and close a
    // loop, so it is dropped and 2 stays on top.
    EXPECT_EQ(ShapeOf({{1, "a", "b", "", "x", 1}, {2, "b", "a", "", "y", 2}}, SubjectJoining::Off),
              "2 .1");
    EXPECT_EQ(ShapeOf({{2, "b", "a", "", "y", 2}, {1, "a", "b", "", "x", 1}}, SubjectJoining::Off),
              "1 .2");
    // The missing x at the head of both chains changes nothing: the link of 1 is still the earlier
    // one and holds.
    EXPECT_EQ(
        ShapeOf({{1, "a", "x b", "", "x", 1}, {2, "b", "x a", "", "y", 2}}, SubjectJoining::Off),
        "2 .1");
    // The first message with an ID owns it, whichever comes first in the input.
    EXPECT_EQ(
        ShapeOf({{1, "a", "", "", "x", 1}, {2, "a", "", "", "x", 2}, {3, "c", "a", "", "x", 3}},
                SubjectJoining::Off),
        "1 .3 | 2");
    // The same three messages with 2 in front: now 2 owns the ID a and gets the answer, while 1
    // stays alone although it is older.
    EXPECT_EQ(
        ShapeOf({{2, "a", "", "", "x", 2}, {1, "a", "", "", "x", 1}, {3, "c", "a", "", "x", 3}},
                SubjectJoining::Off),
        "1 | 2 .3");
}

// Subjects whose reply prefixes the import took off (ReplyMark::Unknown), as the text kinds and
// the older formats store them.
TEST(ThreadingTest, SubjectJoiningForMessagesWithoutReferences) {
    // The silence is measured from the message before, not from the head of the thread. Day 280
    // comes 279 days after the head but 180 after day 100, and still joins; day 500 comes 220 days
    // after day 280 and starts a new thread, which day 501 joins. The message of unknown time goes
    // to the first of the two threads. A message that names a parent, even a missing one, is not
    // moved by its subject.
    ExpectShapes(
        {
            {"no IDs at all: the earliest message of a subject heads its thread",
             {{1, "", "", "", "dotaz", 1},
              {2, "", "", "", "dotaz", 2},
              {3, "", "", "", "jiny", 3},
              {4, "", "", "", "dotaz", 4},
              {5, "", "", "", "dotaz", -1}},
             "1 .2 .4 .5 | 3"},
            {"the head by time, not by ID",
             {{1, "", "", "", "dotaz", 9}, {2, "", "", "", "dotaz", 3}},
             "2 .1"},
            {"an empty subject joins nothing",
             {{1, "", "", "", "", 1}, {2, "", "", "", "", 2}},
             "1 | 2"},
            {"a message without references joins a thread with IDs",
             {{1, "a", "", "", "dotaz", 1},
              {2, "b", "a", "", "dotaz", 2},
              {3, "c", "", "", "dotaz", 3}},
             "1 .2 .3"},
            {"a message that names a missing parent keeps its own thread",
             {{1, "a", "", "", "dotaz", 1}, {2, "b", "x", "", "dotaz", 2}},
             "1 | 2"},
            {"joins the answers to a missing message when they came first",
             {{2, "b", "x", "", "dotaz", 2},
              {3, "c", "x", "", "dotaz", 3},
              {4, "d", "", "", "dotaz", 4}},
             "2 .3 .4"},
            {"an earlier message without references stays apart from later answers",
             {{1, "a", "", "", "dotaz", 1},
              {2, "b", "x", "", "dotaz", 2},
              {3, "c", "x", "", "dotaz", 3}},
             "1 | 2 .3"},
            {"half a year's silence starts a new thread of the subject",
             {{1, "", "", "", "schuze", kDay},
              {2, "", "", "", "schuze", 100 * kDay},
              {3, "", "", "", "schuze", 280 * kDay},
              {4, "", "", "", "schuze", 500 * kDay},
              {5, "", "", "", "schuze", 501 * kDay},
              {6, "", "", "", "schuze", -1}},
             "1 .2 .3 .6 | 4 .5"},
            {"generic subjects join nothing",
             {{1, "", "", "", "(NO SUBJECT)", 1},
              {2, "", "", "", "(NO SUBJECT)", 2},
              {3, "", "", "", "HELP", 3},
              {4, "", "", "", "HELP", 4},
              {5, "", "", "", "OK", 5},
              {6, "", "", "", "OK", 6}},
             "1 | 2 | 3 | 4 | 5 | 6"},
        },
        SubjectJoining::MessagesWithoutReferences);
}

// Subjects as sent: only a message that names no parent and says by its prefix that it answers
// joins, under the latest earlier message of its subject within 30 days.
TEST(ThreadingTest, SubjectJoiningByReplyPrefix) {
    constexpr ReplyMark kRe = ReplyMark::Present;
    // Absent says for certain that there was no prefix, and such a message is not joined by
    // subject; with Unknown it would be.
    constexpr ReplyMark kNew = ReplyMark::Absent;
    // The answer on day 40 comes 39 days after day 1 and stays apart, while the one on day 41
    // joins it, being one day later. Unlike with unknown marks, an answer goes under the latest
    // earlier message and not under the head, hence ..3 in the first case. In the last case, 2 is
    // earlier than 1 but already hangs below it by its reference; putting 1 under 2 would close a
    // loop, so 1 stays on top.
    ExpectShapes(
        {
            {"an answer without references goes under the latest earlier message",
             {{1, "a", "", "", "dotaz", 1, kNew},
              {2, "b", "a", "", "dotaz", 2, kRe},
              {3, "c", "", "", "dotaz", 3, kRe}},
             "1 .2 ..3"},
            {"a message without a prefix starts a thread of its own",
             {{1, "a", "", "", "dotaz", 1, kNew}, {2, "b", "", "", "dotaz", 2, kNew}},
             "1 | 2"},
            {"an answer more than 30 days after the last message stays apart",
             {{1, "a", "", "", "dotaz", kDay, kNew},
              {2, "b", "", "", "dotaz", 40 * kDay, kRe},
              {3, "c", "", "", "dotaz", 41 * kDay, kRe}},
             "1 | 2 .3"},
            {"an answer names its parent: its subject does not count",
             {{1, "a", "", "", "dotaz", 1, kNew},
              {2, "b", "", "", "dotaz", 2, kNew},
              {3, "c", "a", "", "dotaz", 3, kRe}},
             "1 .3 | 2"},
            {"an answer of unknown time joins nothing",
             {{1, "a", "", "", "dotaz", 1, kNew}, {2, "b", "", "", "dotaz", -1, kRe}},
             "1 | 2"},
            {"generic subjects join nothing",
             {{1, "a", "", "", "(NO SUBJECT)", 1, kNew}, {2, "b", "", "", "(NO SUBJECT)", 2, kRe}},
             "1 | 2"},
            {"an answer whose own answers hold the earlier message stays above them",
             {{1, "a", "", "", "dotaz", 5, kRe}, {2, "b", "a", "", "dotaz", 3, kRe}},
             "1 .2"},
        },
        SubjectJoining::MessagesWithoutReferences);
}

// Here the top of a thread joins by its subject even if it names a missing parent, so 2 goes under
// 1 where the narrower setting keeps them apart. A group without a present parent does not move as
// a block: its members go directly below the earliest top, so 2 .3 and 4 .5 merge to 2 .3 .4 .5,
// all at depth 1.
TEST(ThreadingTest, SubjectJoiningOfAllTops) {
    ExpectShapes(
        {
            {"an answer to a missing message joins too",
             {{1, "a", "", "", "dotaz", 1}, {2, "b", "x", "", "dotaz", 2}},
             "1 .2"},
            {"answers to a missing message move under the earliest top",
             {{1, "a", "", "", "dotaz", 1},
              {2, "b", "x", "", "dotaz", 2},
              {3, "c", "x", "", "dotaz", 3}},
             "1 .2 .3"},
            {"two groups of answers to missing messages merge",
             {{2, "b", "x", "", "dotaz", 2},
              {3, "c", "x", "", "dotaz", 3},
              {4, "d", "y", "", "dotaz", 4},
              {5, "e", "y", "", "dotaz", 5}},
             "2 .3 .4 .5"},
            {"a message joins a group",
             {{2, "b", "x", "", "dotaz", 2},
              {3, "c", "x", "", "dotaz", 3},
              {4, "d", "", "", "dotaz", 4}},
             "2 .3 .4"},
            {"subjects apart stay apart",
             {{1, "a", "", "", "dotaz", 1}, {2, "b", "x", "", "jiny", 2}},
             "1 | 2"},
        },
        SubjectJoining::AllTops);
}

// No messages give no thread at all, not one empty thread.
TEST(ThreadingTest, EmptyInput) {
    const ThreadOrder order = BuildThreads({});
    EXPECT_EQ(order.RowCount(), 0u);
    EXPECT_EQ(order.ThreadCount(), 0u);
}

// 100,000 answers, each to the one before: the walk keeps its own stack, so the depth costs
// heap, not the thread's stack. Input in time order, reversed, and every other answer first
// (the order that made a loop check at each link walk the whole chain each time); with the
// parent alone and with the last ten ancestors in References.
TEST(ThreadingTest, DeepChainsInAnyInputOrder) {
    constexpr int kLength = 100000;
    for (const bool tenAncestors : {false, true}) {
        std::vector<ThreadMessage> chain(kLength);
        for (int i = 0; i < kLength; ++i) {
            ThreadMessage& m = chain[static_cast<size_t>(i)];
            m.id = i + 1;
            m.messageId = Named('m', i);
            // References run from the oldest ancestor to the direct parent. With ten ancestors,
            // message 12 lists m2 to m11; max keeps the start from falling below zero, so message
            // 0 lists none.
            for (int a = std::max(0, i - (tenAncestors ? 10 : 1)); a < i; ++a) {
                m.references.push_back(Named('m', a));
            }
            m.subjectKey.assign(1, 's');
            // Times rise along the chain, and each message has just one answer, so a single shape
            // is right for all three input orders.
            m.sortTime = i;
        }
        std::vector<ThreadMessage> reversed(chain.rbegin(), chain.rend());
        std::vector<ThreadMessage> oddFirst;
        // Takes indices 1, 3, 5 and so on first, then 0, 2, 4, so each message of the first half
        // comes before its parent.
        for (const int first : {1, 0}) {
            for (size_t i = static_cast<size_t>(first); i < chain.size(); i += 2) {
                oddFirst.push_back(chain[i]);
            }
        }
        // Goes through pointers, which spares a copy of each list of 100,000 messages.
        for (const std::vector<ThreadMessage>* messages : {&chain, &reversed, &oddFirst}) {
            const ThreadOrder order = BuildThreads(*messages);
            // ASSERT stops at the first mismatch: with too few rows the loop below would read past
            // the end, and a wrong order could print a failure for every row.
            ASSERT_EQ(order.RowCount(), static_cast<size_t>(kLength));
            ASSERT_EQ(order.ThreadCount(), 1u);
            for (int row = 0; row < kLength; ++row) {
                // One line of answers: row n holds ID n + 1 at depth n, so the last row lies at
                // depth 99,999.
                ASSERT_EQ(order.Ids()[static_cast<size_t>(row)], row + 1);
                ASSERT_EQ(order.Depths()[static_cast<size_t>(row)], row);
            }
        }
    }
}

// Random messages with random links (loops, repeated IDs, missing parents, references to
// themselves): every message gets exactly one row, every thread starts at depth 0, and a row
// is at most one level deeper than the row before it.
TEST(ThreadingTest, EveryMessageOnceWhateverTheLinks) {
    // The fixed seed yields the same numbers on each run, so the round named in a failure can be
    // repeated.
    std::mt19937 random(18);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + static_cast<int>(random() % 60);
        std::vector<ThreadMessage> messages(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            ThreadMessage& m = messages[static_cast<size_t>(i)];
            m.id = i + 1;
            // About one message in eight has no ID. Names are drawn from five more than there are
            // messages, so at least five belong to no message and can turn up as missing parents,
            // while others may be drawn twice.
            if (random() % 8 != 0) m.messageId = Named('m', random() % (count + 5));
            const int references = static_cast<int>(random() % 4);
            for (int r = 0; r < references; ++r) {
                m.references.push_back(Named('m', random() % (count + 5)));
            }
            if (random() % 3 == 0) m.inReplyTo = Named('m', random() % (count + 5));
            // Just four subjects, so that many messages share one and joining by subject has work
            // to do.
            m.subjectKey = std::string(1, static_cast<char>('a' + random() % 4));
            // About one in five keeps an unknown time, and the others share 50 values, so equal
            // times occur as well.
            if (random() % 5 != 0) m.sortTime = static_cast<int64_t>(random() % 50);
        }
        for (const SubjectJoining joining :
             {SubjectJoining::Off, SubjectJoining::MessagesWithoutReferences,
              SubjectJoining::AllTops}) {
            const ThreadOrder order = BuildThreads(messages, ThreadingOptions{joining});
            std::vector<int32_t> ids(order.Ids().begin(), order.Ids().end());
            // Sorted, the IDs must be exactly 1 to count. This finds a lost message even when
            // another appears twice, which a mere count of rows would miss.
            std::sort(ids.begin(), ids.end());
            std::vector<int32_t> expected(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i) expected[static_cast<size_t>(i)] = i + 1;
            ASSERT_EQ(ids, expected) << "round " << round;
            for (size_t thread = 0; thread < order.ThreadCount(); ++thread) {
                // Comes first because the next check reads the first row of the thread, which an
                // empty thread would not have.
                ASSERT_LT(order.ThreadBegin(thread), order.ThreadEnd(thread));
                ASSERT_EQ(order.Depths()[order.ThreadBegin(thread)], 0);
                for (size_t row = order.ThreadBegin(thread) + 1; row < order.ThreadEnd(thread);
                     ++row) {
                    ASSERT_GE(order.Depths()[row], 0);
                    // A greater step would leave a row without a parent above it: after depth 1 a
                    // row may stand at depth 2 or less, but not at 3.
                    ASSERT_LE(order.Depths()[row], order.Depths()[row - 1] + 1);
                }
            }
        }
    }
}

}  // namespace
}  // namespace tolvaro::conversation
