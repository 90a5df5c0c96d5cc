// A hash table from texts to the small integers that number them, for the threading, which
// looks up a million Message-IDs and subjects at a time. The texts are not copied: the caller
// keeps them in a vector of views, indexed by their numbers, that outlives the table and may
// grow while it is used. Slots hold a part of the hash, the number and where the text lies, probed
// in a row, so a lookup mostly touches one slot and the text it compares. Texts longer than 4 GB
// are not expected.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolvaro::threads {

class StringIndex {
  public:
    StringIndex(const std::vector<std::string_view>& texts, size_t expected);

    // The number of the text equal to key, or -1.
    int32_t Find(std::string_view key) const;

    // Enters texts[number] unless an equal text is in already; returns the number of the text in
    // the table (number itself when it went in). The hash, when given, is Hash(texts[number]).
    int32_t Add(int32_t number);
    int32_t Add(int32_t number, uint64_t hash);

    static uint64_t Hash(std::string_view text);

    // Hints for a lookup to come, so that a loop over many keys waits for memory once rather
    // than once a key: first the key's slot, a little later the text that slot points to.
    void PrefetchSlot(uint64_t hash) const { __builtin_prefetch(&slots_[hash & mask_]); }
    void PrefetchText(uint64_t hash) const {
        const char* data = slots_[hash & mask_].data;
        if (data != nullptr) __builtin_prefetch(data);
    }

  private:
    // The text's bytes are reached from the slot itself, not through the vector of views: one
    // cache miss less for every lookup that finds its text.
    struct Slot {
        const char* data = nullptr;
        uint32_t size = 0;
        uint32_t tag = 0;     // the high half of the hash
        int32_t number = -1;  // -1: empty
    };

    static bool Holds(const Slot& slot, uint32_t tag, std::string_view key) {
        return slot.tag == tag && slot.size == key.size() &&
               std::string_view(slot.data, slot.size) == key;
    }

    void Grow();

    const std::vector<std::string_view>& texts_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

}  // namespace tolvaro::threads
