// The save file and the stage files, named the way the game names them: "\"
// between folders, relative to the working folder, and found like Windows finds
// them, without regard to the case of ASCII letters when no name matches exactly.
// Both backend sets read and write the same disk (the files backend below); a
// replay wraps it.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/asset_path.h"
#include "platform/backends.h"
#include "platform/safe_write.h"

namespace {

bool same_name_ignoring_ascii_case(const std::string &a, const char *b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = x - 'A' + 'a';
        if (y >= 'A' && y <= 'Z') y = y - 'A' + 'a';
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

bool exists(const std::string &path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The name inside `folder` standing for `name`: itself when it exists, else the
// first entry equal to it but for ASCII case; "" when there is none.
std::string find_entry(const std::string &folder, const std::string &name) {
    std::string exact = folder.empty() ? name : folder == "/" ? "/" + name : folder + "/" + name;
    if (exists(exact)) return name;
    DIR *d = opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return "";
    std::string found;
    while (dirent *e = readdir(d))
        if (same_name_ignoring_ascii_case(name, e->d_name)) {
            found = e->d_name;
            break;
        }
    closedir(d);
    return found;
}

// Resolves a game path to a file system path. For a file about to be written the
// last component may be missing: then the exact name is used. Answers "" when a
// folder on the way cannot be found.
std::string resolve(const char *game_path, bool for_writing) {
    std::vector<std::string> parts;
    std::string part;
    std::string root;
    const char *p = game_path;
    if (*p == '/' || *p == '\\') root = "/";
    for (; *p; ++p) {
        if (*p == '\\' || *p == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += *p;
        }
    }
    if (!part.empty()) parts.push_back(part);
    if (parts.empty()) return "";
    std::string path = root;
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        std::string name = find_entry(path, parts[i]);
        if (name.empty()) {
            if (!(last && for_writing)) return "";
            name = parts[i];
        }
        path = path.empty() ? name : path == "/" ? "/" + name : path + "/" + name;
    }
    return path;
}

bool writing_mode(const char *mode) {
    return mode[0] == 'w' || mode[0] == 'a' || std::strchr(mode, '+') != nullptr;
}

bool write_file_now(const char *game_path, const void *data, size_t size);

struct DiskFiles : kit::FileBackend {
    FILE *open(const char *game_path, const char *mode) override {
        std::string path = resolve(game_path, writing_mode(mode));
        return path.empty() ? nullptr : open_regular_file(path, mode);
    }
    bool write(const char *game_path, const void *data, size_t size) override {
        return write_file_now(game_path, data, size);
    }
    bool exists(const char *game_path) override { return !resolve(game_path, false).empty(); }
    // Only a regular file moves, and only over a regular file or nothing.
    bool move_aside(const char *game_path, const char *copy_path) override {
        std::string from = resolve(game_path, false);
        struct stat st;
        if (from.empty() || lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
        std::string to = resolve(copy_path, true);
        if (to.empty() || (lstat(to.c_str(), &st) == 0 && !S_ISREG(st.st_mode))) return false;
        return std::rename(from.c_str(), to.c_str()) == 0;
    }
};

DiskFiles disk;

} // namespace

kit::FileBackend &kit::disk_files() {
    return disk;
}

FILE *open_game_file(const char *game_path, const char *mode) {
    if (!game_path || !mode || !*game_path || !*mode) return nullptr;
    return kit::backends().files->open(game_path, mode);
}

bool write_game_file(const char *game_path, const void *data, size_t size) {
    if (!game_path || !*game_path || (!data && size > 0)) return false;
    return kit::backends().files->write(game_path, data, size);
}

bool game_file_exists(const char *game_path) {
    if (!game_path || !*game_path) return false;
    return kit::backends().files->exists(game_path);
}

bool keep_game_file_copy(const char *game_path, const char *copy_path) {
    if (!game_path || !copy_path || !*game_path || !*copy_path) return false;
    if (FILE *in = open_game_file(game_path, "rb")) {
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + n);
        bool read_whole = !std::ferror(in);
        std::fclose(in);
        if (read_whole) return write_game_file(copy_path, bytes.data(), bytes.size());
    }
    // Bytes we may not read: the file itself goes aside, so the fresh one written
    // next does not replace the only copy.
    return kit::backends().files->move_aside(game_path, copy_path);
}

namespace {

bool write_file_now(const char *game_path, const void *data, size_t size) {
    std::string target = resolve(game_path, true);
    return !target.empty() && write_file_safely(target, data, size);
}

} // namespace
