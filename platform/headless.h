// Headless driver: the kit without a window, a sound device or a real clock.
//
// A library of its own (zoruteka_headless, platform/headless/) that tests, tools,
// benchmarks and fuzzers link; the game executable does not. They call
// headless_enable() before kit_init(), which installs the driver's backends in
// place of the SDL ones (platform/backends.h). Input is scripted per pass, the
// clock and the random generator are set by the caller, message boxes are answered
// at once, and everything drawn or played is logged. flip_screen() does not wait.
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
    bool close_window = false; // process_messages reports the window closed (1)
    // process_messages reports the program told to end from outside (2), as a
    // signal would: the game ends at once and asks nothing. For tools and tests
    // that end a run whatever the game holds.
    bool end_program = false;
};

// Called by process_messages at the start of every pass (pass numbers from 1),
// with the previous pass's input to change.
using HeadlessScript = std::function<void(int pass, HeadlessInput &input)>;

enum class LogKind {
    image,
    box,
    text,
    sound,
    music_play,
    music_stop,
    message_box,
    blend,
    choice_box
};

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
    // Choice boxes: text as for a message box, the choices offered, handle the
    // answer given and x the default choice.
    std::vector<std::string> choices;
};

// Switches the headless driver on and brings the whole platform back to its
// start values (no pictures, sounds or music loaded; logs empty; pass 0).
void headless_enable();
bool headless_active();
// Switches the headless driver off, so that the next kit_init opens a real window
// (the tests of the window itself); headless_enable() switches it back on.
void headless_disable();

// Skips drawing: the null video stands in for the headless one, so clear_screen,
// draw_image, draw_box, draw_text and draw_text_format leave the back buffer and
// the draw log untouched and answer what they would have answered (-1 for an
// unknown picture or a missing text, else 0). For automated play and replays,
// where no one looks at the picture; the game's state is the same either way.
// Off after headless_enable.
void headless_skip_drawing(bool skip);

void headless_set_script(HeadlessScript script);
// Answers for the next choice boxes (show_choice_box), in order; a box with none
// left takes its default choice. An answer out of range is taken as the default.
void headless_queue_choices(std::vector<int> answers);
// Ends the run after this many passes by reporting the program told to end, as
// end_program does (0 = never).
void headless_set_pass_limit(int passes);
// The pass now running (1 in the first; 0 before it). process_messages begins a
// pass and flip_screen ends it; a frame drawn without process_messages is counted
// by its flip_screen.
int headless_pass();

// Clock: starts at `start` and advances by 1000/60 ms per flip unless frozen.
void headless_set_time_ms(uint32_t now);
void headless_freeze_clock(bool frozen);
void headless_seed_random(uint32_t seed);
// Values given back by the next calls of get_random, in order (each clamped to 0..n).
void headless_queue_random(std::vector<int> values);

// When kit_init should find another copy running (the instance lock held elsewhere).
void headless_use_instance_lock(bool use);
// The SDL sound device in place of none (tests of the device, with SDL's dummy or
// disk driver): its tables then answer load_sound and the rest. Off after
// headless_enable.
void headless_use_sound_device(bool use);
// Pictures decoded on the worker thread, as the window decodes them, rather than
// at once when loaded. Off after headless_enable.
void headless_set_background_decoding(bool on);

const std::vector<LogEntry> &headless_log();
// Logging is on from headless_enable; benchmarks switch it off, as the game's own
// driver keeps no log.
void headless_set_log_enabled(bool on);
// The most entries the log keeps (about a million after headless_enable): past
// it the oldest half is dropped, so a long run nobody reads stays bounded.
void headless_set_log_limit(size_t entries);
void headless_clear_log();
std::vector<LogEntry> headless_log_of(LogKind kind);

// The back buffer, 640 by 480 ARGB8888, row by row. Every pixel is opaque:
// 0xFFRRGGBB (black 0xFF000000 after clear_screen); out of range answers 0.
const uint32_t *headless_back_buffer();
uint32_t headless_pixel(int x, int y);
// The pixel value make_color(r, g, b) paints: 0xFFRRGGBB.
constexpr uint32_t headless_rgb(int r, int g, int b) {
    return 0xFF000000u | uint32_t(r & 0xFF) << 16 | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF);
}

// Whether the mouse cursor was last asked to be visible (set_mouse_cursor_visible).
bool headless_cursor_visible();
// The music now playing (play_music, until stop_music), or -1; the sound
// device's, while the driver uses one (headless_use_sound_device).
MusicHandle headless_music_playing();
// Where kit_init takes the instance lock (so a test can hold it as another copy
// would). In headless mode the file is one of this process's own. "" when no
// folder only this user can write to is found (then there is no lock).
std::string instance_lock_path();

// The scan code the game sees for a key named as SDL names it ("Z", "Return",
// "Up"...), through the keyboard table of the SDL driver; 0 for none.
int scan_code_for_key_name(const char *sdl_key_name);
// How many texts have been rendered since headless_enable (the rest came from the cache).
int headless_text_renders();

// Writes a PNG file of w by h ARGB pixels (row by row); with_alpha keeps the alpha
// channel, otherwise the picture is RGB. For tests and tools. Answers false on failure.
bool write_png_file(const char *path, int w, int h, const uint32_t *argb, bool with_alpha);

// Name of the file a handle was loaded from ("" for none).
std::string headless_image_path(ImageHandle image);
// Bytes held by the loaded pictures (pixels and their run tables), every picture
// made first.
size_t headless_picture_bytes();
// How many pictures have their pixels in memory now, or on their way from the
// decoder (none is made by asking).
int headless_pictures_made();
// Off: every draw is mixed into the back buffer at once, pixel by pixel, by the plain
// rule, and the window presents the whole picture (the drawing the fast way is
// compared with). On, the default: draws wait for the next read of the buffer or
// flip, and only the tiles whose draws changed are drawn and presented.
void headless_set_draw_shortcuts(bool on);
// The sounds and music as the headless audio holds them (not the sound device's).
std::string headless_sound_path(SoundHandle sound);
// Length of a loaded sound in passes, as is_sound_playing counts it.
int headless_sound_passes(SoundHandle sound);

// ---- The SDL sound device under test (headless_use_sound_device) ----
namespace kit {
// While held, the device worker waits before it opens anything, as a hanging
// sound server would keep it.
void hold_audio_start(bool held);
// On a machine too busy to open even the silent device in a second and a half,
// the first sound waits longer for it (0: back to the game's wait).
void set_first_sound_wait(int milliseconds);
// The soundfont the synthesiser loads instead of the system's (nullptr: the
// system's again), and how many times a synthesiser has been sent for.
void use_soundfont_for_tests(const char *path);
int synthesisers_sent_for();
// Whether the device worker of the device opened has set off.
bool audio_worker_set_off();
// The next load of the sound libraries tries again, opening `name` in place of the
// library the game names `game_name` ("libfluidsynth.so.3", say) and the other two
// under the game's names; nullptr: all three under the game's names. Only while no
// device or synthesiser is open.
void use_sound_library_for_tests(const char *game_name, const char *name);
} // namespace kit
