// The game kit: every operation the game asks of the machine.
//
// Game code (shell/, play/, stage/) includes this header and nothing from SDL.
// The operations keep the kit's names and argument orders. Unless a comment says
// otherwise an operation answers 0 on success and -1 on failure, a loader answers
// a handle or -1, and every operation given the handle -1 does nothing.
//
// Two sets of backends stand behind these functions (platform/backends.h): the
// SDL one (a real window, sound device and clock) used by the game executable, and
// the headless one (platform/headless.h) that tests and tools switch on before
// kit_init. A replay wraps either (platform/replay.h).
#pragma once

#include <cstdint>
#include <cstdio>

using ImageHandle = int;
using SoundHandle = int;
using MusicHandle = int;
using ColorValue = int;

// ---- Life cycle and window -------------------------------------------------
// Called once by start-up, in this order, before anything else.
int set_window_mode(int windowed);     // 1 = windowed (the only mode we have)
int set_log_file_enabled(int enabled); // the kit keeps no log file either way
int set_window_icon(int resource_id);  // 101 = the game's own icon
int kit_init();                        // -1: no window, or another copy is running
// After kit_init answered -1: whether that was because another copy of the game
// is already running (its lock is held), not a missing window.
bool kit_another_copy_running();
int set_draw_target(int target);         // -2 = the back buffer
int set_font_thickness(int thickness);   // 9 = heavy, the game's only face
int set_window_title(const char *title); // UTF-8
// Once per pass, first: answers 1 when the player has closed the window since
// the last call, 2 once the program has been told to end from outside (SIGTERM,
// SIGINT, the session ending), else 0. While the window is not the focused one it
// does not return (the game pauses).
int process_messages();
int kit_end();
// The window's size and full screen as the display choice now says
// (platform/display.h), applied while the game runs; the headless kit has no
// window and does nothing.
int apply_display_choice();
// The largest window scale whose window fits the display (1 at least); headless,
// the largest there is.
int largest_window_scale();

// ---- Frame -------------------------------------------------------------------
int clear_screen(); // back buffer to black
// Presents the back buffer and holds the loop to 60 passes per second.
int flip_screen();

// ---- Pictures -------------------------------------------------------------------
// Both loaders read PNGs through the asset file layer and take alpha from a
// companion picture named like the file with "_a" before the extension when one exists.
ImageHandle load_image(const char *path, int flags = 0);
// Cuts `pieces` pieces of w by h, left to right then top to bottom, `columns` across.
// Fills handles[0..pieces-1] (-1 each when the load fails); answers 0 or -1.
int load_tile_sheet(const char *path, int pieces, int columns, int rows, int w, int h,
                    ImageHandle *handles, int flags = 0);
// Top-left at (x, y). transparent 1: the picture's alpha channel, or for a picture
// without one, pure black skipped; 0: the whole rectangle.
int draw_image(int x, int y, ImageHandle image, int transparent);
// mode 0: no blending; 1: alpha blending, opacity clamped to 0..255.
int set_blend_mode(int mode, int opacity);

// ---- Shapes and text ----------------------------------------------------------
ColorValue make_color(int r, int g, int b);
// Right and bottom edges exclusive; fill 1 = filled, 0 = outline.
int draw_box(int x1, int y1, int x2, int y2, ColorValue colour, int fill);
// The game font, 16 pixels, top-left placed. UTF-8. The edge colour is accepted
// for the kit's sake; the game's face has no edge.
int draw_text(int x, int y, const char *text, ColorValue colour, ColorValue edge_colour = 0);
// printf-style, at most 1023 bytes after formatting.
int draw_text_format(int x, int y, ColorValue colour, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

// ---- Input ----------------------------------------------------------------------
// 256 bytes by DirectInput scan code, 1 = down.
int get_all_key_states(char *keys);
int is_key_down(int scan_code);         // live state, 1 while down
int get_mouse_position(int *x, int *y); // relative to the drawing area, not clamped
int get_mouse_buttons();                // 1 left, 2 right, 4 middle
int set_mouse_cursor_visible(int visible);

// Scan codes the game uses.
enum ScanCode {
    KEY_ESCAPE = 1,
    KEY_ENTER = 28,
    KEY_Z = 44,
    KEY_X = 45,
    KEY_SPACE = 57,
    KEY_UP = 200,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_DOWN = 208,
    KEY_P = 25,
    KEY_M = 50,
    KEY_PAUSE = 197,
};

// ---- The player's keys ------------------------------------------------------------
// Keys are numbered by the label on them, not by their place on the keyboard: on
// any layout the key labelled Z answers KEY_Z. A binding makes another key answer
// for one of the game's keys (KEY_Z, KEY_X, KEY_LEFT, KEY_RIGHT): from the next
// snapshot on, that key's state stands under the game's key in every snapshot and
// is_key_down; the game's own key then does nothing there. Binding a game key to
// itself undoes it. Set by the shell at start and on the options screen.
int set_key_binding(int game_key, int scan_code); // -1 for another game_key or code
int key_binding(int game_key);                    // the key that answers for it
// The name printed on the key with this scan code ("Z", "Left", "Space"); "" for a
// code no key has.
const char *key_label(int scan_code);

// ---- Time and chance ------------------------------------------------------------
// Milliseconds, for differences only; wraps around at 2^32.
uint32_t get_time_ms();
int get_random(int n); // uniform over 0..n inclusive
// The generator's whole state, so the game's state can be copied, restored and
// hashed with it (state/game_state.h). Setting it does not touch queued values.
uint64_t get_random_state();
void set_random_state(uint64_t state);

// ---- Sound and music -------------------------------------------------------------
SoundHandle load_sound(const char *path, int voices, int unused = -1);
int play_sound(SoundHandle sound, int play_type, int from_start); // the game: (h, 1, 1)
int is_sound_playing(SoundHandle sound); // 1 playing, 0 finished, -1 no such sound
MusicHandle load_music(const char *path);
int play_music(MusicHandle music, int play_type); // 3 = loop; stops any other music
int stop_music(MusicHandle music);
// The player's loudness, 0 (silent) to 100 (as recorded), heard at once: the music
// and the sound effects each have their own. 100 until set.
int set_music_volume(int percent);
int set_sound_volume(int percent);
int music_volume();
int sound_volume();

// ---- Message boxes -----------------------------------------------------------------
enum MessageBoxIcon { BOX_ERROR = 1, BOX_INFORMATION = 2 };
// Modal, one OK button, no owner window. Returns when it is closed.
void show_message_box(const char *text, const char *caption, int icon);
// Modal, no owner window: the text over one button per choice, the first on the
// left. Answers the index of the choice taken. Enter takes `default_choice`;
// Escape, or closing the box, takes the last choice, which is to be the one that
// changes nothing. Where no box can be shown, answers `default_choice`.
int show_choice_box(const char *text, const char *caption, const char *const *choices, int count,
                    int default_choice);

// ---- Files (the save file and the stage files; never the asset archive) -----------
// A game path uses "\" between folders and is relative to the working folder.
// Where no file has the exact name, an existing one whose name differs only in the
// case of ASCII letters is used. Modes are stdio's ("rb", "wb"). Only a regular
// file opens: a folder, a named pipe or a device there counts as no file.
FILE *open_game_file(const char *game_path, const char *mode);
// Writes a whole file so that it is either fully replaced or left as it was:
// a temporary file in the same folder, flushed, then renamed over the old one.
bool write_game_file(const char *game_path, const void *data, size_t size);
// Whether anything stands at the game path (a file, a folder, whatever it is),
// found as open_game_file finds it.
bool game_file_exists(const char *game_path);
// Keeps the bytes of a file that is about to be replaced under another game path,
// replacing what stood there: a copy, or where the bytes cannot be read, the file
// itself moved there. Answers false when nothing could be kept (no regular file).
bool keep_game_file_copy(const char *game_path, const char *copy_path);
