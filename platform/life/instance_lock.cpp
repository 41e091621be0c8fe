// One copy of the game at a time: the running copy holds an exclusive lock on a
// file of its user's, in a folder nobody else can write to. The lock is a record
// lock of the process itself (fcntl), not of the open file: a child the process
// forks (the system's message box runs in one) does not share it, and the kernel
// drops it with the game, so neither a crash nor a box left behind by a killed
// game keeps the next copy from starting.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/life/life.h"
#include "platform/platform.h"

namespace kit {

namespace {
int lock_fd = -1;
bool refused_by_other_copy = false;

bool lock_whole_file(int fd, short type) {
    struct flock whole {};
    whole.l_type = type;
    whole.l_whence = SEEK_SET; // from the start, to the end of the file
    return fcntl(fd, F_SETLK, &whole) == 0;
}
} // namespace

bool take_lock_file(const std::string &path) {
    refused_by_other_copy = false;
    if (lock_fd >= 0) return true;
    if (path.empty()) return true; // no private place: better two copies than none
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return true; // no place for a lock file must not keep the game from running
    if (!lock_whole_file(fd, F_WRLCK)) {
        close(fd);
        refused_by_other_copy = true;
        return false;
    }
    lock_fd = fd;
    return true;
}

bool another_copy_holds_lock() {
    return refused_by_other_copy;
}

void release_lock_file(const std::string &path, bool remove) {
    if (lock_fd < 0) return;
    if (remove && !path.empty()) unlink(path.c_str());
    lock_whole_file(lock_fd, F_UNLCK);
    close(lock_fd);
    lock_fd = -1;
}

namespace {

// A folder only this user can write to: theirs, and closed to the group and to
// others. In a folder anyone may write to (/tmp), another user could create the
// lock first and keep the game from ever starting.
bool private_folder(const std::string &folder) {
    struct stat st;
    return !folder.empty() && folder[0] == '/' && stat(folder.c_str(), &st) == 0 &&
           S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 && access(folder.c_str(), W_OK) == 0;
}

std::string from_environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// The session's runtime folder, else the user's cache folder ($XDG_CACHE_HOME,
// then ~/.cache; made when missing, as the convention allows), else the game
// folder itself.
std::string lock_folder() {
    std::string runtime = from_environment("XDG_RUNTIME_DIR");
    if (private_folder(runtime)) return runtime;
    std::string home = from_environment("HOME");
    for (std::string cache :
         {from_environment("XDG_CACHE_HOME"), home.empty() ? home : home + "/.cache"}) {
        if (cache.empty() || cache[0] != '/') continue;
        mkdir(cache.c_str(), 0700);
        if (private_folder(cache)) return cache;
    }
    char here[4096];
    if (getcwd(here, sizeof here) && private_folder(here)) return here;
    return "";
}

} // namespace

std::string lock_file_path(const std::string &suffix) {
    std::string folder = lock_folder();
    if (folder.empty()) return "";
    std::string name = "zoruteka-" + std::to_string(getuid()) + suffix;
    return (folder == "/" ? "" : folder) + "/." + name + ".lock";
}

} // namespace kit

bool kit_another_copy_running() {
    return kit::another_copy_holds_lock();
}
