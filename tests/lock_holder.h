// Another process holding, or trying, the game's instance lock: a record lock on
// the whole file (a lock of the process, which a process cannot hold against
// itself, so the other copy must be another process).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace lock_holder {

inline bool lock_whole(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return fcntl(fd, F_SETLK, &whole) == 0;
}

// A child that holds the lock on `path` until it is killed (another copy of the
// game); -1 when it could not take it.
inline pid_t hold_elsewhere(const std::string &path) {
    int ready[2];
    if (pipe(ready) != 0) return -1;
    pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
        char held = fd >= 0 && lock_whole(fd) ? 1 : 0;
        if (write(ready[1], &held, 1) != 1) _exit(1);
        if (!held) _exit(1);
        alarm(60); // never outlives a test that forgot it
        for (;;)
            pause();
    }
    close(ready[1]);
    char held = 0;
    bool told = child > 0 && read(ready[0], &held, 1) == 1;
    close(ready[0]);
    if (told && held) return child;
    if (child > 0) waitpid(child, nullptr, 0);
    return -1;
}

inline void end(pid_t child) {
    if (child <= 0) return;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// Whether another process could take the lock on `path` now.
inline bool free_for_another_process(const std::string &path) {
    pid_t child = fork();
    if (child == 0) {
        int fd = open(path.c_str(), O_RDWR);
        if (fd < 0) _exit(errno == ENOENT ? 0 : 1); // no file left: nothing holds it
        _exit(lock_whole(fd) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

} // namespace lock_holder
