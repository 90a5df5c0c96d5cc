#include "core/search/FoundSet.h"

#include <algorithm>

#include "core/search/SelectionFile.h"

namespace tolvaro::search {

namespace {

void GrowToAtLeast(TDarray& set, int32_t capacity) {
    if (static_cast<int32_t>(set.ids.size()) < capacity) set.ids.resize(capacity);
}

}  // namespace

void ClearIDs(TDarray& set) {
    std::fill(set.ids.begin(), set.ids.end(), 0);
    set.count = 0;
}

void AddNewID(TDarray& set, int32_t id) {
    if (set.count == static_cast<int32_t>(set.ids.size())) {
        set.ids.resize(set.ids.size() + TDarray::kGrowth);
    }
    set.ids[set.count] = id;
    ++set.count;
}

void AppendNewIDs(TDarray& found, const TDarray& added) {
    GrowToAtLeast(found, found.count + added.count);
    std::copy_n(added.ids.begin(), added.count, found.ids.begin() + found.count);
    found.count += added.count;
}

void ReplaceByNewIDs(TDarray& found, const TDarray& added) {
    ClearIDs(found);
    GrowToAtLeast(found, added.count);
    std::copy_n(added.ids.begin(), added.count, found.ids.begin());
    found.count = added.count;
}

void SortIDs(TDarray& set) {
    std::sort(set.ids.begin(), set.ids.begin() + set.count);
}

bool IsFoundID(const TDarray& set, int32_t id) {
    if (set.count == 0 || set.ids[set.count - 1] < id) return false;
    return std::find(set.ids.begin(), set.ids.begin() + set.count, id) !=
           set.ids.begin() + set.count;
}

std::vector<int32_t> ValidIds(const TDarray& set) {
    return {set.ids.begin(), set.ids.begin() + set.count};
}

bool LoadSelection(TDarray& found, const std::string& path) {
    ClearIDs(found);
    std::vector<int32_t> read;
    const bool ok = ReadSelectionFile(path, read);
    for (const int32_t id : read) AddNewID(found, id);
    SortIDs(found);
    return ok;
}

}  // namespace tolvaro::search
