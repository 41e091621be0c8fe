// The headless driver's controls (platform/headless.h): switching it on and off,
// the script, the clock and the log that tests and tools read. The driver's
// answers themselves are its backends (headless_*.cpp, draw_log.cpp).
#include "platform/headless.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/clock/random.h"
#include "platform/headless/driver.h"
#include "platform/input/alt_enter.h"
#include "platform/life/life.h"
#include "platform/replay.h"
#include "platform/video/draw_list.h"
#include "platform/video/picture_decode.h"
#include "platform/video/video.h"

namespace kit {

// Holds the driver's shared state and the controls that change it. Some switches decide which
// backends are installed, so changing them while the driver is active installs the set again; the
// other values are simply stored, and backends such as the clock, boxes and input read them when
// called. headless_enable starts from a fresh state, so the controls are to be called after it.
HeadlessDriver driver;

uint32_t headless_time() {
    // Whole flips are scaled before the division, so no rounding builds up: base 100 and 3 flips
    // give 150.
    return uint32_t(driver.clock_base + driver.clock_flips * 1000 / 60);
}

void install_headless_backends() {
    Backends set{true,
                 &headless_life(),
                 driver.skip_drawing ? &null_video() : &headless_video(),
                 driver.sound_device ? &sdl_audio() : &headless_audio(),
                 &headless_input(),
                 &headless_clock(),
                 &headless_boxes(),
                 &disk_files()};
    // With the log off no wrapper is handed over, so calls reach the chosen backends without being
    // written down.
    install_backends(set, driver.log_on ? log_around : nullptr);
}

} // namespace kit

using namespace kit;

void headless_enable() {
    replay_stop();
    // Goes through the backends still installed, so it must come before the new set takes their
    // place.
    backends().life->release_lock();
    kit_running = false;
    // Also drops the script, the queued choices and random numbers, and the log. It comes before
    // the install, which reads the switches from here.
    driver = HeadlessDriver{};
    driver.active = true;
    install_headless_backends();
    reset_passes();
    blend = BlendState{};
    std::fill(back_buffer, back_buffer + screen_w * screen_h, opaque_black);
    reset_draw_list();
    reset_images();
    reset_text_cache();
    reset_sounds();
    reset_headless_audio();
    reset_log_names();
    reset_alt_enter();
    seed_random(1);
    window_title.clear();
}

// The full reset runs first, so nothing of the run is left, the log included; then the SDL set
// replaces the one just installed.
void headless_disable() {
    headless_enable();
    driver.active = false;
    install_backends(sdl_backends(), nullptr);
}

void headless_skip_drawing(bool skip) {
    driver.skip_drawing = skip;
    // While the driver is off, the installed backends are left alone.
    if (driver.active) install_headless_backends();
}
void headless_set_script(HeadlessScript script) {
    driver.script = std::move(script);
}
void headless_queue_choices(std::vector<int> answers) {
    // Added behind answers still waiting, so several calls queue up in order.
    driver.choice_answers.insert(driver.choice_answers.end(), answers.begin(), answers.end());
}
void headless_set_pass_limit(int passes) {
    driver.pass_limit = passes;
}
int headless_pass() {
    return current_pass();
}

void headless_set_time_ms(uint32_t now) {
    driver.clock_base = now;
    driver.clock_flips = 0;
}

void headless_freeze_clock(bool frozen) {
    if (frozen == driver.clock_frozen) return;
    // Makes the present time the new base and restarts the flip count. This cuts the time to whole
    // milliseconds, hence the early return when nothing changes.
    headless_set_time_ms(headless_time());
    driver.clock_frozen = frozen;
}

void headless_seed_random(uint32_t seed) {
    seed_random(seed);
}

// The clock backend clamps each value as it is taken: for n = 5, a queued 9 gives 5 and -2 gives
// 0.
void headless_queue_random(std::vector<int> values) {
    driver.random_queue.insert(driver.random_queue.end(), values.begin(), values.end());
}

void headless_use_instance_lock(bool use) {
    driver.use_lock = use;
}

void headless_use_sound_device(bool use) {
    driver.sound_device = use;
    if (driver.active) install_headless_backends();
}

void headless_set_background_decoding(bool on) {
    driver.background_decoding = on;
}

// Entries already logged stay.
void headless_set_log_enabled(bool on) {
    driver.log_on = on;
    if (driver.active) install_headless_backends();
}
void headless_set_log_limit(size_t entries) {
    // At least 2, so that the half kept is never empty. The limit acts at the next entry: with 10
    // set and 10 held, the oldest 5 go and the new one makes 6.
    driver.log_limit = entries < 2 ? 2 : entries;
}

// The log itself, not a copy: later entries can move its elements or drop the oldest, so hold no
// reference to an entry while the game runs on.
const std::vector<LogEntry> &headless_log() {
    return driver.log;
}
void headless_clear_log() {
    driver.log.clear();
}

std::vector<LogEntry> headless_log_of(LogKind kind) {
    std::vector<LogEntry> out;
    for (const LogEntry &e : driver.log)
        if (e.kind == kind) out.push_back(e);
    return out;
}

bool headless_cursor_visible() {
    return driver.cursor_visible;
}

std::string instance_lock_path() {
    return backends().life->lock_path();
}
