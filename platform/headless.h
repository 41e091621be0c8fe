// Headless driver: the kit without a window, a sound device or a real clock.
//
// Tests and tools call headless_enable() before kit_init(); the game executable
// never does. Input is scripted per pass, the clock and the random generator are
// set by the caller, message boxes are answered at once, and everything drawn or
// played is logged. flip_screen() does not wait.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// What the player does in one pass.
struct HeadlessInput {
    uint8_t keys[256] = {}; // 1 = down
    int mouse_x = 0, mouse_y = 0;
    int mouse_buttons = 0;
    bool close_window = false; // process_messages reports the window closed
};

// Called by process_messages at the start of every pass (pass numbers from 1),
// with the previous pass's input to change.
using HeadlessScript = std::function<void(int pass, HeadlessInput& input)>;

enum class LogKind { image, box, text, sound, music_play, music_stop, message_box, blend };

struct LogEntry {
    int pass = 0;
    LogKind kind = LogKind::image;
    int handle = -1; // image, sound or music handle
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int transparent = 0; // image: transparency flag; box: fill
    int blend_mode = 0, blend_opacity = 0;
    ColorValue colour = 0;
    std::string text; // text drawn; message box: caption + "\n" + text; image: file path
    int icon = 0;     // message boxes
};

// Switches the headless driver on and brings the whole platform back to its
// start values (no pictures, sounds or music loaded; logs empty; pass 0).
void headless_enable();
bool headless_active();

void headless_set_script(HeadlessScript script);
// Ends the run after this many passes by reporting the window closed (0 = never).
void headless_set_pass_limit(int passes);
int headless_pass(); // the pass now running (1 in the first)

// Clock: starts at `start` and advances by 1000/60 ms per flip unless frozen.
void headless_set_time_ms(uint32_t now);
void headless_freeze_clock(bool frozen);
void headless_seed_random(uint32_t seed);
// Values given back by the next calls of get_random, in order (each clamped to 0..n).
void headless_queue_random(std::vector<int> values);

// When kit_init should find another copy running (the instance lock held elsewhere).
void headless_use_instance_lock(bool use);

const std::vector<LogEntry>& headless_log();
void headless_clear_log();
std::vector<LogEntry> headless_log_of(LogKind kind);

// The back buffer, 640 by 480 ARGB8888, row by row.
const uint32_t* headless_back_buffer();
uint32_t headless_pixel(int x, int y);

// Name of the file a handle was loaded from ("" for none).
std::string headless_image_path(ImageHandle image);
std::string headless_sound_path(SoundHandle sound);
// Length of a loaded sound in passes, as is_sound_playing counts it.
int headless_sound_passes(SoundHandle sound);
