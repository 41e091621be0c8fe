// Reading and writing stage files into the stage records (state/stage_records.h).
#pragma once

#include "state/stage_records.h"

// Reads a catalogue stage into the editor record and play_grid; a missing file or
// a marker other than 1 ends the program with the damaged-data box (exit code 1).
void load_stage_file(const char *path);
// Reads su01.pack into user_stage_buffer; answers whether the file could be opened.
bool load_user_stage();
// The grid su01.pack holds now, into `grid` (cells the file is too short for -1),
// leaving the stage records alone; false when there is no file to read.
bool read_saved_user_grid(int32_t *grid);
// The editor's Save: marks the editor record valid, stores its grid in the user
// stage and writes su01.pack.
void save_user_stage();
