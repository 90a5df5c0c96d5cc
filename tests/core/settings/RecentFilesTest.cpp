/*
 * Checks the recent files list, the shortening of its captions and the storing of directories in
 * an ini file. The list and the shortening are tested purely in memory, with a measuring function
 * passed in so that no font is needed. The directory tests go through real files: WritePath must
 * save on its own, since ReadPath is given nothing but the file's path, and a failed save has to
 * surface as a UserError.
 */
#include "core/settings/RecentFiles.h"

#include <sys/stat.h>

#include <vector>

#include "TempDirTest.h"
#include "core/util/UserError.h"

namespace tolvaro::settings {
namespace {

using Strings = std::vector<std::string>;

TEST(RecentFilesTest, AddRecentFileRules) {
    struct Case {
        const char* name;
        Strings before;  // added from the last to the first, so the list starts as written
        std::string added;
        bool changed;
        Strings after;
    };
    // The list holds four paths with the newest first. A path matching the top entry, ignoring
    // case, returns false and leaves the list alone; a match further down moves up with its stored
    // spelling. Case folding covers "Č" but not Cyrillic "Д". The bytes E8 and C8 are a case pair
    // in Windows-1250, but as they are not valid UTF-8 here they count as different paths.
    const std::vector<Case> cases = {
        {"new path on an empty list", {}, "/a.db", true, {"/a.db"}},
        {"top again changes nothing", {"/a.db", "/b.db"}, "/A.DB", false, {"/a.db", "/b.db"}},
        {"third moves up",
         {"/a.db", "/b.db", "/c.db", "/d.db"},
         "/c.db",
         true,
         {"/c.db", "/a.db", "/b.db", "/d.db"}},
        {"a fifth pushes the oldest off",
         {"/a.db", "/b.db", "/c.db", "/d.db"},
         "/e.db",
         true,
         {"/e.db", "/a.db", "/b.db", "/c.db"}},
        {"found lower keeps its spelling",
         {"/a.db", "/Data/Konf.db"},
         "/DATA/konf.DB",
         true,
         {"/Data/Konf.db", "/a.db"}},
        {"accented letters fold",
         {"/x.db", "/data/Čech.db"},
         "/data/čECH.db",
         true,
         {"/data/Čech.db", "/x.db"}},
        {"letters outside the code page do not fold",
         {"/data/д.db"},
         "/data/Д.db",
         true,
         {"/data/Д.db", "/data/д.db"}},
        {"bytes that are not UTF-8 stay",
         {"/data/\xE8.db"},
         "/data/\xC8.db",
         true,
         {"/data/\xC8.db", "/data/\xE8.db"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecentFiles recent;
        // Each added path goes to the top, so adding in reverse leaves the list in the written
        // order.
        for (auto it = c.before.rbegin(); it != c.before.rend(); ++it) recent.AddRecentFile(*it);
        ASSERT_EQ(recent.Paths(), c.before);
        EXPECT_EQ(recent.AddRecentFile(c.added), c.changed);
        EXPECT_EQ(recent.Paths(), c.after);
    }
}

TEST(RecentFilesTest, CaptionNumbersTheEntry) {
    EXPECT_EQ(RecentFileCaption(3, ".../konf.db"), "&3  .../konf.db");
}

int OnePixelPerByte(const std::string& text) {
    return static_cast<int>(text.size());
}

TEST(RecentFilesMinimizeNameTest, ShortensStepByStepUntilItFits) {
    std::vector<std::string> measured;
    // Width 0 rejects every form, which exposes the whole sequence. The second form is longer than
    // the original, 16 bytes against 14, and is still measured. The bare file name is the last
    // resort and is returned without being measured.
    const std::string name = MinimizeName("/a/b/c/konf.db", 0, [&](const std::string& text) {
        measured.push_back(text);
        return OnePixelPerByte(text);
    });
    EXPECT_EQ(name, "konf.db");
    EXPECT_EQ(measured, (Strings{"/a/b/c/konf.db", "/.../b/c/konf.db", "/.../c/konf.db",
                                 "/.../konf.db", ".../konf.db"}));
}

TEST(RecentFilesMinimizeNameTest, StopsAtTheFirstFormThatFits) {
    struct Case {
        const char* path;
        int width;
        const char* expected;
    };
    // A form fits when its width equals the limit: the full path is 25 bytes, so 25 keeps it and
    // 24 drops the first directory. A relative path never gains a leading slash, and the bare name
    // is returned even when it is too wide.
    const std::vector<Case> cases = {
        {"/home/petr/archiv/konf.db", 25, "/home/petr/archiv/konf.db"},
        {"/home/petr/archiv/konf.db", 24, "/.../petr/archiv/konf.db"},
        {"/home/petr/archiv/konf.db", 23, "/.../archiv/konf.db"},
        {"/home/petr/archiv/konf.db", 18, "/.../konf.db"},
        {"/home/petr/archiv/konf.db", 11, ".../konf.db"},
        {"/home/petr/archiv/konf.db", 10, "konf.db"},
        {"/home/petr/archiv/konf.db", 3, "konf.db"},
        {"archiv/konf.db", 13, ".../konf.db"},
        {"/konf.db", 7, "konf.db"},
        {"konf.db", 1, "konf.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MinimizeName(c.path, c.width, OnePixelPerByte), c.expected)
            << c.path << " in " << c.width;
}

using RecentFilesPathTest = TempDirTest;

TEST_F(RecentFilesPathTest, ReadsTheStoredDirectoryOrTheFallback) {
    const std::string path = PathOf("tolvaro.ini");
    EXPECT_EQ(ReadPath(path, "DataPath", "/home/petr"), "/home/petr");

    WriteBytes(path, "[View]\nToolBar=0\n[Path]\nNewsFile=\n");
    WritePath(path, "DataPath", "/data/archiv/");
    // The root keeps its slash although other paths lose a trailing one; stripped, it would be
    // stored empty and read back as the fallback, as NewsFile does.
    WritePath(path, "Selection", "/");
    EXPECT_EQ(ReadPath(path, "datapath", "/home/petr"), "/data/archiv");
    EXPECT_EQ(ReadPath(path, "Selection", "/home/petr"), "/");
    EXPECT_EQ(ReadPath(path, "NewsFile", "/home/petr"), "/home/petr");
    EXPECT_EQ(BytesOf(path),
              "[View]\nToolBar=0\n[Path]\nNewsFile=\nDataPath=/data/archiv\nSelection=/\n");
}

TEST_F(RecentFilesPathTest, FailedWriteThrowsSettingsNotSaved) {
    const std::string path = PathOf("tolvaro.ini");
    WriteBytes(path, "");
    ::chmod(path.c_str(), 0444);
    // Catching the exception by hand lets the test compare the failure code and path, which
    // EXPECT_THROW would not show.
    try {
        WritePath(path, "DataPath", "/data");
        FAIL() << "a read-only file was written";
    } catch (const UserError& error) {
        EXPECT_EQ(error.Details(), Failure(FailureCode::SettingsNotSaved, path));
    }
}

}  // namespace
}  // namespace tolvaro::settings
