// zpack: the game's archive tool.
//
//   zpack pack <folder> <archive> [--version N] [--store]
//   zpack list <archive>
//   zpack extract <archive> <folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "assets/archive_table.h"
#include "assets/archive_writer.h"
#include "assets/asset_file.h"

namespace fs = std::filesystem;

namespace {

// Returns the exit code for a bad command line, 2, so that callers can return usage() directly; a
// failed operation gives 1.
int usage() {
    std::fprintf(stderr, "usage: zpack pack <folder> <archive> [--version 0..3] [--store]\n"
                         "       zpack list <archive>\n"
                         "       zpack extract <archive> <folder>\n");
    return 2;
}

int pack(int argc, char **argv) {
    // argv[2] is the folder and argv[3] the archive, so options start at index 4.
    if (argc < 4) return usage();
    PackOptions options;
    for (int i = 4; i < argc; ++i) {
        // Needs a value after it: a trailing "--version" matches neither option and ends in the
        // usage message.
        if (!std::strcmp(argv[i], "--version") && i + 1 < argc) {
            int v = std::atoi(argv[++i]);
            if (v < 0 || v > 3) return usage();
            options.version = uint16_t(v);
        } else if (!std::strcmp(argv[i], "--store")) {
            options.compress = false;
        } else {
            return usage();
        }
    }
    std::string error;
    if (!pack_folder(argv[2], argv[3], options, error)) {
        std::fprintf(stderr, "zpack: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

// Prints the message itself, so on a negative slot callers have only to return 1.
int open_or_complain(const char *path) {
    int slot = open_archive(path);
    if (slot < 0) std::fprintf(stderr, "zpack: \"%s\" is not a readable archive\n", path);
    return slot;
}

int list(const char *path) {
    int slot = open_or_complain(path);
    if (slot < 0) return 1;
    const OpenArchive &archive = *archive_at(slot);
    std::printf("version %u\n", archive.header.version);
    walk_archive(archive, [&](const std::string &name, const MemberRecord &m) {
        // Directories have no sizes, so blanks of the same width keep the names in one column.
        if (m.is_directory())
            std::printf("%10s %10s  %s/\n", "", "", name.c_str());
        else if (member_is_compressed(archive, m))
            std::printf("%10u %10u  %s\n", m.data_size, m.packed_size, name.c_str());
        else
            std::printf("%10u %10s  %s\n", m.data_size, "stored", name.c_str());
    });
    return 0;
}

// A member path from the archive's own table must not lead out of the target folder.
bool safe_member_path(const std::string &path) {
    // Ruling out the empty string first also makes the front() call at the end valid.
    if (path.empty() || path.size() > 4096) return false;
    // Checks whole components, so "a/../b" fails while "a..b" passes. A trailing slash fails too,
    // because iterating such a path ends with an empty part.
    for (const fs::path &part : fs::path(path))
        if (part.empty() || part == ".." || part == "." || part == "/") return false;
    return path.front() != '/';
}

bool extract_file(int slot, const std::string &name, const fs::path &target) {
    // The member is opened before the target, so one that cannot be opened neither creates nor
    // truncates a file.
    int handle = open_asset_member(slot, name.c_str());
    if (handle < 0) return false;
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    char chunk[65536];
    int64_t n;
    // Copies in pieces of up to 64 KiB, so memory use here does not grow with the member's size.
    while ((n = read_asset_file(handle, chunk, sizeof chunk)) > 0)
        out.write(chunk, n);
    close_asset_file(handle);
    // A stream that failed to open or to write stays failed, so an unopenable target is reported
    // here.
    return bool(out);
}

int extract(const char *path, const char *folder) {
    int slot = open_or_complain(path);
    if (slot < 0) return 1;
    int failures = 0;
    walk_archive(*archive_at(slot), [&](const std::string &name, const MemberRecord &m) {
        // With an error code create_directories does not throw for a file system error. For a
        // file, a folder that is still absent shows when extract_file cannot open the target.
        std::error_code ec;
        if (!safe_member_path(name)) {
            std::fprintf(stderr, "zpack: skipped unsafe name \"%s\"\n", name.c_str());
            ++failures;
            // Leaves only the callback for this member; the failure is counted and the walk is not
            // told to stop.
            return;
        }
        fs::path target = fs::path(folder) / name;
        // A file's parent is created as well, so extraction does not depend on a directory being
        // listed before its contents.
        fs::create_directories(m.is_directory() ? target : target.parent_path(), ec);
        if (!m.is_directory() && !extract_file(slot, name, target)) {
            std::fprintf(stderr, "zpack: cannot extract \"%s\"\n", name.c_str());
            ++failures;
        }
    });
    // One failed member is enough for exit code 1, even though the others were written.
    return failures ? 1 : 0;
}

} // namespace

int main(int argc, char **argv) {
    // Guarantees argv[2] for each command; pack checks the rest of its arguments itself because
    // their number varies.
    if (argc < 3) return usage();
    std::string command = argv[1];
    if (command == "pack") return pack(argc, argv);
    if (command == "list" && argc == 3) return list(argv[2]);
    if (command == "extract" && argc == 4) return extract(argv[2], argv[3]);
    return usage();
}
