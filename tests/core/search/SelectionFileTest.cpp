/*
 * Checks that a selection file is a bare run of 32-bit little-endian ids. One test writes ids,
 * compares the raw bytes and reads them back; the other gives the reader hand-made files and both
 * functions bad paths. The fixture makes a scratch directory before each test and removes it
 * afterwards.
 */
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
    // 260 is 0x0104, so its record is 04 01 00 00. The explicit length of 12 keeps the zero bytes,
    // at which a plain C string would end.
    EXPECT_EQ(BytesOf(path), std::string("\x03\0\0\0\x07\0\0\0\x04\x01\0\0", 12));

    std::vector<int32_t> ids;
    ASSERT_TRUE(ReadSelectionFile(path, ids));
    EXPECT_EQ(ids, (std::vector<int32_t>{3, 7, 260}));
}

TEST_F(SelectionFileTest, ReadsWholeRecordsOnlyAndKeepsOrder) {
    const std::string path = PathOf("odd.sel");
    // Ten bytes are the records 9 and 4 plus two left over. The temporary stream closes at the end
    // of the statement, so the bytes are on disk before the read.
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

}  // namespace
}  // namespace tolvaro::search
