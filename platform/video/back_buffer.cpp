// The back buffer and the plain shapes drawn into it.
//
// Boxes and text blend like pictures: under blend mode 1 with opacity a every
// pixel they cover is mixed as colour * a + old * (255 - a), rounded.
#include <algorithm>

#include "platform/backends.h"
#include "platform/platform.h"
#include "platform/video/draw_list.h"
#include "platform/video/video.h"

namespace kit {

uint32_t back_buffer[screen_w * screen_h];
// Opacity alone steers the drawing code here, since set_blend keeps it at 255 whenever mode is not
// 1.
BlendState blend;

namespace {

// Weight 255 is a plain copy and weight 0 leaves the row untouched; only the weights between read
// the old pixels.
void fill_span(uint32_t *dst, int n, uint32_t colour, uint32_t op) {
    if (op >= 255)
        std::fill(dst, dst + n, colour);
    else if (op > 0)
        for (int i = 0; i < n; ++i)
            dst[i] = blend_pixel(colour, dst[i], op);
}

// [x1, x2) x [y1, y2) under the blend in force: into the list, or into the buffer.
void fill_rect(int x1, int y1, int x2, int y2, uint32_t colour) {
    if (drawing_deferred()) {
        // The opacity is handed over with the shape, so a later set_blend cannot change a fill
        // already recorded.
        record_fill(x1, y1, x2, y2, colour, blend.opacity);
        return;
    }
    fill_rect_clipped(x1, y1, x2, y2, colour, blend.opacity, ClipRect{});
    back_buffer_overwritten();
}

// Forces the top byte to 255, whatever the colour carries there, because the back buffer is
// opaque.
uint32_t pixel_of(ColorValue c) {
    return 0xFF000000u | (uint32_t(c) & 0xFFFFFFu);
}

} // namespace

// The clip is the only bounds check, so it must lie within the screen. Empty or inverted
// rectangles draw nothing.
void fill_rect_clipped(int x1, int y1, int x2, int y2, uint32_t colour, int opacity,
                       const ClipRect &clip) {
    x1 = std::max(x1, clip.x0);
    y1 = std::max(y1, clip.y0);
    x2 = std::min(x2, clip.x1);
    y2 = std::min(y2, clip.y1);
    if (x1 >= x2 || y1 >= y2) return;
    for (int y = y1; y < y2; ++y)
        fill_span(back_buffer + size_t(y) * screen_w + x1, x2 - x1, colour, uint32_t(opacity));
}

void blit_mask_clipped(int x, int y, const uint8_t *mask, int w, int h, int pitch, uint32_t colour,
                       int opacity, const ClipRect &clip) {
    uint32_t op = uint32_t(opacity);
    if (op == 0) return;
    // The clip is moved into mask coordinates: with x = -5 and clip.x0 = 0, columns start at 5, so
    // the first pixel written is screen column 0.
    int cx0 = std::max(0, clip.x0 - x), cy0 = std::max(0, clip.y0 - y);
    int cx1 = std::min(w, clip.x1 - x), cy1 = std::min(h, clip.y1 - y);
    for (int py = cy0; py < cy1; ++py) {
        const uint8_t *m = mask + size_t(py) * pitch;
        uint32_t *dst = back_buffer + size_t(y + py) * screen_w + x;
        // A mask byte is only tested for non-zero; its size does not weight the mix.
        for (int px = cx0; px < cx1; ++px)
            if (m[px]) dst[px] = op >= 255 ? colour : blend_pixel(colour, dst[px], op);
    }
}

void blit_mask(int x, int y, const uint8_t *mask, int w, int h, int pitch, uint32_t colour) {
    if (blend.opacity == 0) return;
    blit_mask_clipped(x, y, mask, w, h, pitch, colour, blend.opacity, ClipRect{});
    back_buffer_overwritten();
}

int VideoBackend::clear() {
    if (drawing_deferred()) {
        record_clear();
        return 0;
    }
    std::fill(back_buffer, back_buffer + screen_w * screen_h, opaque_black);
    back_buffer_overwritten();
    return 0;
}

int VideoBackend::set_blend(int mode, int opacity) {
    // Out-of-range opacities are clamped under mode 1, so 300 becomes 255 and -5 becomes 0.
    blend.mode = mode == 1 ? 1 : 0;
    blend.opacity = blend.mode == 1 ? std::clamp(opacity, 0, 255) : 255;
    return 0;
}

int VideoBackend::draw_box(int x1, int y1, int x2, int y2, ColorValue colour, int fill) {
    if (x1 >= x2 || y1 >= y2) return 0;
    uint32_t c = pixel_of(colour);
    if (fill) {
        fill_rect(x1, y1, x2, y2, c);
        return 0;
    }
    // The one-pixel border of the same rectangle; each pixel painted once.
    fill_rect(x1, y1, x2, y1 + 1, c);
    // A box one pixel high has its top and bottom on the same row; painting it twice would mix a
    // translucent colour twice.
    if (y2 - 1 > y1) fill_rect(x1, y2 - 1, x2, y2, c);
    // The sides leave out the corner rows. A box from 10, 10 to 14, 13 paints 4 + 4 + 1 + 1 = 10
    // pixels.
    fill_rect(x1, y1 + 1, x1 + 1, y2 - 1, c);
    if (x2 - 1 > x1) fill_rect(x2 - 1, y1 + 1, x2, y2 - 1, c);
    return 0;
}

} // namespace kit

using namespace kit;

int clear_screen() {
    return backends().video->clear();
}

int set_blend_mode(int mode, int opacity) {
    return backends().video->set_blend(mode, opacity);
}

ColorValue make_color(int r, int g, int b) {
    // Components wrap rather than clamp: 256 becomes 0. For example, 255, 128, 0 gives 0xFF8000.
    return ColorValue((r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF));
}

int draw_box(int x1, int y1, int x2, int y2, ColorValue colour, int fill) {
    return backends().video->draw_box(x1, y1, x2, y2, colour, fill);
}

int set_draw_target(int target) {
    return target == -2 ? 0 : -1;
}
