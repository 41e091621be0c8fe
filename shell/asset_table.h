// Loading the asset table (state/asset_table.h) once at start-up.
#pragma once

#include <cstdio>

#include "state/asset_files.h"
#include "state/asset_table.h"

// The paths (as the game names them) that failed to load at the last
// load_assets, in loading order. The game goes on without them.
extern const char *missing_assets[ASSET_FILES];
extern int missing_asset_count;
// The pictures shown in Japanese at the last load_assets because the archive of
// the player's language lacks them (always none in Japanese).
extern const char *japanese_pictures_shown[ASSET_FILES];
extern int japanese_picture_count;
// The language the pictures were loaded in at the last load_assets: the options
// screen says when the player's choice differs (the pictures follow at the next start).
extern int pictures_language;
// One line for each on `out`.
void print_missing_assets(FILE *out);
// Where load_assets prints them: the game's main names stderr, so the player hears
// of them once, at start-up; nowhere (nullptr) for tests and tools, which load
// into game folders that lack the assets on purpose.
extern FILE *missing_assets_told_on;

// Loads the whole table in its fixed order.
void load_assets();
