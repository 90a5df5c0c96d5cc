#include "core/search/SelectionFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/store/StoreTestSupport.h"

namespace tolvaro::search {
namespace {

// Each test a directory of its own: tests run side by side in processes of their own, and a
// shared name let one test's tear-down remove another's files.
class SelectionFileTest : public ::testing::Test {
  protected:
    std::string PathOf(const char* name) const { return temp_ / name; }
    std::string BytesOf(const std::string& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    store::testing::TempDir temp_;
    const std::filesystem::path dir_ = temp_ / "";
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
