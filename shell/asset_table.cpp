// The asset table: every picture, music and sound, loaded once in a fixed order.
#include "shell/asset_table.h"

#include <cstdio>

const char *missing_assets[ASSET_FILES];
int missing_asset_count;

// Remembers a file that failed to load, in loading order.
static void check(int handle, const char *path) {
    if (handle < 0 && missing_asset_count < ASSET_FILES)
        missing_assets[missing_asset_count++] = path;
}

static ImageHandle image(const char *path) {
    ImageHandle h = load_image(path, 0);
    check(h, path);
    return h;
}

static void sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                  ImageHandle *handles) {
    check(load_tile_sheet(path, pieces, columns, rows, w, h, handles, 0), path);
}

static MusicHandle music(const char *path) {
    MusicHandle h = load_music(path);
    check(h, path);
    return h;
}

static SoundHandle sound(const char *path) {
    SoundHandle h = load_sound(path, 3, -1);
    check(h, path);
    return h;
}

// Every file of the list in its order: the handles come out the same every run.
static void load_files() {
#define PROTECT "プログラム\\protect\\"
#define ASSET_PICTURE(field, file, ...) asset.field = image(PROTECT file);
// pieces, columns, rows, piece width, piece height
#define ASSET_SHEET(field, file, ...) sheet(PROTECT file, __VA_ARGS__, asset.field);
#define ASSET_MUSIC(field, file) asset.field = music(PROTECT file);
#define ASSET_SOUND(field, file) asset.field = sound(PROTECT file);
#include "state/asset_files.inc"
#undef PROTECT
}

FILE *missing_assets_told_on = nullptr;

void print_missing_assets(FILE *out) {
    for (int i = 0; i < missing_asset_count; ++i)
        std::fprintf(out, "zoruteka: cannot load %s; going on without it\n", missing_assets[i]);
}

void load_assets() {
    reset_asset_table();
    missing_asset_count = 0;
    load_files();
    if (missing_assets_told_on) print_missing_assets(missing_assets_told_on);
}
