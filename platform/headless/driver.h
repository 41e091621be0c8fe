// The headless driver's own state and set of backends, shared by its backends
// (headless_*.cpp), its log (draw_log.cpp) and the controls of platform/headless.h.
// Only platform/headless/ includes this header. Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backends.h"
#include "platform/headless.h"

namespace kit {

// A log nobody clears stops growing here: the oldest half goes, the latest stays
// (what tests look at). Some hundred megabytes, many thousand passes of drawing.
constexpr size_t default_log_limit = size_t(1) << 20;

struct HeadlessDriver {
    bool active = false;
    bool log_on = true;
    bool skip_drawing = false;
    bool sound_device = false;        // the SDL audio backend instead of none
    bool background_decoding = false; // pictures decoded on the worker, as the window does
    HeadlessScript script;
    int scripted_pass = 0; // the last pass the script was run for
    int pass_limit = 0;
    HeadlessInput input;
    uint32_t clock_base = 0;
    uint64_t clock_flips = 0;
    bool clock_frozen = false;
    std::deque<int> random_queue; // headless_queue_random, first first
    bool use_lock = false;
    bool cursor_visible = true;
    std::vector<LogEntry> log;
    size_t log_limit = default_log_limit;
    std::deque<int> choice_answers; // headless_queue_choices, first first
};

extern HeadlessDriver driver;

// The clock as the driver keeps it: start + flips * 1000 / 60.
uint32_t headless_time();

// The driver's backends.
LifeBackend &headless_life();
VideoBackend &headless_video();
VideoBackend &null_video(); // headless_skip_drawing: no drawing at all
AudioBackend &headless_audio();
InputBackend &headless_input();
ClockBackend &headless_clock();
BoxBackend &headless_boxes();

// The audio backend's tables forgotten (headless_enable).
void reset_headless_audio();

// The log: what was drawn, played and asked, wrapped around the set the driver
// installs (draw_log.cpp). Draws are logged only while drawing is not skipped.
Backends log_around(const Backends &inner);
void reset_log_names();
void log_entry(LogEntry entry);

// Installs the driver's set as the switches now choose it (install_backends).
void install_headless_backends();

} // namespace kit
