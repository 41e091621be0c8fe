// The headless driver: scripted passes, a settable clock and a log of everything
// drawn or played, for tests and tools.
//
// A pass begins in process_messages (or, for callers that drive frames without it,
// in flip_screen) and ends in flip_screen; the clock moves 1000/60 ms per flip,
// accumulated exactly (start + flips * 1000 / 60).
#include "platform/headless.h"

#include <algorithm>

#include "platform/picture_decode.h"
#include "platform/platform_internal.h"
#include "platform/replay.h"
#include "platform/tiles.h"

namespace kit {

namespace {

// Keeps the whole state of a scripted run in the single object hs, which the hooks in namespace
// kit read and move on and the global functions set up and inspect. headless_process_messages
// opens a pass and lets the script change the input; headless_flip_screen closes it and advances
// the clock. The time is computed from a base and a flip count. headless_enable replaces hs, so
// script, limit, clock and switches must be set after it.
struct HeadlessState {
    bool active = false;
    bool log_on = true;
    HeadlessScript script;
    int pass_limit = 0;
    int pass = 0;
    bool pass_open = false; // process_messages began the pass; flip_screen not yet run
    HeadlessInput input;
    uint32_t clock_base = 0;
    uint64_t clock_flips = 0;
    bool clock_frozen = false;
    bool use_lock = false;
    bool cursor_visible = true;
    bool skip_drawing = false;
    std::vector<LogEntry> log;
};

HeadlessState hs;

} // namespace

bool headless() {
    return hs.active;
}
int current_pass() {
    return hs.pass;
}
bool log_enabled() {
    return hs.active && hs.log_on;
}
bool drawing_skipped() {
    return hs.skip_drawing;
}
// Stamps the running pass over whatever the caller put there. The entry is stored even when
// logging is off; log_enabled() is the separate test.
void log_entry(LogEntry entry) {
    entry.pass = hs.pass;
    hs.log.push_back(std::move(entry));
}
const HeadlessInput &headless_input() {
    return hs.input;
}
void headless_set_cursor(bool visible) {
    hs.cursor_visible = visible;
}
bool headless_lock_wanted() {
    return hs.use_lock;
}

uint32_t headless_time() {
    // Multiplying before dividing keeps the rounding from adding up: from base 0, flips 1, 2 and 3
    // give 16, 33 and 50 ms. The sum is 64-bit and wraps when cut to 32 bits.
    return uint32_t(hs.clock_base + hs.clock_flips * 1000 / 60);
}

int headless_process_messages() {
    // A second call before the flip stays in the same pass and does not run the script again.
    if (!hs.pass_open) {
        ++hs.pass;
        hs.pass_open = true;
        if (hs.script) hs.script(hs.pass, hs.input);
    }
    if (hs.input.end_program) return 2;
    // With a limit of 3, passes 1 to 3 run and the call that opens pass 4 answers 2, after the
    // script has run for pass 4.
    if (hs.pass_limit > 0 && hs.pass > hs.pass_limit) return 2;
    if (hs.input.close_window) return 1;
    return 0;
}

int headless_flip_screen() {
    if (!hs.pass_open) ++hs.pass; // a frame driven without process_messages
    hs.pass_open = false;
    if (!hs.clock_frozen) ++hs.clock_flips;
    return 0;
}

} // namespace kit

using namespace kit;

// The replay and the lock are let go first, while the old state still stands.
void headless_enable() {
    replay_stop();
    release_instance_lock();
    kit_running = false;
    hs = HeadlessState{};
    hs.active = true;
    blend = BlendState{};
    std::fill(back_buffer, back_buffer + screen_w * screen_h, opaque_black);
    reset_draw_queue();
    reset_images();
    set_headless_background_decoding(false);
    reset_text_cache();
    reset_sounds();
    reset_random_queue();
    reset_choice_answers();
    reset_alt_enter();
    seed_random(1);
    window_title.clear();
}

void headless_disable() {
    headless_enable();
    hs.active = false;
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
void headless_set_pass_limit(int passes) {
    hs.pass_limit = passes;
}
int headless_pass() {
    return hs.pass;
}

void headless_set_time_ms(uint32_t now) {
    hs.clock_base = now;
    // Without this, flips already counted would be added on top of the new time.
    hs.clock_flips = 0;
}

void headless_freeze_clock(bool frozen) {
    // Rebasing drops the fraction of a millisecond, so a call that changes nothing must leave the
    // clock alone.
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

// A live view: it grows with new entries and is emptied by headless_clear_log and headless_enable.
// headless_log_of gives a copy.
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
