#include "core/session/OpenMark.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tolvaro::session {
namespace {

// A directory this user owns, that is no symbolic link and that nobody else may enter: under
// /tmp anybody could have made the name first.
bool IsPrivateDirectory(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string PrivateDirectory(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsPrivateDirectory(path) ? path : std::string();
}

}  // namespace

std::string OpenMarkDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        const std::string made = PrivateDirectory(std::string(runtime) + "/tolvaro");
        if (!made.empty()) return made;
    }
    return PrivateDirectory("/tmp/tolvaro-" + std::to_string(::geteuid()));
}

OpenMark OpenMark::Take(const std::string& databasePath) {
    OpenMark mark;
    struct stat database {};
    if (::stat(databasePath.c_str(), &database) != 0) return mark;
    const std::string directory = OpenMarkDirectory();
    if (directory.empty()) return mark;
    const std::string name = directory + "/" + std::to_string(database.st_dev) + "-" +
                             std::to_string(database.st_ino) + ".open";
    FileDescriptor lock(::open(name.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.IsOpen()) return mark;
    // Alone means nobody else holds it; then the shared lock lets the next window see this one.
    // The two steps leave a moment in which two windows opening at once both find none.
    if (::flock(lock.Get(), LOCK_EX | LOCK_NB) != 0) mark.openElsewhere_ = errno == EWOULDBLOCK;
    if (::flock(lock.Get(), LOCK_SH) != 0) return OpenMark{};
    mark.lock_ = std::move(lock);
    return mark;
}

}  // namespace tolvaro::session
