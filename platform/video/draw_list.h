// Drawing put off until the picture is needed, and done only where it changes.
//
// Between two flips the drawing operations are written into a fixed list instead of
// into the back buffer. The 640 by 480 buffer is cut into tiles; each operation has
// a key made of everything that decides its pixels, and each tile's key for the pass
// is the keys of the operations that touch it, folded in order, starting from the
// clear's (or, in a pass that did not clear, from the tile as it stands). When the
// buffer is needed (flip, a headless read, a switch of the drawing mode) only the
// tiles whose key changed are drawn, each with the pass's operations cut to it; the
// others already hold those very pixels. The window then presents only the tiles
// drawn since its last present.
//
// Nothing outside platform/ includes this header. With the drawing shortcuts off
// (headless_set_draw_shortcuts(false)) every operation is drawn at once and the
// window presents the whole picture: the plain way the deferred one is tested against.
#pragma once

#include <cstdint>

namespace kit {

constexpr int tile_w = 32;
constexpr int tile_h = 16;
constexpr int tiles_across = 640 / tile_w;
constexpr int tiles_down = 480 / tile_h;
constexpr int tile_count = tiles_across * tiles_down;

// A rectangle of the back buffer, right and bottom edges exclusive.
struct ClipRect {
    int x0 = 0, y0 = 0, x1 = 640, y1 = 480;
};

// ---- Recording (back_buffer.cpp, pictures.cpp, text.cpp) ----
// Whether the operation now asked for goes into the list (shortcuts on, the list in
// use) rather than into the buffer at once.
bool drawing_deferred();
// The buffer was written at once: no tile can be trusted any more.
void back_buffer_overwritten();
void record_clear();
// A picture piece of w by h at (x, y) at `opacity`; the same piece again at the same
// place becomes one operation mixed that many times.
void record_image(int handle, int x, int y, int w, int h, int transparent, int opacity);
void record_fill(int x1, int y1, int x2, int y2, uint32_t colour, int opacity);
// A text's mask (held by the text cache until the list is drawn; see mask_pinned).
// `mask_key` names the mask's pixels.
void record_mask(int x, int y, const uint8_t *mask, int w, int h, uint32_t colour, int opacity,
                 uint64_t mask_key);
// Whether a text mask recorded with this pin may still be drawn from the list: the
// text cache keeps such masks until the list has been drawn.
bool mask_pinned(uint64_t pin);
uint64_t current_pin();

// Draws what the list holds into the tiles that changed and empties it. Every
// operation that reads the back buffer calls it (through finish_drawing).
void flush_drawing();
// headless_enable: the list emptied, the buffer known to be all black.
void reset_draw_list();
// Tests that write the buffer directly call this after the write (with nothing
// drawn and not yet read before it): the next pass draws every tile.
void forget_back_buffer();
// Changes whenever a handle may come to show other pixels (pictures forgotten or loaded).
void picture_pixels_changed();

// ---- The blitters, cut to a rectangle (called when the list is drawn) ----
void draw_image_clipped(int handle, int x, int y, int transparent, int times, int opacity,
                        const ClipRect &clip);
void fill_rect_clipped(int x1, int y1, int x2, int y2, uint32_t colour, int opacity,
                       const ClipRect &clip);
void blit_mask_clipped(int x, int y, const uint8_t *mask, int w, int h, int pitch, uint32_t colour,
                       int opacity, const ClipRect &clip);

// ---- Presenting (video/sdl_window.cpp) ----
// The rectangles drawn since the last call (neighbouring tiles merged), at most
// `max_rects`; answers how many. Answers -1 when the whole picture must be shown
// (too many rectangles, or the buffer was written directly).
int take_changed_rects(ClipRect *rects, int max_rects);
// The next present shows the whole picture.
void present_everything();

} // namespace kit
