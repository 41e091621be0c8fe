// Every picture, piece, music and sound of the game, loaded once at start-up by
// shell/asset_table.cpp. A handle that failed to load is -1 and is simply not drawn
// or heard.
#pragma once

#include "platform/platform.h"

struct AssetTable {
    ImageHandle haikei01;    // title and settings background
    ImageHandle haikei02;    // opening picture
    ImageHandle haikei03;    // stage select background
    ImageHandle edita01;     // stage editor background
    ImageHandle sutahhuroru; // staff roll
    ImageHandle sutezi1_5, sutezi6_10, sutezi11_20, sutezi21_30, sutezi31_40, sutezi41_50;
    ImageHandle rast; // stage 50
    ImageHandle eee;  // test play

    // 0 test play, 1 editor, 2 title->stage select, 3 title->settings,
    // 4 stage select frame, 5 back to the title, 6 save
    ImageHandle aitemu01[7];
    ImageHandle tamat[4];       // 0 ball, 1 pierce ball, 2 paddle end cap, 3 paddle body
    ImageHandle settei[6];      // settings items, even normal, odd highlighted
    ImageHandle sutezi150[50];  // stage icons, piece k for stage k + 1
    ImageHandle burokku01[100]; // block pictures by BlockCode
    ImageHandle suuzi[10];      // numerals 1..9 then 0
    ImageHandle mes[2];         // 0 stage clear, 1 failure

    MusicHandle title_mid, fil_mid, end_mid;
    SoundHandle hane, koukaonn01, koukaonn02, koukaonn03, koukaonn04, koukaonn05, kuria, game;
};

extern AssetTable asset;

// Every handle back to -1 (nothing loaded).
void reset_asset_table();
