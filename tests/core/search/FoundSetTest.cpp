#include "core/search/FoundSet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/search/SelectionFile.h"

namespace tolvaro::search {
namespace {

TDarray SetOf(const std::vector<int32_t>& ids) {
    TDarray set;
    for (int32_t id : ids) AddNewID(set, id);
    return set;
}

TEST(FoundSetTest, GrowsByAHundredAndNeverShrinks) {
    TDarray set;
    EXPECT_EQ(set.ids.size(), 100u);
    for (int32_t id = 1; id <= 101; ++id) AddNewID(set, id);
    EXPECT_EQ(set.count, 101);
    EXPECT_EQ(set.ids.size(), 200u);
    ClearIDs(set);
    EXPECT_EQ(set.count, 0);
    EXPECT_EQ(set.ids.size(), 200u);
    EXPECT_EQ(set.ids[100], 0);
}

TEST(FoundSetTest, AppendsReplacesAndSorts) {
    TDarray found = SetOf({3, 7});
    const TDarray added = SetOf({9, 1});

    AppendNewIDs(found, added);
    EXPECT_EQ(ValidIds(found), (std::vector<int32_t>{3, 7, 9, 1}));
    SortIDs(found);
    EXPECT_EQ(ValidIds(found), (std::vector<int32_t>{1, 3, 7, 9}));

    TDarray big;
    for (int32_t id = 250; id > 0; --id) AddNewID(big, id);
    ReplaceByNewIDs(found, big);
    EXPECT_EQ(found.count, 250);
    EXPECT_EQ(found.ids.size(), 250u);
    SortIDs(found);
    EXPECT_EQ(found.ids[0], 1);
    EXPECT_EQ(found.ids[249], 250);

    ReplaceByNewIDs(found, TDarray{});
    EXPECT_EQ(found.count, 0);
    EXPECT_EQ(found.ids.size(), 250u);
}

TEST(FoundSetTest, IsFoundIdRejectsAboveTheLastEntry) {
    const TDarray empty;
    EXPECT_FALSE(IsFoundID(empty, 0));
    const TDarray set = SetOf({3, 7, 9});
    for (const auto& [id, expected] : std::vector<std::pair<int32_t, bool>>{
             {7, true}, {8, false}, {10, false}, {3, true}, {0, false}}) {
        EXPECT_EQ(IsFoundID(set, id), expected) << id;
    }
    // Not ascending: 9 lies above the last entry and is refused without a look.
    const TDarray unsorted = SetOf({9, 4});
    EXPECT_FALSE(IsFoundID(unsorted, 9));
    EXPECT_TRUE(IsFoundID(unsorted, 4));
}

TEST(FoundSetTest, ALoadedSelectionIsSortedAndTheFileKept) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tolvaro-found-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "vyber.sel").string();
    ASSERT_TRUE(WriteSelectionFile(path, {9, 4, 4}));

    TDarray found = SetOf({1, 2, 3});
    ASSERT_TRUE(LoadSelection(found, path));
    EXPECT_EQ(ValidIds(found), (std::vector<int32_t>{4, 4, 9}));
    EXPECT_TRUE(IsFoundID(found, 9));
    std::vector<int32_t> onDisk;
    ASSERT_TRUE(ReadSelectionFile(path, onDisk));
    EXPECT_EQ(onDisk, (std::vector<int32_t>{9, 4, 4}));

    EXPECT_FALSE(LoadSelection(found, (dir / "missing.sel").string()));
    EXPECT_EQ(found.count, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tolvaro::search
