// The headless driver's controls (platform/headless.h): switching it on and off,
// the script, the clock and the log that tests and tools read. The driver's
// answers themselves are the headless backends of each part (headless_*.cpp).
#include "platform/headless.h"

#include <algorithm>

#include "platform/audio/audio.h"
#include "platform/backends.h"
#include "platform/clock/random.h"
#include "platform/headless/headless_state.h"
#include "platform/input/alt_enter.h"
#include "platform/life/life.h"
#include "platform/replay.h"
#include "platform/video/picture_decode.h"
#include "platform/video/tiles.h"
#include "platform/video/video.h"

namespace kit {

HeadlessState hs;

int current_pass() {
    return hs.pass;
}
bool log_enabled() {
    return hs.active && hs.log_on;
}
bool drawing_skipped() {
    return hs.skip_drawing;
}
void log_entry(LogEntry entry) {
    entry.pass = hs.pass;
    if (hs.log.size() >= hs.log_limit)
        hs.log.erase(hs.log.begin(), hs.log.begin() + long(hs.log.size() - hs.log_limit / 2));
    hs.log.push_back(std::move(entry));
}
uint32_t headless_time() {
    return uint32_t(hs.clock_base + hs.clock_flips * 1000 / 60);
}

} // namespace kit

using namespace kit;

void headless_enable() {
    replay_stop();
    backends().life->release_lock();
    kit_running = false;
    hs = HeadlessState{};
    hs.active = true;
    choose_backends();
    blend = BlendState{};
    std::fill(back_buffer, back_buffer + screen_w * screen_h, opaque_black);
    reset_draw_queue();
    reset_images();
    set_headless_background_decoding(false);
    reset_text_cache();
    reset_sounds();
    reset_random_queue();
    reset_alt_enter();
    seed_random(1);
    window_title.clear();
}

void headless_disable() {
    headless_enable();
    hs.active = false;
    choose_backends();
}

bool headless_active() {
    return hs.active;
}
void headless_skip_drawing(bool skip) {
    hs.skip_drawing = skip;
}
void headless_set_script(HeadlessScript script) {
    hs.script = std::move(script);
}
void headless_queue_choices(std::vector<int> answers) {
    hs.choice_answers.insert(hs.choice_answers.end(), answers.begin(), answers.end());
}
void headless_set_pass_limit(int passes) {
    hs.pass_limit = passes;
}
int headless_pass() {
    return hs.pass;
}

void headless_set_time_ms(uint32_t now) {
    hs.clock_base = now;
    hs.clock_flips = 0;
}

void headless_freeze_clock(bool frozen) {
    if (frozen == hs.clock_frozen) return;
    headless_set_time_ms(headless_time());
    hs.clock_frozen = frozen;
}

void headless_use_instance_lock(bool use) {
    hs.use_lock = use;
}

void headless_set_log_enabled(bool on) {
    hs.log_on = on;
}
void headless_set_log_limit(size_t entries) {
    hs.log_limit = entries < 2 ? 2 : entries;
}

const std::vector<LogEntry> &headless_log() {
    return hs.log;
}
void headless_clear_log() {
    hs.log.clear();
}

std::vector<LogEntry> headless_log_of(LogKind kind) {
    std::vector<LogEntry> out;
    for (const LogEntry &e : hs.log)
        if (e.kind == kind) out.push_back(e);
    return out;
}

bool headless_cursor_visible() {
    return hs.cursor_visible;
}

std::string instance_lock_path() {
    return backends().life->lock_path();
}
