// Numbers for texts, in the order they were first given: the shared StringIndex over copies of
// the texts kept in large blocks that never move. A million distinct subjects (an archive without
// Message-IDs whose subjects all differ) cost a fraction of a node-based map's allocations, and a
// text already numbered is found with one look into the table and one at its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/StringIndex.h"

namespace tolvaro::stats {

class TextNumbers {
  public:
    TextNumbers() = default;
    // The index refers to texts_: a copy would look into the original's.
    TextNumbers(const TextNumbers&) = delete;
    TextNumbers& operator=(const TextNumbers&) = delete;

    // The text's number: the count of distinct texts given before it was first given.
    int32_t Of(std::string_view text);

  private:
    static constexpr size_t kBlock = 1 << 20;
    static constexpr size_t kFirstTexts = 512;

    std::string_view Kept(std::string_view text);

    std::vector<std::string> blocks_;
    std::vector<std::string_view> texts_;  // by number, into blocks_
    StringIndex index_{texts_, kFirstTexts};
};

}  // namespace tolvaro::stats
