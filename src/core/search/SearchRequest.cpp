/*
 * Reads the match limit strictly, so doubtful text means no limit.
 */
#include "core/search/SearchRequest.h"

#include <charconv>

namespace tolvaro::search {

int32_t LimitFromCountText(std::string_view text, bool extended) {
    if (!extended || text.empty()) return 0;
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "12A" from_chars yields 12 but stops at A, giving 0.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return 0;
    return value;
}

}  // namespace tolvaro::search
