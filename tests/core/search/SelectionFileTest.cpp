#include "core/search/SelectionFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace tolvaro::search {
namespace {

class SelectionFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tolvaro-sel-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string PathOf(const char* name) const { return (dir_ / name).string(); }
    std::string BytesOf(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    std::filesystem::path dir_;
};

TEST_F(SelectionFileTest, WritesLittleEndianIdsWithoutHeader) {
    const std::string path = PathOf("hledani.sel");
    ASSERT_TRUE(WriteSelectionFile(path, {3, 7, 260}));
    EXPECT_EQ(BytesOf(path), std::string("\x03\0\0\0\x07\0\0\0\x04\x01\0\0", 12));

    std::vector<int32_t> ids;
    ASSERT_TRUE(ReadSelectionFile(path, ids));
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7, 260}));
}

TEST_F(SelectionFileTest, ReadsWholeRecordsOnlyAndKeepsOrder) {
    const std::string path = PathOf("odd.sel");
    std::ofstream(path, std::ios::binary) << std::string("\x09\0\0\0\x04\0\0\0\xFF\xFF", 10);
    std::vector<int32_t> ids;
    ASSERT_TRUE(ReadSelectionFile(path, ids));
    EXPECT_EQ(ids, (std::vector<int32_t>{9, 4}));

    std::ofstream(PathOf("empty.sel"), std::ios::binary);
    ids.clear();
    EXPECT_TRUE(ReadSelectionFile(PathOf("empty.sel"), ids));
    EXPECT_TRUE(ids.empty());

    EXPECT_FALSE(ReadSelectionFile(PathOf("missing.sel"), ids));
    EXPECT_FALSE(WriteSelectionFile((dir_ / "no" / "dir.sel").string(), {1}));
}

TEST_F(SelectionFileTest, FoundIdRejectsAboveTheLastEntry) {
    const std::vector<int32_t> ascending = {3, 7, 9};
    EXPECT_TRUE(IsFoundId(ascending, 7));
    EXPECT_FALSE(IsFoundId(ascending, 8));
    EXPECT_FALSE(IsFoundId(ascending, 10));
    EXPECT_FALSE(IsFoundId({}, 1));
    // Not ascending, as a loaded file may be: 9 lies above the last entry and is refused.
    EXPECT_TRUE(IsFoundId({9, 4}, 4));
    EXPECT_FALSE(IsFoundId({9, 4}, 9));
}

}  // namespace
}  // namespace tolvaro::search

namespace tolvaro::search {
namespace {

TEST(FoundIdFilterTest, AgreesWithIsFoundId) {
    const std::vector<std::vector<int32_t>> sets = {{}, {5}, {3, 7, 9}, {9, 4}, {2, 2, 8, 1}};
    for (const auto& set : sets) {
        const auto accepts = FoundIdFilter(set);
        for (int32_t id = -1; id <= 11; ++id) EXPECT_EQ(accepts(id), IsFoundId(set, id)) << id;
    }
}

}  // namespace
}  // namespace tolvaro::search
