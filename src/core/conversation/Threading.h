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
//   4. Subject joining (ThreadingOptions): a thread-starting message that names no parent at
//      all (no References, no In-Reply-To) is put under the earliest thread top with the same
//      subject key, as mail readers do for programs that write no references. The mailbox text
//      file and web-archive kinds have no IDs at all, so their threads come from this step
//      alone: the earliest message of a subject is the thread's top, the others its answers.
//   5. Siblings are ordered by sort time (messages of unknown time after the others), then by
//      ID; threads by the time of their top message (of an empty top: its earliest child).
//
// Rows: a message's depth is its number of ancestors that are messages. An empty container is
// no row; its children are rows at the depth it would have had. So the messages answering a
// missing first message are all tops (depth 0) of one thread, in time order.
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

struct ThreadMessage {
    int32_t id = 0;                       // the message's ID in the store
    std::string messageId;                // without brackets (MessageIdList.h); "" for none
    std::string inReplyTo;                // the parent's ID as In-Reply-To names it; "" for none
    std::vector<std::string> references;  // the References IDs, oldest first; "" entries ignored
    std::string subjectKey;               // SubjectKeyOf(the stored subject); "" joins nothing
    std::optional<int64_t> sortTime;      // UTC seconds (MessageDate.h)
};

enum class SubjectJoining {
    Off,                        // threads come from the IDs alone
    MessagesWithoutReferences,  // thread tops that name no parent join the subject's thread
    AllTops,                    // every thread top joins the earliest of its subject
};

struct ThreadingOptions {
    SubjectJoining subjectJoining = SubjectJoining::MessagesWithoutReferences;
};

// The thread order of the messages: every message exactly once (also when IDs repeat).
ThreadOrder BuildThreads(const std::vector<ThreadMessage>& messages,
                         const ThreadingOptions& options = {});

}  // namespace tolvaro::conversation
