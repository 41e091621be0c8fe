// Fuzzes loading a sound: the input is the WAV file, loaded as the game loads its
// sounds and played until it has finished. A sound either loads with a length the
// player can wait out, or is refused.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/scratch_folder.h"
#include "platform/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static bool entered = !enter_scratch_game_folder("zoruteka-wav-fuzz").empty();
    if (!entered) return 0;
    FILE *f = std::fopen("プログラム/protect/hane.wav", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    headless_enable();
    headless_use_instance_lock(false);
    if (kit_init() != 0) std::abort();
    SoundHandle sound = load_sound("プログラム\\protect\\hane.wav", 2);
    if (sound >= 0) {
        int passes = headless_sound_passes(sound);
        if (passes < 0) std::abort();
        play_sound(sound, 1, 1);
        // A long sound is followed only part of the way.
        for (int pass = 0; pass < 3 && is_sound_playing(sound) == 1; ++pass) {
            process_messages();
            flip_screen();
        }
    }
    kit_end();
    return 0;
}
