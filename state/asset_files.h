// The list of the game's files (state/asset_files.inc) as a table to walk: for the
// tests and tools that make, check or stand in for the game's content.
#pragma once

#include <iterator>

enum AssetKind { ASSET_KIND_PICTURE, ASSET_KIND_SHEET, ASSET_KIND_MUSIC, ASSET_KIND_SOUND };

struct AssetFile {
    AssetKind kind;
    const char *file;  // in the asset folder "protect", e.g. "haikei01.png"
    int width, height; // pictures and sheets: the whole picture
    bool see_through;  // pictures and sheets: has transparent pixels (else a background)
    int pieces, columns, rows, piece_width, piece_height; // sheets
};

constexpr AssetFile sheet_file(const char *file, int pieces, int columns, int rows, int piece_width,
                               int piece_height) {
    return {ASSET_KIND_SHEET, file, columns * piece_width, rows * piece_height, true, pieces,
            columns,          rows, piece_width,           piece_height};
}

constexpr AssetFile asset_files[] = {
#define ASSET_PICTURE(field, file, width, height, see_through)                                     \
    {ASSET_KIND_PICTURE, file, width, height, see_through, 0, 0, 0, 0, 0},
#define ASSET_SHEET(field, file, ...) sheet_file(file, __VA_ARGS__),
#define ASSET_MUSIC(field, file) {ASSET_KIND_MUSIC, file, 0, 0, false, 0, 0, 0, 0, 0},
#define ASSET_SOUND(field, file) {ASSET_KIND_SOUND, file, 0, 0, false, 0, 0, 0, 0, 0},
#include "state/asset_files.inc"
};

// The files of the table: 13 pictures, 7 tile sheets, 3 musics, 8 sounds.
constexpr int ASSET_FILES = int(std::size(asset_files));

inline bool is_picture(const AssetFile &f) {
    return f.kind == ASSET_KIND_PICTURE || f.kind == ASSET_KIND_SHEET;
}
