/*
 * Checks the list of message ids that a search leaves behind. Ids stay in the order they were
 * added until the list is sorted, yet the membership test compares with the last entry first and
 * so relies on ascending order. That is why loading a selection from disk sorts it in memory, and
 * why the separate filter must give the same answers as the set, even for unsorted lists.
 */
#include "core/search/FoundSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/search/SelectionFile.h"

namespace tolvaro::search {
namespace {

TEST(FoundSetTest, AddsAppendsClearsAndSorts) {
    FoundSet found({3, 7});
    found.Append(FoundSet({9, 1}));
    EXPECT_EQ(found.Ids(), (std::vector<int32_t>{3, 7, 9, 1}));
    found.Sort();
    EXPECT_EQ(found.Ids(), (std::vector<int32_t>{1, 3, 7, 9}));

    FoundSet big;
    // Added in descending order, so the checks on front and back fail without a real sort.
    for (int32_t id = 250; id > 0; --id) big.Add(id);
    found = big;
    EXPECT_EQ(found.Count(), 250);
    found.Sort();
    EXPECT_EQ(found.Ids().front(), 1);
    EXPECT_EQ(found.Ids().back(), 250);

    found.Clear();
    EXPECT_EQ(found.Count(), 0);
    EXPECT_TRUE(found.Empty());
}

TEST(FoundSetTest, ContainsRejectsAboveTheLastEntry) {
    EXPECT_FALSE(FoundSet().Contains(0));
    const FoundSet set({3, 7, 9});
    for (const auto& [id, expected] : std::vector<std::pair<int32_t, bool>>{
             {7, true}, {8, false}, {10, false}, {3, true}, {0, false}}) {
        EXPECT_EQ(set.Contains(id), expected) << id;
    }
    // Not ascending, as a loaded file may be: 9 lies above the last entry and is refused
    // without a look.
    const FoundSet unsorted({9, 4});
    EXPECT_FALSE(unsorted.Contains(9));
    EXPECT_TRUE(unsorted.Contains(4));
}

TEST(FoundSetTest, FilterAgreesWithContains) {
    // In {2, 2, 8, 1} the last entry is 1, so 2 and 8 are refused although present; the filter
    // must refuse them too.
    const std::vector<std::vector<int32_t>> sets = {{}, {5}, {3, 7, 9}, {9, 4}, {2, 2, 8, 1}};
    for (const auto& set : sets) {
        const auto accepts = FoundIdFilter(set);
        for (int32_t id = -1; id <= 11; ++id)
            EXPECT_EQ(accepts(id), FoundSet(set).Contains(id)) << id;
    }
}

TEST(FoundSetTest, ALoadedSelectionIsSortedAndTheFileKept) {
    // The process id keeps test runs at the same time apart.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tolvaro-found-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "vyber.sel").string();
    ASSERT_TRUE(WriteSelectionFile(path, {9, 4, 4}));

    // Not empty beforehand, to show that loading replaces the ids.
    FoundSet found({1, 2, 3});
    ASSERT_TRUE(LoadSelection(found, path));
    EXPECT_EQ(found.Ids(), (std::vector<int32_t>{4, 4, 9}));
    // In the order of the file 4 would be last and 9 refused.
    EXPECT_TRUE(found.Contains(9));
    std::vector<int32_t> onDisk;
    ASSERT_TRUE(ReadSelectionFile(path, onDisk));
    EXPECT_EQ(onDisk, (std::vector<int32_t>{9, 4, 4}));

    // A failed load empties the set and does not keep the former ids.
    EXPECT_FALSE(LoadSelection(found, (dir / "missing.sel").string()));
    EXPECT_EQ(found.Count(), 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvaro::search
