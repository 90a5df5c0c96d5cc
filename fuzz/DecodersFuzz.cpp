// Header words and the two transfer encodings, each under every set of its rules.
#include "FuzzSupport.h"
#include "core/import/Codecs.h"
#include "core/import/HeaderWords.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    import::DecodeHeaderWord(text, import::CharsetHandling::KeepBytes);
    import::DecodeHeaderWord(text, import::CharsetHandling::Convert);
    import::DecodeQuotedLine(text, import::QuotedRules::HeaderWord);
    import::DecodeQuotedLine(text, import::QuotedRules::Body);
    fuzz::Require(import::DecodeBase64Text(text).size() <= text.size());
    fuzz::Require(import::DecodeBase64Bytes(text).size() <= text.size());
    return 0;
}
