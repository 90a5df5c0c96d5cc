// The found set: the IDs of the messages the last search found, or of the last loaded selection.
// It filters the grid (the found view) and is what a selection file saves. A run collects its
// IDs in a second array, the new set, and hands them over when it ends.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvaro::search {

// A growable array of message IDs: ids.size() is the capacity, count says how many leading
// entries are valid. Capacity starts at 100, grows by 100 when an ID is added to a full array,
// and never shrinks.
struct TDarray {
    static constexpr int32_t kGrowth = 100;
    std::vector<int32_t> ids = std::vector<int32_t>(kGrowth);
    int32_t count = 0;
};

// Every entry over the whole capacity becomes 0; the count becomes 0.
void ClearIDs(TDarray& set);
void AddNewID(TDarray& set, int32_t id);
// The new set's IDs after the found set's, in order (a continued search).
void AppendNewIDs(TDarray& found, const TDarray& added);
// The found set becomes the new set's IDs (a search over all or over the found messages).
void ReplaceByNewIDs(TDarray& found, const TDarray& added);
// Ascending; the order every search leaves behind, on which IsFoundID's quick rejection relies.
void SortIDs(TDarray& set);
// False when the set is empty or its last entry is smaller than the ID; otherwise whether any
// valid entry equals it.
bool IsFoundID(const TDarray& set, int32_t id);

// The valid entries, in order.
std::vector<int32_t> ValidIds(const TDarray& set);

// Replaces the found set by the IDs of a selection file, then sorts it so that a file whose IDs
// are not ascending still shows every listed message. Returns false when the file cannot be
// opened or read; the IDs read up to then stay (none when it could not be opened).
bool LoadSelection(TDarray& found, const std::string& path);

}  // namespace tolvaro::search
