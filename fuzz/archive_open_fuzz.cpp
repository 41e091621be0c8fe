// Fuzzes opening an archive and reading every member it lists, through the same
// calls the game's loaders make. The input is the archive file itself.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "assets/archive_table.h"
#include "assets/asset_file.h"

namespace {

std::string scratch_folder() {
    const char *base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string dir = std::string(base) + "/zpack-fuzz-" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    return dir;
}

void read_through(int handle) {
    if (handle < 0) return;
    uint8_t buffer[1024];
    while (read_asset_file(handle, buffer, sizeof buffer) > 0) {
    }
    seek_asset_file(handle, -7, 2);
    read_asset_file(handle, buffer, 13);
    seek_asset_file(handle, 5, 0);
    read_asset_file(handle, buffer, 3);
    at_end_of_asset_file(handle);
    close_asset_file(handle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string dir = scratch_folder();
    static const std::string archive = dir + "/DATA.pack";
    // Game paths are read from the scratch folder, as the game reads from its own
    // (archives stand only for folders below the working folder).
    static bool once = (set_archive_extension("pack"), chdir(dir.c_str()) == 0);
    (void)once;
    FILE *f = std::fopen(archive.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    close_all_asset_files(); // the same name now holds other bytes

    std::vector<std::string> members;
    int slot = open_archive(archive.c_str());
    if (slot >= 0) {
        walk_archive(*archive_at(slot), [&](const std::string &path, const MemberRecord &m) {
            if (!m.is_directory() && members.size() < 64) members.push_back(path);
        });
        for (const std::string &m : members)
            read_through(open_asset_member(slot, m.c_str()));
        release_archive(slot);
    }
    // And by game path, the way the loaders come in.
    members.push_back("A.BIN");
    for (const std::string &m : members)
        read_through(open_asset_file(("data/" + m).c_str()));
    close_all_asset_files();
    return 0;
}
