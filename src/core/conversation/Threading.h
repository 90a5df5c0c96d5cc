// Conversations: the classic message-threading algorithm (as RFC 5256 describes its REFERENCES
// threading) over the Message-ID, In-Reply-To and References of the messages, with the subject
// joining threads whose messages name no parent.
//
// How a set of messages becomes threads:
//   1. Every Message-ID gets a container; a message whose ID an earlier message of the input
//      already has, or that has none, gets a container of its own that nothing can name.
//   2. A message's References (or, when it has none, its In-Reply-To) are a chain of ancestors,
//      oldest first: each ID is made the parent of the next one unless that one has a parent
//      already, and the last one becomes the message's own parent, replacing what earlier
//      chains guessed. IDs that name no message of the input get empty containers. Links that
//      close a loop (a message listed as its own ancestor, chains that contradict each other)
//      are undone: of the links in a loop the one made last goes. So the result is always a
//      forest, whatever the input order, at a cost linear in the input.
//   3. Empty containers are dropped and their children take their place one level up; an empty
//      container stays only at the top, where it holds two or more messages that answer the
//      same missing message.
//   4. Subject joining (ThreadingOptions), only for a message that names no parent at all (no
//      References, no In-Reply-To) and whose subject key is not generic (IsGenericSubjectKey:
//      "(no subject)", "help", two letters), by what its subject says of it:
//      - it carries a reply prefix ("Re:", "Aw:", "Odp:", "Fwd:"): it goes under the latest
//        earlier message of the same subject key, if that one is at most 30 days older. So an
//        answer from a program that writes no references finds its conversation, while the
//        versions of a patch series ("[PATCH v2 0/5] x" after "[PATCH 0/5] x") and the yearly
//        "Re: meeting" stay apart;
//      - it carries none: it starts a conversation, and joins nothing;
//      - nobody knows (ReplyMark::Unknown): the mailbox text file and web-archive kinds, and
//        the mail files of formats 1 and 2, lost their prefixes to the import's cleanup, and the
//        text kinds have no IDs at all, so the subject is all there is. The messages of a
//        subject in time order then form runs, broken where one comes more than half a year
//        after the one before; the earliest of a run heads its thread and the others of it
//        answer that one, one level below, in time order. The text gives no ground for deeper
//        answers. The lists these kinds come from answered slowly, over weeks and months, so
//        the break is wider than the 30 days above: it keeps only a subject raised again after
//        a long silence (next year's "Schůze výboru") out of the old thread. Messages of
//        unknown time join the first run.
//   5. A thread whose first message is missing (an empty container at the top, over two or
//      more messages) is shown as one thread: its earliest message takes the top, and the other
//      answers to the missing one go under it, one level deeper.
//   6. Siblings are ordered by sort time (messages of unknown time after the others), then by
//      ID; threads by the time of their top message.
//
// Rows: a message's depth is its number of ancestors that are messages, counting the top that
// stands in for a missing first message.
//
// Costs: hash tables and arrays, no recursion (a chain of 100,000 answers is no deeper on the
// stack than one); a million messages take about a second.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/conversation/ThreadOrder.h"

namespace tolvaro::conversation {

// Whether a message's subject as sent carried a reply prefix (ComparedSubject.h); Unknown where
// the import took the prefixes off.
enum class ReplyMark : uint8_t { Unknown, Absent, Present };

struct ThreadMessage {
    int32_t id = 0;                        // the message's ID in the store
    std::string messageId;                 // without brackets (MessageIdList.h); "" for none
    std::string inReplyTo;                 // the parent's ID as In-Reply-To names it; "" for none
    std::vector<std::string> references;   // the References IDs, oldest first; "" entries ignored
    std::string subjectKey;                // SubjectKeyOf(the stored subject); "" joins nothing
    std::optional<int64_t> sortTime;       // UTC seconds (MessageDate.h)
    ReplyMark reply = ReplyMark::Unknown;  // what the subject as sent said
};

enum class SubjectJoining {
    Off,                        // threads come from the IDs alone
    MessagesWithoutReferences,  // messages that name no parent join as step 4 says
    AllTops,                    // every thread top joins the earliest of its subject
};

struct ThreadingOptions {
    SubjectJoining subjectJoining = SubjectJoining::MessagesWithoutReferences;
    // How far apart two messages of one subject may be to be joined by it: an answer and the
    // message before it, and two messages of a run whose prefixes are not known.
    int64_t joiningSeconds = int64_t{30} * 24 * 3600;
    int64_t runGapSeconds = int64_t{183} * 24 * 3600;
};

// The thread order of the messages: every message exactly once (also when IDs repeat).
ThreadOrder BuildThreads(const std::vector<ThreadMessage>& messages,
                         const ThreadingOptions& options = {});

}  // namespace tolvaro::conversation
