/*
 * Keeps message IDs as a plain list, duplicates included, which is in order only after Sort.
 * FoundIdFilter works on its own copy, so later changes to a set do not reach it.
 */
#include "core/search/FoundSet.h"

#include <algorithm>

#include "core/search/SelectionFile.h"

namespace tolvaro::search {

void FoundSet::Append(const FoundSet& other) {
    ids_.insert(ids_.end(), other.ids_.begin(), other.ids_.end());
}

void FoundSet::Sort() {
    std::sort(ids_.begin(), ids_.end());
}

bool FoundSet::Contains(int32_t id) const {
    if (ids_.empty() || ids_.back() < id) return false;
    return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
}

std::function<bool(int32_t)> FoundIdFilter(std::vector<int32_t> ids) {
    if (ids.empty()) return [](int32_t) { return false; };
    // Taken before sorting, so that unsorted IDs answer as in Contains: with 9, 3 the last is 3
    // and 9 is rejected.
    const int32_t last = ids.back();
    std::sort(ids.begin(), ids.end());
    return [last, sorted = std::move(ids)](int32_t id) {
        return id <= last && std::binary_search(sorted.begin(), sorted.end(), id);
    };
}

bool LoadSelection(FoundSet& found, const std::string& path) {
    std::vector<int32_t> read;
    const bool ok = ReadSelectionFile(path, read);
    found = FoundSet(std::move(read));
    found.Sort();
    return ok;
}

}  // namespace tolvaro::search
