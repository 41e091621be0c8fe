// The video backends' shared code (video/): the back buffer, the blending rule, the
// pictures and the text, which both backends draw with. Called from the main
// thread by the drawing entry points and the video backends; nothing outside
// platform/ includes this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include <string>

#include "platform/platform.h"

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
// The loaders both backends use (pictures.cpp): a handle or -1; the sheet fills
// handles[0..pieces-1] and answers 0 or -1.
int load_image_now(const char *path);
int load_tile_sheet_now(const char *path, int pieces, int columns, int rows, int w, int h,
                        int *handles);
void reset_images();
// Whether a handle names a picture piece that can be drawn; its picture counts as
// drawn in this pass (the null video, which draws nothing but keeps what is drawn).
bool use_image(int handle);
// The file a handle's picture came from ("" for none), and the piece's size
// (0 by 0 for none) in the same lookup.
std::string image_path(int handle);
const std::string *image_file(int handle, int &w, int &h);
// Draws what the pass's list of operations holds (platform/video/draw_list.h), so that the back
// buffer shows everything asked for so far. Every operation that reads the back
// buffer, or draws into it directly, calls it first.
void finish_drawing();
// Bytes held by the loaded pictures; how many have their pixels in memory now, or
// on their way from the decoder.
size_t picture_bytes();
int pictures_made();
// On (the default), a picture over twice the screen's size, with alpha and mostly
// left out, is made a row at a time; off, from whole rows, the plain way the
// tests hold it to.
void make_large_pictures_by_rows(bool on);
// flip_screen, after presenting: the pixels of screen-sized pictures not drawn for
// a second are let go (they are made again from their bytes when drawn).
void let_go_of_undrawn_pictures();

// ---- Text ----
void reset_text_cache();
// How many texts have been rendered since the cache was last reset (the rest came
// from the cache).
int text_renders();
void close_font();
// Finds and opens the font on a thread of its own (the SDL window calls it once the
// first pass is shown); the first text drawn takes it over.
void start_font_lookup();

} // namespace kit
