/*
 * Gives a text its number by looking it up in the index, and copies only new texts into the
 * blocks.
 */
#include "core/stats/TextNumbers.h"

#include <algorithm>

namespace tolvaro::stats {

int32_t TextNumbers::Of(std::string_view text) {
    return index_.FindOrKeep(text, StringIndex::Hash(text), [&] {
        texts_.push_back(Kept(text));
        return static_cast<int32_t>(texts_.size() - 1);
    });
}

std::string_view TextNumbers::Kept(std::string_view text) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        blocks_.emplace_back();
        // Reserved this large, the bytes sit on the heap, so views stay valid when blocks_ grows
        // and moves its strings.
        blocks_.back().reserve(std::max(kBlock, text.size()));
    }
    std::string& block = blocks_.back();
    const size_t start = block.size();
    block.append(text);  // within the capacity: the block's bytes stay where they are
    return std::string_view(block).substr(start, text.size());
}

}  // namespace tolvaro::stats
