#include "assets/asset_file.h"

#include <cstdio>
#include <string>

// Plain-file stand-in until archives are read: the path's "\" become "/".
int set_archive_extension(const char*) { return 0; }

bool read_asset_bytes(const char* game_path, std::vector<uint8_t>& bytes) {
    std::string path(game_path);
    for (char& c : path)
        if (c == '\\') c = '/';
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bytes.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}
