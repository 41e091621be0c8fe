// Asset paths in the one absolute form the file layer compares: every folder
// spelled out from the root, "/" between components, "." and ".." worked out.
#pragma once

#include <cstdio>
#include <string>

// The same path twice, byte for byte aligned: `key` with ASCII letters upper-cased
// (what archive names and the last-archive cache are compared by) and `shown` with
// the letters as given (what we try on disk first).
struct NormalisedPath {
    std::string key;
    std::string shown;
    // Where the working folder ends in both: the index of the "/" that follows it
    // when the path lies below the working folder, else npos.
    size_t below = std::string::npos;
};

constexpr size_t longest_asset_path = 255;

// Accepts "\" and "/" between components; a path starting with a separator is
// absolute, anything else is taken from the working folder. Answers false when
// the path is longer than 255 bytes: counted from the working folder for a path
// below it (what the game names, however deep the game folder lies), whole for
// any other.
bool normalise_asset_path(const char *path, NormalisedPath &out);

// ASCII a-z to A-Z; every other byte (UTF-8 sequences whole) unchanged.
std::string upper_ascii(std::string text);

// Finds an existing regular file whose path matches `path` except perhaps in the
// case of ASCII letters, as Windows would; the exact spelling is preferred.
bool find_file_ignoring_case(const std::string &path, std::string &found);

// Opens `path` with a stdio mode ("rb", "wb", "r+b" ...) only when it is a regular
// file: a folder, a named pipe or a device there counts as no file. Never blocks,
// whatever stands there. The asset layer reads through it; the save and stage
// files (platform/files/game_files.cpp) are opened through it too.
FILE *open_regular_file(const std::string &path, const char *mode = "rb");
