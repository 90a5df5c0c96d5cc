// The Message-ID list reader on any field: every ID is a usable key (not empty, no blanks, no
// bracket, within the line limit), and the own and parent IDs are the list's first and last.
#include "FuzzSupport.h"
#include "core/conversation/MessageIdList.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view field = fuzz::AsText(data, size);
    const bool bracketed = field.find('<') != field.npos;
    const auto ids = conversation::MessageIdsOf(field);
    for (const std::string& id : ids) {
        fuzz::Require(!id.empty() && id.size() <= 998);
        fuzz::Require(id.find_first_of(" \t\r\n<") == id.npos);
        if (bracketed) fuzz::Require(id.find('>') == id.npos);
        if (!bracketed) fuzz::Require(id.find('@') != id.npos);
    }
    fuzz::Require(conversation::OwnMessageIdOf(field) == (ids.empty() ? "" : ids.front()));
    fuzz::Require(conversation::ParentIdOf(field) == (ids.empty() ? "" : ids.back()));
    return 0;
}
