// Start, pass and end of the kit: each operation goes to the SDL window or to the
// headless driver.
#include "assets/asset_file.h"
#include "platform/picture_decode.h"
#include "platform/platform.h"
#include "platform/platform_internal.h"

namespace kit {
std::string window_title;
bool kit_running = false;
} // namespace kit

using namespace kit;

// The game runs in a window and keeps no log file; both settings are accepted as given.
int set_window_mode(int) {
    return 0;
}
int set_log_file_enabled(int) {
    return 0;
}
// The icon is drawn into the executable (window_icon.cpp); the resource number is
// only the game's way of naming it.
int set_window_icon(int) {
    return 0;
}

int kit_init() {
    if (kit_running) return 0;
    if (headless()) {
        if (headless_lock_wanted() && !take_instance_lock()) return -1;
        blend = BlendState{};
        clear_screen();
        kit_running = true;
        replay_kit_started();
        return 0;
    }
    if (!take_instance_lock()) return -1;
    if (sdl_kit_init() != 0) {
        release_instance_lock();
        return -1;
    }
    blend = BlendState{};
    clear_screen();
    kit_running = true;
    replay_kit_started();
    return 0;
}

int kit_end() {
    if (!kit_running) return 0;
    replay_kit_ending();
    kit_running = false;
    stop_picture_worker(); // no thread outlives the kit; undecoded pictures wait for a draw
    if (!headless()) sdl_kit_end();
    close_all_asset_files(); // and with them every archive they held open
    release_instance_lock();
    return 0;
}

int set_window_title(const char *title) {
    window_title = title ? title : "";
    if (!headless()) sdl_set_window_title(window_title.c_str());
    return 0;
}

int process_messages() {
    settle_drawing();
    return replay_process_messages(headless() ? headless_process_messages()
                                              : sdl_process_messages());
}

int flip_screen() {
    settle_drawing();
    return headless() ? headless_flip_screen() : sdl_flip_screen();
}
