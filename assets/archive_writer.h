// Writing archives: the packing tool's side of the format, kept beside the reader
// so both always agree. The game itself never writes an archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One entry to pack: a file with its bytes, or a folder (which may be empty).
// Paths are relative, "/" between components, spelled as they are to be shown.
struct PackEntry {
    std::string path;
    bool directory = false;
    std::vector<uint8_t> bytes;
    uint64_t written = 0; // last write time, FILETIME
};

struct PackOptions {
    // 0 and 1 store every member plainly in 40-byte records; 2 and 3 may compress.
    uint16_t version = 3;
    bool compress = true;
    // Scramble with the fallback key instead of the built one.
    bool fallback_key = false;
};

// The whole archive, scrambled, or an empty vector with `error` set (names that
// clash ignoring case, empty or over-long names, more than 4 GB of data).
std::vector<uint8_t> build_archive(const std::vector<PackEntry> &entries,
                                   const PackOptions &options, std::string &error);

// Packs every file and folder under `folder` (not the folder itself) into the
// archive file `archive`, which is replaced whole only once it is complete.
bool pack_folder(const std::string &folder, const std::string &archive, const PackOptions &options,
                 std::string &error);

// A CompressedBlock (head included) for `bytes`: the least frequent byte as the
// escape, back-references found along hash chains. Callers store the bytes plainly
// when this is not smaller.
std::vector<uint8_t> compress_block(const uint8_t *bytes, size_t size);
