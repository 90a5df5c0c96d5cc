// A hash table from texts to the small integers that number them, for the threading, which
// looks up a million Message-IDs and subjects at a time. The texts are not copied: the caller
// keeps them in a vector of views, indexed by their numbers, that outlives the table and may
// grow while it is used. Slots are 8 bytes (a part of the hash and the number), probed in a
// row, so a lookup mostly touches one cache line and the text it compares.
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
    // the table (number itself when it went in).
    int32_t Add(int32_t number);

  private:
    struct Slot {
        uint32_t tag = 0;     // the high half of the hash
        int32_t number = -1;  // -1: empty
    };

    static uint64_t Hash(std::string_view text);
    void Grow();

    const std::vector<std::string_view>& texts_;
    std::vector<Slot> slots_;
    size_t mask_ = 0;
    size_t used_ = 0;
};

}  // namespace tolvaro::threads
