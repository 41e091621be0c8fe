// The player's progress: the exact image of the save file "プログラム\save.pack".
#pragma once

#include "state/progress_record.h"

// Start-up: reads the save file, or on failure tells the player and resets.
void load_progress();
// Writes the record and tells the player how that went.
void save_progress();
// Fresh progress (stock 15, stage 1 open), written and confirmed.
void reset_progress();
