// One copy of the game at a time: the running copy holds an exclusive lock on a
// file of its user's. The kernel drops the lock with the process, so a copy that
// crashed never keeps the next one from starting.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/headless.h"
#include "platform/platform_internal.h"

namespace kit {

namespace {
int lock_fd = -1;
}

bool take_instance_lock() {
    if (lock_fd >= 0) return true;
    std::string path = instance_lock_path();
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true; // no place for a lock file must not keep the game from running
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    lock_fd = fd;
    return true;
}

void release_instance_lock() {
    if (lock_fd < 0) return;
    // The game's own lock file stays: removing it could let two copies lock two files.
    if (headless()) unlink(instance_lock_path().c_str());
    flock(lock_fd, LOCK_UN);
    close(lock_fd);
    lock_fd = -1;
}

} // namespace kit

std::string instance_lock_path() {
    const char *dir = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = dir && *dir && access(dir, W_OK) == 0 ? dir : "/tmp";
    std::string name = "zoruteka-" + std::to_string(getuid());
    // Tests and tools get a lock of their own, so that a game running beside them
    // (or another test run) does not turn them away.
    if (kit::headless()) name += "-headless-" + std::to_string(getpid());
    return folder + "/" + name + ".lock";
}
