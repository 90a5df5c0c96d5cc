// The found set: the IDs of the messages the last search found, or of the last loaded selection.
// It filters the grid (the found view) and is what a selection file saves. A run collects its
// IDs in a set of its own and hands them over when it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvaro::search {

class FoundSet {
  public:
    FoundSet() = default;
    explicit FoundSet(std::vector<int32_t> ids) : ids_(std::move(ids)) {}

    int32_t Count() const { return static_cast<int32_t>(ids_.size()); }
    bool Empty() const { return ids_.empty(); }
    // The IDs in the order they were added or sorted into.
    const std::vector<int32_t>& Ids() const { return ids_; }

    void Clear() { ids_.clear(); }
    void Add(int32_t id) { ids_.push_back(id); }
    // The other set's IDs after these, in order (a continued search).
    void Append(const FoundSet& other);
    // Ascending; the order every search leaves behind, on which Contains's quick rejection
    // relies.
    void Sort();
    // False when the set is empty or its last entry is smaller than the ID; otherwise whether
    // any entry equals it.
    bool Contains(int32_t id) const;

    friend bool operator==(const FoundSet&, const FoundSet&) = default;

  private:
    std::vector<int32_t> ids_;
};

// The same test as FoundSet::Contains over these IDs, answered by a binary search over a sorted
// copy, so that filtering a large table by a large set stays fast.
std::function<bool(int32_t)> FoundIdFilter(std::vector<int32_t> ids);

// Replaces the found set by the IDs of a selection file, then sorts it so that a file whose IDs
// are not ascending still shows every listed message. Returns false when the file cannot be
// opened or read; the IDs read up to then stay (none when it could not be opened).
bool LoadSelection(FoundSet& found, const std::string& path);

}  // namespace tolvaro::search
