// Fuzzes a catalogue stage file: the input is stage 1's file, read when the player
// starts the stage and then played, drawn and cleared or lost.
#include <cstdint>

#include "fuzz/game_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_game::prepare_folder();
    fuzz_game::write_game_folder_file(fuzz_game::catalogue_stage_file(1).c_str(), data, size);
    fuzz_game::run_into_stage(300);
    return 0;
}
