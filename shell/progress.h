// The player's progress: the exact image of the save file "プログラム\save.pack".
#pragma once

#include "state/progress_record.h"

// Start-up: reads the save file; without one, makes fresh progress; when one is
// there but cannot be read, tells the player, keeps its bytes aside and resets.
void load_progress();
// Writes the record and tells the player how that went.
void save_progress();
// Fresh progress (stock 15, stage 1 open), written and confirmed.
void reset_progress();
// Whether the record differs from what the save file holds (or there is none).
bool progress_unsaved();
// Saving on the way out: writes the record, tells the player only of a failure,
// and answers whether it was written.
bool save_progress_before_quitting();
