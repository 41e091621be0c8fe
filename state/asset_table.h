// Every picture, piece, music and sound of the game, loaded once at start-up by
// shell/asset_table.cpp. A handle that failed to load is -1 and is simply not drawn
// or heard. The fields come from the list of the game's files, state/asset_files.inc.
#pragma once

#include "platform/platform.h"

struct AssetTable {
#define ASSET_PICTURE(field, ...) ImageHandle field;
#define ASSET_SHEET(field, file, pieces, ...) ImageHandle field[pieces];
#define ASSET_MUSIC(field, file) MusicHandle field;
#define ASSET_SOUND(field, file) SoundHandle field;
#include "state/asset_files.inc"
};

extern AssetTable asset;

// Every handle back to -1 (nothing loaded).
void reset_asset_table();
