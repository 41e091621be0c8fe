// The asset table: every picture, music and sound, loaded once in a fixed order.
#include "shell/asset_table.h"

#include <cstdio>
#include <string>

#include "platform/asset_budget.h"
#include "platform/language.h"

const char *missing_assets[ASSET_FILES];
int missing_asset_count;

// Remembers a file that failed to load, in loading order.
static void check(int handle, const char *path) {
    if (handle < 0 && missing_asset_count < ASSET_FILES)
        missing_assets[missing_asset_count++] = path;
}

// Pictures in the player's language, other than Japanese, come from the archive
// "protect_<code>" beside "protect"; one it lacks is shown in Japanese.
const char *japanese_pictures_shown[ASSET_FILES];
int japanese_picture_count;
int pictures_language = LANGUAGE_JAPANESE;

static std::string translated_picture(const char *file) {
    return std::string("プログラム\\protect_") + game_language_code(game_language()) + "\\" + file;
}

static void shown_in_japanese(const char *path) {
    if (japanese_picture_count < ASSET_FILES)
        japanese_pictures_shown[japanese_picture_count++] = path;
}

static ImageHandle image(const char *path, const char *file) {
    if (game_language() != LANGUAGE_JAPANESE) {
        ImageHandle h = load_image(translated_picture(file).c_str(), 0);
        if (h >= 0) return h;
        shown_in_japanese(path);
    }
    ImageHandle h = load_image(path, 0);
    check(h, path);
    return h;
}

static void sheet(const char *path, const char *file, int pieces, int columns, int rows, int w,
                  int h, ImageHandle *handles) {
    if (game_language() != LANGUAGE_JAPANESE) {
        if (load_tile_sheet(translated_picture(file).c_str(), pieces, columns, rows, w, h, handles,
                            0) == 0)
            return;
        shown_in_japanese(path);
    }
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
#define ASSET_PICTURE(field, file, ...) asset.field = image(PROTECT file, file);
// pieces, columns, rows, piece width, piece height
#define ASSET_SHEET(field, file, ...) sheet(PROTECT file, file, __VA_ARGS__, asset.field);
#define ASSET_MUSIC(field, file) asset.field = music(PROTECT file);
#define ASSET_SOUND(field, file) asset.field = sound(PROTECT file);
#include "state/asset_files.inc"
#undef PROTECT
}

FILE *missing_assets_told_on = nullptr;

void print_missing_assets(FILE *out) {
    for (int i = 0; i < missing_asset_count; ++i) {
        const char *why = kit::budget_refusal(missing_assets[i]);
        std::fprintf(out, tr("zoruteka: cannot load %s%s%s%s; going on without it\n"),
                     missing_assets[i], *why ? " (" : "", why, *why ? ")" : "");
    }
    for (int i = 0; i < japanese_picture_count; ++i)
        std::fprintf(out,
                     tr("zoruteka: %s has no picture in your language; showing the Japanese one\n"),
                     japanese_pictures_shown[i]);
}

void load_assets() {
    reset_asset_table();
    missing_asset_count = 0;
    japanese_picture_count = 0;
    pictures_language = game_language();
    load_files();
    if (missing_assets_told_on) print_missing_assets(missing_assets_told_on);
}
