/*
 * Checks when an owner closes its descriptor: at the end of its scope, on an explicit close and
 * when another owner is assigned over it; a move passes the descriptor on still open. The checks
 * ask the system about the bare number, so nothing else may open a file in between and be given
 * the same one.
 */
#include "core/util/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <utility>

namespace tolvaro {
namespace {

bool IsOpenInProcess(int fd) {
    // Reading the descriptor flags changes nothing and fails for a number that is not open.
    return ::fcntl(fd, F_GETFD) != -1;
}

int OpenDevNull() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    return fd;
}

TEST(FileDescriptorTest, ClosesWhenItGoes) {
    const int fd = OpenDevNull();
    {
        const FileDescriptor owner(fd);
        EXPECT_TRUE(owner.IsOpen());
        EXPECT_EQ(owner.Get(), fd);
    }
    EXPECT_FALSE(IsOpenInProcess(fd));
}

TEST(FileDescriptorTest, CloseAnswersOnceAndLeavesNone) {
    FileDescriptor owner(OpenDevNull());
    const int fd = owner.Get();
    EXPECT_TRUE(owner.Close());
    EXPECT_FALSE(owner.IsOpen());
    EXPECT_FALSE(IsOpenInProcess(fd));
    // With nothing left to close the answer is still true, as for an owner of -1.
    EXPECT_TRUE(owner.Close());
    EXPECT_TRUE(FileDescriptor(-1).Close());
}

TEST(FileDescriptorTest, AMoveHandsTheDescriptorOn) {
    FileDescriptor first(OpenDevNull());
    const int fd = first.Get();
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.IsOpen());  // NOLINT(bugprone-use-after-move): a moved-from owner is empty
    EXPECT_EQ(second.Get(), fd);
    FileDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.Get(), fd);
    EXPECT_TRUE(IsOpenInProcess(fd));
    third = FileDescriptor();
    EXPECT_FALSE(IsOpenInProcess(fd));
}

}  // namespace
}  // namespace tolvaro
