/*
 * An open-addressed table probed linearly, with a power-of-two size so that a mask picks the slot.
 * Entries are never removed, so an empty slot ends a search.
 */
#include "core/util/StringIndex.h"

#include <functional>

namespace tolvaro {

StringIndex::StringIndex(const std::vector<std::string_view>& texts, size_t expected)
    : texts_(texts) {
    // Leaves room for half as many again: 100 expected texts need 150 slots and get 256.
    size_t capacity = 16;
    while (capacity < expected + expected / 2) capacity *= 2;
    slots_.assign(capacity, Slot{});
    mask_ = capacity - 1;
}

uint64_t StringIndex::Hash(std::string_view text) {
    return std::hash<std::string_view>{}(text);
}

int32_t StringIndex::Find(std::string_view key) const {
    const uint64_t hash = Hash(key);
    const auto tag = static_cast<uint32_t>(hash >> 32);
    // Ends because FindOrKeep grows the table before it passes three quarters full, so an empty
    // slot remains.
    for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
        const Slot& slot = slots_[i];
        if (slot.number < 0) return -1;
        if (Holds(slot, tag, key)) return slot.number;
    }
}

int32_t StringIndex::Add(int32_t number) {
    return Add(number, Hash(texts_[number]));
}

int32_t StringIndex::Add(int32_t number, uint64_t hash) {
    return FindOrKeep(texts_[number], hash, [number] { return number; });
}

void StringIndex::Grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    mask_ = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.number < 0) continue;
        // Rebuilds the full hash from its halves; entries are already distinct, so no texts are
        // compared.
        const uint64_t hash = uint64_t{slot.tag} << 32 | slot.low;
        size_t i = hash & mask_;
        while (slots_[i].number >= 0) i = (i + 1) & mask_;
        slots_[i] = slot;
    }
}

}  // namespace tolvaro
