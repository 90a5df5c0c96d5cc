/*
 * Gives each distinct text the next number by linear probing in a table whose size stays a power
 * of two, so that a mask can wrap the position.
 */
#include "core/stats/TextNumbers.h"

#include <algorithm>
#include <functional>

namespace tolvaro::stats {

int32_t TextNumbers::Of(std::string_view text) {
    // At least a quarter of the slots stay free, so every probe ends; of 1024 slots, 768 are
    // filled before the table doubles.
    if (4 * (count_ + 1) > 3 * slots_.size()) Grow();
    const size_t hash = std::hash<std::string_view>()(text);
    for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
        Slot& slot = slots_[at];
        if (slot.number < 0) {
            slot = {hash, Kept(text), static_cast<int32_t>(count_++)};
            return slot.number;
        }
        if (slot.hash == hash && slot.text == text) return slot.number;
    }
}

void TextNumbers::Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(1024, old.size() * 2), Slot{});
    for (const Slot& slot : old) {
        if (slot.number < 0) continue;
        size_t at = slot.hash & (slots_.size() - 1);
        while (slots_[at].number >= 0) at = (at + 1) & (slots_.size() - 1);
        slots_[at] = slot;
    }
}

std::string_view TextNumbers::Kept(std::string_view text) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
        blocks_.emplace_back();
        // The large reservation keeps the bytes on the heap, so earlier views stay valid when
        // blocks_ reallocates and moves its strings.
        blocks_.back().reserve(std::max(kBlock, text.size()));
    }
    std::string& block = blocks_.back();
    const size_t start = block.size();
    block.append(text);  // within the capacity: the block's bytes stay where they are
    return std::string_view(block).substr(start, text.size());
}

}  // namespace tolvaro::stats
