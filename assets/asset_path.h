// Asset paths in the one absolute form the file layer compares: every folder
// spelled out from the root, "/" between components, "." and ".." worked out.
#pragma once

#include <string>

// The same path twice, byte for byte aligned: `key` with ASCII letters upper-cased
// (what archive names and the last-archive cache are compared by) and `shown` with
// the letters as given (what we try on disk first).
struct NormalisedPath {
    std::string key;
    std::string shown;
};

constexpr size_t longest_asset_path = 255;

// Accepts "\" and "/" between components; a path starting with a separator is
// absolute, anything else is taken from the working folder. Answers false when
// the result would be longer than 255 bytes.
bool normalise_asset_path(const char *path, NormalisedPath &out);

// ASCII a-z to A-Z; every other byte (UTF-8 sequences whole) unchanged.
std::string upper_ascii(std::string text);

// Finds an existing regular file whose path matches `path` except perhaps in the
// case of ASCII letters, as Windows would; the exact spelling is preferred.
bool find_file_ignoring_case(const std::string &path, std::string &found);
