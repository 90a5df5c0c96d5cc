#include "import/FieldCleanup.h"

#include <algorithm>

#include "util/TextHelpers.h"

namespace tolvaro::import {
namespace {

const std::string* FirstPrefixOf(std::string_view subject,
                                 const std::vector<std::string>& replyPrefixes) {
    for (const std::string& prefix : replyPrefixes)
        if (StartsWith(subject, prefix, false)) return &prefix;
    return nullptr;
}

void NoneWhenEmpty(std::string& field) {
    field = TrimControls(field);
    if (field.empty()) field = "None";
}

}  // namespace

std::string StripReplyPrefixes(std::string_view subject,
                               const std::vector<std::string>& replyPrefixes) {
    std::string stripped = StripLeadingSpaces(subject);
    // Every pass removes a non-empty prefix, so the loop ends.
    while (const std::string* prefix = FirstPrefixOf(stripped, replyPrefixes))
        stripped = StripLeadingSpaces(std::string_view(stripped).substr(prefix->size()));
    return stripped;
}

void CleanFields(MessageFields& fields, const std::vector<std::string>& replyPrefixes,
                 CharsetHandling handling) {
    fields.subject = StripReplyPrefixes(fields.subject, replyPrefixes);
    fields.subject = DecodeHeaderWord(fields.subject, handling);
    std::erase(fields.author, '"');
    fields.author = DecodeHeaderWord(fields.author, handling);
    fields.subject = StripReplyPrefixes(fields.subject, replyPrefixes);
    NoneWhenEmpty(fields.subject);
    NoneWhenEmpty(fields.author);
    NoneWhenEmpty(fields.date);
}

}  // namespace tolvaro::import
