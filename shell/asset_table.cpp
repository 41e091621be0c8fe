// The asset table: every picture, music and sound, loaded once in a fixed order.
#include "shell/asset_table.h"

#include <cstdio>

#include "platform/headless.h"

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

static void load_pictures() {
    asset.haikei01 = image("プログラム\\protect\\haikei01.png");
    asset.haikei02 = image("プログラム\\protect\\haikei02.png");
    asset.haikei03 = image("プログラム\\protect\\haikei03.png");
    asset.edita01 = image("プログラム\\protect\\edita01.png");
    asset.sutahhuroru = image("プログラム\\protect\\sutahhuroru.png");
    asset.sutezi1_5 = image("プログラム\\protect\\sutezi1_5.png");
    asset.sutezi6_10 = image("プログラム\\protect\\sutezi6_10.png");
    asset.sutezi11_20 = image("プログラム\\protect\\sutezi11_20.png");
    asset.sutezi21_30 = image("プログラム\\protect\\sutezi21_30.png");
    asset.sutezi31_40 = image("プログラム\\protect\\sutezi31_40.png");
    asset.sutezi41_50 = image("プログラム\\protect\\sutezi41_50.png");
    asset.rast = image("プログラム\\protect\\rast.png");
    asset.eee = image("プログラム\\protect\\eee.png");
}

static void load_tile_sheets() {
    sheet("プログラム\\protect\\aitemu01.png", 7, 1, 7, 100, 50, asset.aitemu01);
    sheet("プログラム\\protect\\tamat.png", 4, 1, 4, 50, 25, asset.tamat);
    sheet("プログラム\\protect\\settei.png", 6, 1, 6, 640, 50, asset.settei);
    sheet("プログラム\\protect\\sutezi150.png", 50, 1, 50, 100, 50, asset.sutezi150);
    sheet("プログラム\\protect\\burokku01.png", 100, 10, 10, 25, 25, asset.burokku01);
    sheet("プログラム\\protect\\suuzi.png", 10, 1, 10, 100, 100, asset.suuzi);
    sheet("プログラム\\protect\\mes.png", 2, 1, 2, 640, 200, asset.mes);
}

static void load_musics() {
    asset.title_mid = music("プログラム\\protect\\title.mid");
    asset.fil_mid = music("プログラム\\protect\\fil.mid");
    asset.end_mid = music("プログラム\\protect\\end.mid");
}

static void load_sounds() {
    asset.hane = sound("プログラム\\protect\\hane.wav");
    asset.koukaonn01 = sound("プログラム\\protect\\koukaonn01.wav");
    asset.koukaonn02 = sound("プログラム\\protect\\koukaonn02.wav");
    asset.koukaonn03 = sound("プログラム\\protect\\koukaonn03.wav");
    asset.koukaonn04 = sound("プログラム\\protect\\koukaonn04.wav");
    asset.koukaonn05 = sound("プログラム\\protect\\koukaonn05.wav");
    asset.kuria = sound("プログラム\\protect\\kuria.wav");
    asset.game = sound("プログラム\\protect\\game.wav");
}

void print_missing_assets(FILE *out) {
    for (int i = 0; i < missing_asset_count; ++i)
        std::fprintf(out, "zoruteka: cannot load %s; going on without it\n", missing_assets[i]);
}

void load_assets() {
    reset_asset_table();
    missing_asset_count = 0;
    load_pictures();
    load_tile_sheets();
    load_musics();
    load_sounds();
    // The player hears of it once, at start-up; tests load into game folders that
    // lack the assets on purpose and keep quiet.
    if (!headless_active()) print_missing_assets(stderr);
}
