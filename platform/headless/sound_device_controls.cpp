// The controls of the tests of the SDL sound device (platform/headless.h): how long
// the first sound waits for it, the soundfont, a device that hangs, and how far
// its start has come.
#include <condition_variable>
#include <mutex>

#include "platform/audio/audio.h"
#include "platform/audio/sound_libraries.h"
#include "platform/headless.h"

namespace kit {

namespace {

// A hanging device: the worker starts only once it is let go.
struct StartHold {
    std::mutex lock;
    std::condition_variable changed;
    bool held = false;
};
StartHold start_hold;

void wait_while_held() {
    std::unique_lock<std::mutex> hold(start_hold.lock);
    start_hold.changed.wait(hold, [] { return !start_hold.held; });
}

} // namespace

void hold_audio_start(bool held) {
    std::lock_guard<std::mutex> lock(start_hold.lock);
    start_hold.held = held;
    if (held) sound_device_choices.before_opening = wait_while_held; // before the worker starts
    start_hold.changed.notify_all();
}

void set_first_sound_wait(int milliseconds) {
    sound_device_choices.first_sound_wait_ms =
        milliseconds > 0 ? milliseconds : SoundDeviceChoices{}.first_sound_wait_ms;
}

void use_soundfont_for_tests(const char *path) {
    sound_device_choices.soundfont = path ? path : "";
}

bool audio_worker_set_off() {
    return sound_device_report().worker_started;
}

int synthesisers_sent_for() {
    return sound_device_report().synthesisers_sent_for;
}

void use_sound_library_for_tests(const char *game_name, const char *name) {
    std::lock_guard<std::mutex> held(sound_library_choice.lock);
    for (int i = 0; i < sound_library_count; ++i) {
        const char *ours = sound_library_game_names[i];
        sound_library_choice.names[i] =
            game_name && name && std::string(game_name) == ours ? name : ours;
    }
    sound_library_choice.tried = false;
}

} // namespace kit
