// What the platform's own files share: the back buffer, the picture tables, the
// headless driver's state and the hooks between the SDL and the headless sides.
// Nothing outside platform/ includes this header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace kit {

constexpr int screen_w = 640;
constexpr int screen_h = 480;
constexpr uint32_t opaque_black = 0xFF000000u;

// The back buffer: 640 x 480 pixels 0xFFRRGGBB, row by row.
extern uint32_t back_buffer[screen_w * screen_h];

// Blending in force: mode 0 draws at full opacity, mode 1 at `opacity`.
struct BlendState {
    int mode = 0;
    int opacity = 255; // the opacity actually used, 255 in mode 0
};
extern BlendState blend;

// ---- Exact blending arithmetic (the same on every machine) ----
// Rounded x / 255 for x in 0..255*255: (x + 127) / 255, computed without dividing
// (the two forms agree over the whole range).
inline uint32_t div255(uint32_t x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}
// src over dst with weight a (0..255); both 0x..RRGGBB, answer 0xFFRRGGBB. Each
// channel is (src * a + dst * (255 - a) + 127) / 255; red and blue are worked
// side by side in one word, which no carry can cross (each lane stays below 2^16).
inline uint32_t blend_pixel(uint32_t src, uint32_t dst, uint32_t a) {
    uint32_t na = 255 - a;
    uint32_t rb = (src & 0xFF00FFu) * a + (dst & 0xFF00FFu) * na + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    uint32_t g = ((src >> 8) & 0xFFu) * a + ((dst >> 8) & 0xFFu) * na + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | g << 8;
}
// The alpha a picture pixel of alpha `src_alpha` is drawn with under opacity `op`.
inline uint32_t effective_alpha(uint32_t src_alpha, uint32_t op) {
    return div255(src_alpha * op);
}

// Paints a single-colour mask (1 byte per pixel, non-zero = set) at (x, y) into the
// buffer at once, clipped, blended under the blend state. Used by text when drawing
// the plain way.
void blit_mask(int x, int y, const uint8_t *mask, int w, int h, int pitch, uint32_t colour);

// ---- Pictures ----
void reset_images();
// Draws what the pass's list of operations holds (platform/tiles.h), so that the back
// buffer shows everything asked for so far. Every operation that reads the back
// buffer, or draws into it directly, calls it first.
void settle_drawing();
// Bytes held by the loaded pictures.
size_t picture_bytes();

// ---- Text ----
void reset_text_cache();
void close_font();
// Finds and opens the font on a thread of its own (the SDL window calls it once the
// first pass is shown); the first text drawn takes it over.
void start_font_lookup();

// ---- Sound ----
void reset_sounds();
void close_audio();

// ---- Driver ----
bool headless();
// The pass now running (for logs, and for sound lengths where no mixer plays them).
int current_pass();
// Frames presented by the SDL driver so far.
int sdl_passes_shown();
void log_entry(LogEntry entry);
bool log_enabled();
// The drawing operations do nothing (headless_skip_drawing).
bool drawing_skipped();

// Instance lock: answers false when another copy holds it.
bool take_instance_lock();
void release_instance_lock();

// Message boxes (platform/message_box.cpp). SDL's X11 box draws its text through
// the C library's locale, which it takes from the environment while the box is
// up; where that names no UTF-8 character type (LANG unset, LANG=C) the Japanese
// text comes out blank. For the box's lifetime the environment, and the process,
// then name a UTF-8 one (C.UTF-8, which glibc always has).
struct BoxLocale {
    bool changed = false;
    std::string variable;      // "LC_ALL" when that is set, else "LC_CTYPE"
    bool had_variable = false; // and its value before
    std::string previous_value;
    std::string process_ctype; // the process's own LC_CTYPE before
};
// Whether the locale the environment names has UTF-8 characters.
bool environment_locale_is_utf8();
BoxLocale utf8_locale_for_box();
void restore_locale_after_box(const BoxLocale &saved);

// Choice boxes (platform/choice_box.cpp): headless_enable forgets queued answers.
void reset_choice_answers();
// Alt+Enter (platform/alt_enter.cpp): an Enter that went down while Alt was held
// is the full-screen switch, not the game's, until it is released, whichever key
// comes up first. Applied to every key snapshot, headless or SDL; the window tells
// it of the key events it sees, which may come between two snapshots.
void hide_alt_enter(uint8_t keys[256]);
void alt_enter_went_down();
void enter_came_up();
void reset_alt_enter();

// SDL side of the window life cycle (platform/window.cpp).
int sdl_kit_init();
int sdl_kit_end();
int sdl_process_messages();
int sdl_flip_screen();
void sdl_set_window_title(const char *title);
void sdl_set_cursor_visible(bool visible);
// Whether a key (SDL scancode) went down since the pass began (platform/window.cpp).
bool sdl_key_tapped(int scancode);
// SDL side of input (platform/input.cpp).
void sdl_key_states(uint8_t keys[256]);
// The window title asked for so far (UTF-8), applied when the window opens.
extern std::string window_title;

// SDL side of time and chance.
void seed_random(uint32_t seed);
void reset_random_queue();

// Headless driver (platform/headless.cpp).
const HeadlessInput &headless_input();
void headless_set_cursor(bool visible);
bool headless_lock_wanted();
uint32_t headless_time();
int headless_process_messages();
int headless_flip_screen();
void sdl_mouse(int *x, int *y, int *buttons);
// Around a message box: a game on the whole display steps back to a window.
void sdl_message_box_opens();
void sdl_message_box_closed();
// kit_init has run and kit_end has not.
extern bool kit_running;

// Replays (platform/replay/replay_driver.cpp). Each hook takes the answer the kit
// has worked out and gives back the one to hand the game: the same while
// recording (it is written down), the recorded one while playing back.
bool replay_active();
int replay_process_messages(int real);
void replay_key_states(uint8_t keys[256]);
int replay_key_down(int scan_code, int real);
void replay_mouse_position(int &x, int &y);
int replay_mouse_buttons(int real);
uint32_t replay_time(uint32_t real);
int replay_sound_playing(int sound, int real);
// Answers whether the box is to be shown (not while playing back).
bool replay_message_box(const char *caption, const char *text);
// Choice boxes: while playing back, sets the recorded answer and answers true (the
// box is not shown); while recording, replay_choice_taken writes the answer down.
bool replay_choice_answer(const char *caption, const char *text, int &answer);
void replay_choice_taken(const char *caption, const char *text, int answer);
int replay_load(int real, ImageHandle *handles, int pieces);
// While playing back, the player's files come from the replay: answers true and
// sets `file` when the replay serves this open.
bool replay_open_file(const char *game_path, const char *mode, FILE *&file);
// While playing back, whether one of the player's files is there: answers true
// and sets `present` when the replay answers for this file.
bool replay_file_present(const char *game_path, bool &present);
// Called after a real open for reading (file may be null).
FILE *replay_opened_file(const char *game_path, FILE *file);
// Answers true and sets `ok` when the replay takes the write (playing back).
bool replay_write_file(const char *game_path, const void *data, size_t size, bool &ok);
void replay_wrote_file(const char *game_path, const void *data, size_t size, bool ok);
void replay_kit_started();
void replay_kit_ending();

} // namespace kit
