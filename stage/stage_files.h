// Reading and writing stage files into the stage records (state/stage_records.h).
#pragma once

#include "state/stage_records.h"

// Reads a catalogue stage into the editor record and play_grid; a missing file or
// a marker other than 1 ends the program with the damaged-data box (exit code 1).
void load_stage_file(const char *path);
// Reads su01.pack into user_stage_buffer; answers whether the file could be opened.
bool load_user_stage();
// Whether anything stands at su01.pack (nothing is read).
bool user_stage_saved();
// The grid su01.pack holds, into `grid` (cells the file is too short for -1),
// leaving the stage records alone; false when there is no file to read. Read once:
// after that (and after a write) the grid this run knows the file holds.
bool read_saved_user_grid(int32_t *grid);
// Start-up: nothing is known yet of what su01.pack holds.
void forget_saved_user_grid();
// The editor's Save: marks the editor record valid, stores its grid in the user
// stage and writes su01.pack, then says how that went.
void save_user_stage();
// The same without a word; answers whether su01.pack was written.
bool write_user_stage();
