// Header words and the two transfer encodings, each under every set of its rules.
#include "FuzzSupport.h"
#include "core/mail/Codecs.h"
#include "core/mail/HeaderWords.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    mail::DecodeHeaderWord(text, mail::CharsetHandling::KeepBytes);
    mail::DecodeHeaderWord(text, mail::CharsetHandling::Convert);
    mail::DecodeQuotedLine(text, mail::QuotedRules::HeaderWord);
    mail::DecodeQuotedLine(text, mail::QuotedRules::Body);
    fuzz::Require(mail::DecodeBase64Text(text).size() <= text.size());
    fuzz::Require(mail::DecodeBase64Bytes(text).size() <= text.size());
    return 0;
}
