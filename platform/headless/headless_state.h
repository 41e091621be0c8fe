// The headless driver's own state, shared by the headless backends of every part
// (headless_*.cpp) and the control functions of platform/headless.h.
// Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "platform/headless.h"

namespace kit {

// A log nobody clears stops growing here: the oldest half goes, the latest stays
// (what tests look at). Some hundred megabytes, many thousand passes of drawing.
constexpr size_t default_log_limit = size_t(1) << 20;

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
    size_t log_limit = default_log_limit;
    std::deque<int> choice_answers; // headless_queue_choices, first first
};

extern HeadlessState hs;

// The clock as the headless driver keeps it: start + flips * 1000 / 60.
uint32_t headless_time();

// ---- What the shared code asks of the driver (drawing, sounds, boxes) ----
// The pass now running (for logs, and for sound lengths where no mixer plays them).
int current_pass();
// Whether what is drawn or played goes into the log (headless, logging on).
bool log_enabled();
void log_entry(LogEntry entry);
// The drawing operations do nothing (headless_skip_drawing).
bool drawing_skipped();

} // namespace kit
