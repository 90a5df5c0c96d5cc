// A hash table from texts to the small integers that number them, for the threading, which
// looks up a million Message-IDs and subjects at a time, and the overview's counting of authors
// and subjects. The texts are not copied: the caller
// keeps them in a vector of views, indexed by their numbers, that outlives the table and may
// grow while it is used. Slots hold a part of the hash, the number and where the text lies, probed
// in a row, so a lookup mostly touches one slot and the text it compares. Texts longer than 4 GB
// are not expected.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolvaro {

class StringIndex {
  public:
    StringIndex(const std::vector<std::string_view>& texts, size_t expected);

    // The number of the text equal to key, or -1.
    int32_t Find(std::string_view key) const;

    // Enters texts[number] unless an equal text is in already; returns the number of the text in
    // the table (number itself when it went in). The hash, when given, is Hash(texts[number]).
    int32_t Add(int32_t number);
    int32_t Add(int32_t number, uint64_t hash);

    // The number of the text equal to key; when there is none, keep() appends a copy of key to
    // the texts and returns its number, under which the copy goes in. One probe either way, and
    // a copy only of a text not met before. The hash is Hash(key).
    template <typename Keep>
    int32_t FindOrKeep(std::string_view key, uint64_t hash, Keep&& keep) {
        if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
        const auto tag = static_cast<uint32_t>(hash >> 32);
        for (size_t i = hash & mask_;; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.number < 0) {
                const int32_t number = keep();
                const std::string_view kept = texts_[number];
                slot = {kept.data(), static_cast<uint32_t>(kept.size()), tag, number,
                        static_cast<uint32_t>(hash)};
                ++used_;
                return number;
            }
            if (Holds(slot, tag, key)) return slot.number;
        }
    }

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
        uint32_t low = 0;     // the low half, so that growing need not hash the texts again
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

}  // namespace tolvaro
