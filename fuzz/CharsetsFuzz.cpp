// Charset conversion: the first byte picks the charset, the rest is the text; the whole input
// is also taken as a charset name and as characters for the letter table.
#include <cstring>

#include "FuzzSupport.h"
#include "core/mail/Charsets.h"
#include "core/util/Cp1250Substitutes.h"

using namespace tolvaro;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzz::OptionInput input = fuzz::SplitOptions(data, size);
    const auto charset = static_cast<mail::Charset>(input.options % 7);
    const std::string converted = mail::ConvertToCp1250(input.data, charset);
    if (charset != mail::Charset::Utf8) fuzz::Require(converted.size() == input.data.size());
    mail::CharsetNamed(fuzz::AsText(data, size));
    for (size_t i = 0; i + 4 <= size; i += 4) {
        char32_t ch = 0;
        std::memcpy(&ch, data + i, 4);
        cp1250::ByteOrSubstitute(ch);
    }
    return 0;
}
