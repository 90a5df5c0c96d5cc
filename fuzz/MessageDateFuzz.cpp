// The date reader on any text: a date it gives lies within the years it accepts, whatever zone
// shifted it, and only the first 512 bytes decide it. Read as UTF-8, the text gives the date of
// its first 512 bytes in code page 1250, as the import would have stored them.
#include "FuzzSupport.h"
#include "core/conversation/MessageDate.h"
#include "core/util/Cp1250.h"

using namespace tolvaro;

namespace {

// 1000-01-01 00:00:00 minus and 9999-12-31 23:59:60 plus the widest zone offset (99:59).
constexpr int64_t kEarliest = -30610224000LL - 99 * 3600 - 59 * 60;
constexpr int64_t kLatest = 253402300800LL + 99 * 3600 + 59 * 60;
constexpr size_t kReadLength = 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::AsText(data, size);
    const auto date = conversation::ParseMessageDate(text);
    if (date) fuzz::Require(*date >= kEarliest && *date <= kLatest);
    if (text.size() > kReadLength) {
        fuzz::Require(conversation::ParseMessageDate(text.substr(0, kReadLength)) == date);
    }
    const auto utf8 = conversation::ParseMessageDate(text, TextEncoding::Utf8);
    fuzz::Require(utf8 ==
                  conversation::ParseMessageDate(cp1250::FromUtf8(text.substr(0, kReadLength))));
    return 0;
}
