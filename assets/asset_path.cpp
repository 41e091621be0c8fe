/*
 * Turns a game path into one absolute spelling and opens the file it names. normalise_asset_path
 * builds the shown and upper-cased forms component by component, keeping both the same length so
 * that an index into one fits the other. find_file_ignoring_case then looks for the shown form on
 * disk, listing a folder where the exact spelling is missing. open_regular_file opens the result
 * and checks its type on the descriptor itself. An empty string stands for the root while paths
 * are being built or walked.
 */
#include "assets/asset_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace {

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

void append_component(NormalisedPath &out, const char *begin, size_t length) {
    if (length == 1 && begin[0] == '.') return;
    if (length == 2 && begin[0] == '.' && begin[1] == '.') {
        // Up one folder; the root stays the root.
        size_t cut = out.shown.rfind('/');
        // With "/a/b" the cut falls at 2 and leaves "/a"; on an empty path there is no "/" to
        // find, so ".." changes nothing.
        if (cut == std::string::npos) cut = 0;
        out.shown.resize(cut);
        out.key.resize(cut);
        return;
    }
    std::string part(begin, length);
    out.shown += '/';
    out.shown += part;
    out.key += '/';
    out.key += upper_ascii(part);
}

void append_components(NormalisedPath &out, const char *text) {
    const char *p = text;
    while (*p) {
        while (is_separator(*p))
            ++p;
        const char *start = p;
        while (*p && !is_separator(*p))
            ++p;
        if (p > start) append_component(out, start, size_t(p - start));
    }
}

bool is_regular_file(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

bool same_ignoring_case(const char *a, const char *b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = char(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = char(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// The entry of `folder` spelled like `name` but for ASCII case, or false.
bool find_entry_ignoring_case(const std::string &folder, const char *name, size_t length,
                              std::string &entry) {
    DIR *dir = opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (dirent *e = readdir(dir)) {
        if (std::strlen(e->d_name) == length && same_ignoring_case(e->d_name, name, length)) {
            entry = e->d_name;
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

std::string upper_ascii(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return text;
}

bool normalise_asset_path(const char *path, NormalisedPath &out) {
    out = NormalisedPath{};
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return false;
    NormalisedPath here;
    append_components(here, cwd);
    if (!is_separator(path[0])) out = here;
    append_components(out, path);
    out.below = std::string::npos;
    // For the working folder "/home/g" and the asset "data/a.png", below becomes 7. The "/" test
    // keeps "/home/g2/x" from counting as below "/home/g", and the size test, made first, keeps
    // that index in range.
    if (out.shown.size() > here.shown.size() &&
        out.shown.compare(0, here.shown.size(), here.shown) == 0 &&
        out.shown[here.shown.size()] == '/')
        out.below = here.shown.size();
    if (out.shown.empty()) {
        // assign(1, '/') rather than = "/": GCC 12 at -O3 takes the latter for an
        // overlapping copy (-Wrestrict).
        out.shown.assign(1, '/');
        out.key.assign(1, '/');
    }
    // In the same example the key has 18 bytes, so 18 - 7 - 1 = 10 are counted, the length of
    // "data/a.png".
    size_t named = out.below == std::string::npos ? out.key.size() : out.key.size() - out.below - 1;
    return named <= longest_asset_path;
}

bool find_file_ignoring_case(const std::string &path, std::string &found) {
    if (is_regular_file(path)) {
        found = path;
        return true;
    }
    std::string walked;
    const char *p = path.c_str();
    while (*p) {
        while (*p == '/')
            ++p;
        const char *start = p;
        while (*p && *p != '/')
            ++p;
        if (p == start) break;
        std::string exact = walked + '/' + std::string(start, size_t(p - start));
        // An exact match settles this level: the walk does not come back to try another spelling
        // if a later component is missing.
        if (exists(exact)) {
            walked = exact;
            continue;
        }
        std::string entry;
        if (!find_entry_ignoring_case(walked, start, size_t(p - start), entry)) return false;
        walked += '/';
        walked += entry;
    }
    // exists() also accepts folders, so the end of the walk must still prove to be a regular file.
    if (!is_regular_file(walked)) return false;
    found = walked;
    return true;
}

namespace {

// open(2) flags for a stdio mode.
int open_flags(const char *mode) {
    bool plus = false;
    for (const char *m = mode; *m; ++m)
        plus = plus || *m == '+';
    // "r+b" gives O_RDWR, "rb" O_RDONLY and "wb" O_WRONLY, to which the next line adds creating
    // and truncating.
    int access = plus ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (mode[0] == 'w') return access | O_CREAT | O_TRUNC;
    if (mode[0] == 'a') return access | O_CREAT | O_APPEND;
    return access;
}

} // namespace

FILE *open_regular_file(const std::string &path, const char *mode) {
    // Non-blocking, so that opening a named pipe with no writer returns at once;
    // the type is then judged on what was actually opened.
    int fd = open(path.c_str(), open_flags(mode) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    int flags = fcntl(fd, F_GETFL);
    // Non-blocking mode was needed for the open alone; the stream handed out reads and writes in
    // the ordinary way.
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    FILE *file = fdopen(fd, mode);
    // fdopen takes the descriptor over when it succeeds, and fclose then closes it; on failure it
    // is still ours to close.
    if (!file) close(fd);
    return file;
}
