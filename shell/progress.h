// The player's progress: the exact image of the save file "プログラム\save.pack".
#pragma once

#include "state/progress_record.h"

// Start-up: reads the save file; without one, makes fresh progress (a first
// start, nothing said); when one is there but cannot be read or holds a record the
// game could not have written, tells the player, keeps its bytes under a free
// name (or leaves them in save.pack, writing nothing over them) and resets.
void load_progress();
// Whether the record is one play could have made (the file must also be exactly
// its 412 bytes): the stock, the scores and the best not below 0, no stage's score above the best,
// every flag 0 or 1 and stage 1 open. The reserved word is not judged.
bool progress_record_is_sound(const ProgressRecord &record);
// Writes the record and tells the player how that went.
void save_progress();
// Fresh progress (stock 15, stage 1 open), written and confirmed.
void reset_progress();
// Whether the record differs from what the save file holds (or there is none).
bool progress_unsaved();
// Saving on the way out: writes the record without a word and answers whether
// it was written (the quit box says a failure itself).
bool save_progress_before_quitting();
