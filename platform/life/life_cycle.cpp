// Start, pass and end of the kit: the order in which the backends open and close,
// each kind through its chosen backend (platform/backends.h).
#include "assets/asset_file.h"
#include "platform/backends.h"
#include "platform/life/life.h"
#include "platform/platform.h"
#include "platform/video/picture_decode.h"
#include "platform/video/video.h"

namespace kit {

std::string window_title;
bool kit_running = false;

namespace {

struct Passes {
    int now = 0;
    bool open = false; // process_messages began it; flip_screen has not ended it
};
Passes passes;

void pass_begins() {
    if (passes.open) return;
    ++passes.now;
    passes.open = true;
}

void pass_ends() {
    if (!passes.open) ++passes.now;
    passes.open = false;
}

} // namespace

int current_pass() {
    return passes.now;
}

void reset_passes() {
    passes = Passes{};
}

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
    choose_backends();
    const Backends &b = backends();
    if (b.life->start() != 0) return -1;
    catch_end_signals(); // after SDL's own, which it passes them on to
    if (b.video->open() != 0) {
        release_end_signals();
        b.life->end();
        return -1;
    }
    b.audio->open();
    b.clock->start();
    blend = BlendState{};
    clear_screen();
    kit_running = true;
    b.life->started();
    return 0;
}

int kit_end() {
    if (!kit_running) return 0;
    const Backends &b = backends();
    b.life->ending();
    kit_running = false;
    stop_picture_worker(); // no thread outlives the kit; undecoded pictures wait for a draw
    b.audio->close();
    b.input->close();
    b.video->close();
    close_all_asset_files(); // and with them every archive they held open
    release_end_signals();
    b.life->end();
    return 0;
}

int set_window_title(const char *title) {
    window_title = title ? title : "";
    backends().video->set_title(window_title.c_str());
    return 0;
}

// The two calls of the main loop's own: each counts the pass, then hands it to the
// backends in turn.
int process_messages() {
    finish_drawing();
    pass_begins();
    return backends().life->process_messages();
}

int flip_screen() {
    finish_drawing();
    const Backends &b = backends();
    b.video->present();
    let_go_of_undrawn_pictures();
    b.audio->pass_ends();
    pass_ends();
    b.life->pass_ends();
    b.clock->pass_ends();
    return 0;
}
