/*
 * Checks that a mark taken on a database file tells whether another live mark holds the same file.
 * The fixture points XDG_RUNTIME_DIR to a private directory, so the marks never mix with those of
 * programs in use. A mark counts for as long as its object lives, so the tests steer the answers
 * by scopes, by a reset and by temporaries.
 */
#include "core/session/OpenMark.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace tolvaro::session {
namespace {
namespace fs = std::filesystem;

class OpenMarkTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("tolvaro-mark-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "runtime");
        ::chmod((dir_ / "runtime").c_str(), 0700);
        // The value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) oldRuntime_ = old;
        ::setenv("XDG_RUNTIME_DIR", (dir_ / "runtime").c_str(), 1);
    }
    void TearDown() override {
        // An unset variable is removed again and not set to an empty text, which is a different
        // state.
        if (oldRuntime_)
            ::setenv("XDG_RUNTIME_DIR", oldRuntime_->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        fs::remove_all(dir_);
    }

    std::string Database(const char* name) const {
        const std::string path = (dir_ / name).string();
        // The content need not be a database; the marks are about the file itself.
        std::ofstream(path) << "x";
        return path;
    }

    fs::path dir_;
    std::optional<std::string> oldRuntime_;
};

TEST_F(OpenMarkTest, ASecondWindowOnTheSameFileIsTold) {
    const std::string konf = Database("konf.db");
    // Held in an optional so that it can be released in the middle of the test.
    std::optional<OpenMark> first = OpenMark::Take(konf);
    EXPECT_FALSE(first->OpenElsewhere());
    EXPECT_EQ(OpenMarkDirectory(), (dir_ / "runtime" / "tolvaro").string());

    // Another name of the same file is the same database; another file is not.
    fs::create_hard_link(konf, dir_ / "alias.db");
    // A hard link has another path but the same file, so comparing paths would miss it. The
    // temporary mark ends with the statement and does not disturb the next check.
    EXPECT_TRUE(OpenMark::Take((dir_ / "alias.db").string()).OpenElsewhere());
    EXPECT_FALSE(OpenMark::Take(Database("other.db")).OpenElsewhere());

    {
        const OpenMark second = OpenMark::Take(konf);
        EXPECT_TRUE(second.OpenElsewhere());
        // Releasing the first mark must not clear the second one's: a third still finds the file
        // open, and finds it free once the scope ends.
        first.reset();
        EXPECT_TRUE(OpenMark::Take(konf).OpenElsewhere());
    }
    EXPECT_FALSE(OpenMark::Take(konf).OpenElsewhere());
}

// A directory that others may enter is not used for the marks: anyone could have put files
// there.
TEST_F(OpenMarkTest, ADirectoryOpenToOthersIsNotUsed) {
    fs::create_directories(dir_ / "runtime" / "tolvaro");
    ::chmod((dir_ / "runtime" / "tolvaro").c_str(), 0755);
    // The runtime directory itself stays at 0700; the mode 0755 of the inner one is enough to have
    // it passed over.
    EXPECT_NE(OpenMarkDirectory(), (dir_ / "runtime" / "tolvaro").string());

    const std::string konf = Database("konf.db");
    EXPECT_FALSE(OpenMark::Take(konf).OpenElsewhere());
    // A database that does not exist gives a mark that reports nobody, not an exception.
    EXPECT_FALSE(OpenMark::Take((dir_ / "missing.db").string()).OpenElsewhere());
}

}  // namespace
}  // namespace tolvaro::session
