// Numbers for texts, in the order they were first given: an open-addressing table of hashes,
// texts and numbers, the texts kept in large blocks that never move. A million distinct subjects
// (an archive without Message-IDs whose subjects all differ) cost a fraction of a node-based
// map's allocations, and a text already numbered is found with one look into the table and one
// at its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvaro::stats {

class TextNumbers {
  public:
    // The text's number: the count of distinct texts given before it was first given.
    int32_t Of(std::string_view text);

  private:
    struct Slot {
        size_t hash = 0;
        std::string_view text;
        int32_t number = -1;  // -1: free
    };
    static constexpr size_t kBlock = 1 << 20;

    void Grow();
    std::string_view Kept(std::string_view text);

    std::vector<Slot> slots_;
    size_t count_ = 0;
    std::vector<std::string> blocks_;
};

}  // namespace tolvaro::stats
