// Fuzzes the save file "プログラム/save.pack": the input is the file, read at
// start-up and shown by the stage select and the play screen's counters, through a
// run of stage 1 that spends, wins or loses balls and writes the progress back.
#include <cstdint>

#include "fuzz/game_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_game::prepare_folder();
    fuzz_game::write_game_folder_file("プログラム/save.pack", data, size);
    fuzz_game::run_into_stage(300);
    return 0;
}
