// One page of a hypermail or MHonArc archive read as the import of message pages reads it: its
// kind, and the mail message made of its comments and body.
#include "FuzzSupport.h"
#include "core/import/readers/MessagePage.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view page = fuzz::AsText(data, size);
    const auto kind = import::MessagePageKindOf(page);
    const auto message = import::MessageOfPage(page);
    fuzz::Require(kind.has_value() == message.has_value());
    if (message) fuzz::Require(message->find("\n\n") != std::string::npos);
    fuzz::Require(import::MhonarcRot13(import::MhonarcRot13(page.substr(0, 256))) ==
                  page.substr(0, 256));
    return 0;
}
