#include "platform/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

std::string folder_of(const std::string &path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool write_all(int fd, const void *data, size_t size) {
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

int open_new_file(const std::string &name) {
    return open(name.c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
}

// The temporary file beside `path`, created anew. One fixed name: a write cut
// short (the game killed, the machine off) leaves at most this one file, which the
// next write replaces. A stale file, pipe or link there is removed, never opened;
// a stale empty folder too. Only when something stays there that is not ours to
// remove (a folder with files in it) does a numbered name stand in, so the save
// still goes through.
int create_temporary(const std::string &path, std::string &temp) {
    for (int n = 1; n <= 9; ++n) {
        temp = path + ".tmp" + (n == 1 ? "" : std::to_string(n));
        if (unlink(temp.c_str()) != 0 && (errno == EISDIR || errno == EPERM)) rmdir(temp.c_str());
        int fd = open_new_file(temp);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

} // namespace

bool writable_as_file(const std::string &path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    // A link there is replaced by the rename, never written through; a link to a
    // regular file is therefore fine, anything else is not ours.
    if (S_ISLNK(st.st_mode)) return stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode);
    return S_ISREG(st.st_mode);
}

bool write_file_safely(const std::string &path, const void *data, size_t size, bool durable) {
    if (path.empty() || (!data && size > 0) || !writable_as_file(path)) return false;
    std::string temp;
    int fd = create_temporary(path, temp);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && write_all(fd, data, size);
    if (ok && durable) ok = fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    if (durable) { // the rename itself, too
        int dir = open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
    }
    return true;
}

bool read_regular_file(const std::string &path, size_t max_bytes, std::vector<uint8_t> &bytes,
                       std::string &why) {
    bytes.clear();
    // Non-blocking, so a named pipe with no writer answers at once; the type is
    // judged on what was actually opened.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        why = "not a regular file";
        return false;
    }
    if (uint64_t(st.st_size) > max_bytes) {
        close(fd);
        why = "larger than " + std::to_string(max_bytes) + " bytes";
        return false;
    }
    bool ok = true;
    try {
        bytes.resize(size_t(st.st_size));
    } catch (const std::bad_alloc &) {
        ok = false;
        why = "not enough memory";
    }
    size_t got = 0;
    while (ok && got < bytes.size()) {
        ssize_t n = read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ok = false;
            why = std::strerror(errno);
        }
        if (n <= 0) break;
        got += size_t(n);
    }
    close(fd);
    if (!ok) {
        bytes.clear();
        return false;
    }
    bytes.resize(got); // a file that shrank while read
    return true;
}
