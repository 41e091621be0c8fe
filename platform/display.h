// How the 640 by 480 picture meets the player's screen: a window N times the
// picture's size, or the whole display with the picture scaled to fit.
//
// The game's rules never see any of this: the back buffer stays 640 by 480 and
// the mouse is answered in its pixels, whatever the window's size.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct DisplayChoice {
    int scale = 1; // window size in multiples of 640 by 480, 1..6
    bool fullscreen = false;
    bool smooth = false; // filtered scaling instead of sharp pixels
};

constexpr int DISPLAY_SCALE_MIN = 1;
constexpr int DISPLAY_SCALE_MAX = 6;

// Set by the executable from the remembered choice and the command line, before
// kit_init opens the window. Headless runs ignore it.
void set_display_choice(const DisplayChoice &choice);
DisplayChoice display_choice();

// ---- A window that fits the display ----------------------------------------
// The largest scale, at most `asked`, whose window (640k by 480k) lies within a
// display area of usable_w by usable_h; 1 when not even that fits, and `asked`
// when the area is unknown (0 or less).
int fitting_scale(int asked, int usable_w, int usable_h);
// Lowers the choice's scale to the largest that fits, saying so on `err`;
// answers whether it was lowered.
bool fit_choice_to_display(DisplayChoice &choice, int usable_w, int usable_h, std::FILE *err);

// ---- The remembered choice --------------------------------------------------
// A small text file of its own under the user's configuration folder
// ($XDG_CONFIG_HOME, or ~/.config): "zoruteka/display.conf". It never holds
// anything of the game's progress.
std::string display_config_path();
// Reads the file into `choice` (smooth is not remembered). A missing file leaves
// `choice` alone and answers true; a bad or foreign one leaves it alone, prints one
// line on stderr and answers false.
bool read_display_config(const std::string &path, DisplayChoice &choice);
// Writes scale and full screen; answers false when the file cannot be written.
bool write_display_config(const std::string &path, const DisplayChoice &choice);

// ---- Where the picture lands ------------------------------------------------
// The picture's rectangle inside a window of window_w by window_h: centred, the
// aspect kept, as large as fits (black borders around it).
struct PictureFit {
    int x = 0, y = 0, w = 640, h = 480;
};
PictureFit fit_picture(int window_w, int window_h);

// A point of the window in the picture's pixels: floor division, not clamped, so a
// pointer left of the picture answers negative x as it does in a 1x window.
void window_to_picture(const PictureFit &fit, int window_x, int window_y, int *x, int *y);

// Sharp scaling: the 640 by 480 picture into the fit's rectangle of `out` (a
// surface `out_pitch` pixels wide), each pixel showing the picture pixel under it.
// Called by the window once a pass when the window is not 640 by 480.
void scale_picture_sharp(const uint32_t *picture, uint32_t *out, int out_pitch,
                         const PictureFit &fit);

// A rectangle of the picture or of the window, right and bottom edges exclusive.
struct PictureRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// Sharp scaling of a part of the picture only: writes exactly the pixels of `out`
// that scale_picture_sharp gives from `part` (the same values), and answers their
// rectangle in `out`. Called by the window for the tiles drawn since its last present.
PictureRect scale_picture_sharp_part(const uint32_t *picture, uint32_t *out, int out_pitch,
                                     const PictureFit &fit, const PictureRect &part);
