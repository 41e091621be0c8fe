// Fuzzes the user stage file "プログラム/su01.pack": the input is the file, read
// when the player starts test play from the stage select and then played.
#include <cstdint>

#include "fuzz/game_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_game::prepare_folder();
    fuzz_game::write_game_folder_file("プログラム/su01.pack", data, size);
    fuzz_game::run_into_stage(200);
    return 0;
}
