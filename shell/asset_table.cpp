// The asset table: every picture, music and sound, loaded once in a fixed order.
#include "shell/asset_table.h"

static void load_pictures() {
    asset.haikei01 = load_image("プログラム\\protect\\haikei01.png", 0);
    asset.haikei02 = load_image("プログラム\\protect\\haikei02.png", 0);
    asset.haikei03 = load_image("プログラム\\protect\\haikei03.png", 0);
    asset.edita01 = load_image("プログラム\\protect\\edita01.png", 0);
    asset.sutahhuroru = load_image("プログラム\\protect\\sutahhuroru.png", 0);
    asset.sutezi1_5 = load_image("プログラム\\protect\\sutezi1_5.png", 0);
    asset.sutezi6_10 = load_image("プログラム\\protect\\sutezi6_10.png", 0);
    asset.sutezi11_20 = load_image("プログラム\\protect\\sutezi11_20.png", 0);
    asset.sutezi21_30 = load_image("プログラム\\protect\\sutezi21_30.png", 0);
    asset.sutezi31_40 = load_image("プログラム\\protect\\sutezi31_40.png", 0);
    asset.sutezi41_50 = load_image("プログラム\\protect\\sutezi41_50.png", 0);
    asset.rast = load_image("プログラム\\protect\\rast.png", 0);
    asset.eee = load_image("プログラム\\protect\\eee.png", 0);
}

static void load_tile_sheets() {
    load_tile_sheet("プログラム\\protect\\aitemu01.png", 7, 1, 7, 100, 50, asset.aitemu01, 0);
    load_tile_sheet("プログラム\\protect\\tamat.png", 4, 1, 4, 50, 25, asset.tamat, 0);
    load_tile_sheet("プログラム\\protect\\settei.png", 6, 1, 6, 640, 50, asset.settei, 0);
    load_tile_sheet("プログラム\\protect\\sutezi150.png", 50, 1, 50, 100, 50, asset.sutezi150, 0);
    load_tile_sheet("プログラム\\protect\\burokku01.png", 100, 10, 10, 25, 25, asset.burokku01, 0);
    load_tile_sheet("プログラム\\protect\\suuzi.png", 10, 1, 10, 100, 100, asset.suuzi, 0);
    load_tile_sheet("プログラム\\protect\\mes.png", 2, 1, 2, 640, 200, asset.mes, 0);
}

static void load_musics() {
    asset.title_mid = load_music("プログラム\\protect\\title.mid");
    asset.fil_mid = load_music("プログラム\\protect\\fil.mid");
    asset.end_mid = load_music("プログラム\\protect\\end.mid");
}

static void load_sounds() {
    asset.hane = load_sound("プログラム\\protect\\hane.wav", 3, -1);
    asset.koukaonn01 = load_sound("プログラム\\protect\\koukaonn01.wav", 3, -1);
    asset.koukaonn02 = load_sound("プログラム\\protect\\koukaonn02.wav", 3, -1);
    asset.koukaonn03 = load_sound("プログラム\\protect\\koukaonn03.wav", 3, -1);
    asset.koukaonn04 = load_sound("プログラム\\protect\\koukaonn04.wav", 3, -1);
    asset.koukaonn05 = load_sound("プログラム\\protect\\koukaonn05.wav", 3, -1);
    asset.kuria = load_sound("プログラム\\protect\\kuria.wav", 3, -1);
    asset.game = load_sound("プログラム\\protect\\game.wav", 3, -1);
}

void load_assets() {
    reset_asset_table();
    load_pictures();
    load_tile_sheets();
    load_musics();
    load_sounds();
}
