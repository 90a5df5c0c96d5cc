// The Message-IDs in the header fields that tie a reply to what it answers: Message-ID itself,
// In-Reply-To and References. An ID stands in angle brackets ("<a1@example.cz>"); comments in
// parentheses and quoted strings between them are skipped (they may hold brackets of their
// own), folded lines and blanks inside the brackets are dropped, and whatever else lies between
// the IDs is ignored. A field without any bracket at all still gives its words that contain an
// "@", as some programs write them bare. IDs are returned without their brackets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::conversation {

// Every ID of a field, in the order written (References: the oldest ancestor first).
std::vector<std::string> MessageIdsOf(std::string_view field);

// The message's own ID from its Message-ID field: the first ID; "" when there is none.
std::string OwnMessageIdOf(std::string_view field);

// The parent named by an In-Reply-To field: its last ID, "" when there is none. The last,
// because programs that write more than the parent's ID put the author's address first
// ("Message from Jan <jan@example.cz> of 2 Jan 2006 <a1@example.cz>").
std::string ParentIdOf(std::string_view inReplyTo);

}  // namespace tolvaro::conversation
