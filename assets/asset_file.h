// The asset file layer: every picture, sound and music the game loads is read
// through here. A folder on an asset's path may be stood in for by an archive file
// named like it with the archive extension ("pack").
#pragma once

#include <cstdint>
#include <vector>

// Chooses the extension of archive files ("pack"); an empty string means "DXA".
int set_archive_extension(const char* extension);

// Reads a whole asset (a game path, "\" between folders) into `bytes`.
// Answers false when it cannot be found or read.
bool read_asset_bytes(const char* game_path, std::vector<uint8_t>& bytes);
