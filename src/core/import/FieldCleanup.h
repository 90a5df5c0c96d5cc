// The clean-up of a message's author, subject and date before the duplicate test and the
// store: reply prefixes go, encoded words are decoded, and an empty field becomes "None". The
// aim is that all messages of one thread carry the same bare subject, so that sorting by
// subject groups them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/mail/HeaderWords.h"

namespace tolvaro::import {

struct MessageFields {
    std::string author, subject, date;
    bool operator==(const MessageFields&) const = default;
};

// Leading spaces go; then, as long as the subject starts with an entry of the list (the first
// that fits, in list order, ASCII letters folded), the entry's length is cut off and leading
// spaces go again. No word boundary is needed: "Re" also takes the first letters of "Registry".
std::string StripReplyPrefixes(std::string_view subject,
                               const std::vector<std::string>& replyPrefixes);

// The rule of the mail-file kinds (mbox, Maildir), whose subjects are real words: as
// StripReplyPrefixes, but an entry that ends in a letter or a digit fits only where a word ends
// ("Re" takes nothing of "Registry", "4" nothing of "40% OFF"), and a list tag at the start, "["
// and "]" around at least one character that is neither of them ("[R] ", "[OpenWrt-Devel] "),
// goes whole, before any entry is tried.
std::string StripMailReplyPrefixes(std::string_view subject,
                                   const std::vector<std::string>& replyPrefixes);

// In this order: prefixes off the subject; the subject decoded; double quotes out of the author;
// the author decoded; prefixes off the subject again, for those the decoding revealed; all
// three trimmed of bytes 0 to 32 and "None" for an empty one. The handling says whether encoded
// words are converted from their charsets.
void CleanFields(MessageFields& fields, const std::vector<std::string>& replyPrefixes,
                 mail::CharsetHandling handling = mail::CharsetHandling::KeepBytes);

// The clean-up of fields a mail parser has already decoded: StripMailReplyPrefixes on the
// subject, then all three trimmed of bytes 0 to 32 and "None" for an empty one.
void CleanMailFileFields(MessageFields& fields, const std::vector<std::string>& replyPrefixes);

// The same for a database that keeps mail whole: the subject stays as it was sent, and all three
// are only trimmed of bytes 0 to 32, "None" for an empty one.
void KeepMailFileFields(MessageFields& fields);

}  // namespace tolvaro::import
