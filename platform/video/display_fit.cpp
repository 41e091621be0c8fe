// Fitting the picture into the window, and the pointer back into the picture.
#include "platform/display.h"

#include <cstring>
#include <vector>

#include "platform/video/video.h"

namespace {

DisplayChoice chosen;

// Floor of a / b for b > 0, also for negative a.
long floor_div(long a, long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

} // namespace

void set_display_choice(const DisplayChoice &choice) {
    chosen = choice;
    if (chosen.scale < DISPLAY_SCALE_MIN) chosen.scale = DISPLAY_SCALE_MIN;
    if (chosen.scale > DISPLAY_SCALE_MAX) chosen.scale = DISPLAY_SCALE_MAX;
}

DisplayChoice display_choice() {
    return chosen;
}

int fitting_scale(int asked, int usable_w, int usable_h) {
    using kit::screen_h;
    using kit::screen_w;
    if (usable_w <= 0 || usable_h <= 0) return asked;
    int k = asked;
    while (k > DISPLAY_SCALE_MIN &&
           (long(screen_w) * k > usable_w || long(screen_h) * k > usable_h))
        --k;
    return k;
}

// A window taller than the display hides its own top and bottom (and the title bar
// with them); better a smaller window the player can see whole.
bool fit_choice_to_display(DisplayChoice &choice, int usable_w, int usable_h, std::FILE *err) {
    using kit::screen_h;
    using kit::screen_w;
    int k = fitting_scale(choice.scale, usable_w, usable_h);
    if (k >= choice.scale) return false;
    if (err)
        std::fprintf(err,
                     "ゾルテカ: a window %d times 640x480 (%dx%d) does not fit the display "
                     "(%dx%d); using %d times (%dx%d)\n",
                     choice.scale, screen_w * choice.scale, screen_h * choice.scale, usable_w,
                     usable_h, k, screen_w * k, screen_h * k);
    choice.scale = k;
    return true;
}

PictureFit fit_picture(int window_w, int window_h) {
    using kit::screen_h;
    using kit::screen_w;
    PictureFit fit;
    if (window_w <= 0 || window_h <= 0) return fit;
    // Width-bound when the window is relatively wider than 4:3 is not; compare
    // cross products so no rounding decides it.
    if (long(window_w) * screen_h <= long(window_h) * screen_w) {
        fit.w = window_w;
        fit.h = int(long(window_w) * screen_h / screen_w);
    } else {
        fit.h = window_h;
        fit.w = int(long(window_h) * screen_w / screen_h);
    }
    fit.x = (window_w - fit.w) / 2;
    fit.y = (window_h - fit.h) / 2;
    return fit;
}

void window_to_picture(const PictureFit &fit, int window_x, int window_y, int *x, int *y) {
    using kit::screen_h;
    using kit::screen_w;
    if (fit.w <= 0 || fit.h <= 0) return;
    if (x) *x = int(floor_div(long(window_x - fit.x) * screen_w, fit.w));
    if (y) *y = int(floor_div(long(window_y - fit.y) * screen_h, fit.h));
}

namespace {

// For each column and row of the last fit, the picture's column and row it shows.
struct ScaleTables {
    PictureFit fit{-1, -1, -1, -1};
    std::vector<int> source_x, source_y;
};
ScaleTables tables;

void make_tables(const PictureFit &fit) {
    using kit::screen_h;
    using kit::screen_w;
    tables.fit = fit;
    tables.source_x.resize(size_t(fit.w));
    tables.source_y.resize(size_t(fit.h));
    for (int x = 0; x < fit.w; ++x)
        tables.source_x[size_t(x)] = int(long(x) * screen_w / fit.w);
    for (int y = 0; y < fit.h; ++y)
        tables.source_y[size_t(y)] = int(long(y) * screen_h / fit.h);
}

} // namespace

namespace {

// A whole multiple: every picture pixel becomes a k by k square. The first row of
// each band is built pixel by pixel, the other k - 1 are copies of it.
template <int k>
void scale_whole(const uint32_t *picture, uint32_t *out, int out_pitch, const PictureFit &fit) {
    using kit::screen_h;
    using kit::screen_w;
    for (int row = 0; row < screen_h; ++row) {
        const uint32_t *in = picture + size_t(row) * screen_w;
        uint32_t *first = out + size_t(fit.y + row * k) * size_t(out_pitch) + fit.x;
        for (int x = 0; x < screen_w; ++x)
            for (int i = 0; i < k; ++i)
                first[x * k + i] = in[x];
        for (int i = 1; i < k; ++i)
            std::memcpy(first + size_t(i) * size_t(out_pitch), first, size_t(fit.w) * 4);
    }
}

} // namespace

void scale_picture_sharp(const uint32_t *picture, uint32_t *out, int out_pitch,
                         const PictureFit &fit) {
    if (fit.w <= 0 || fit.h <= 0) return;
    if (fit.w == 2 * kit::screen_w && fit.h == 2 * kit::screen_h)
        return scale_whole<2>(picture, out, out_pitch, fit);
    if (fit.w == 3 * kit::screen_w && fit.h == 3 * kit::screen_h)
        return scale_whole<3>(picture, out, out_pitch, fit);
    if (fit.w == 4 * kit::screen_w && fit.h == 4 * kit::screen_h)
        return scale_whole<4>(picture, out, out_pitch, fit);
    const PictureFit &t = tables.fit;
    if (t.x != fit.x || t.y != fit.y || t.w != fit.w || t.h != fit.h) make_tables(fit);
    const int *source_x = tables.source_x.data();
    int previous_row = -1;
    const uint32_t *previous = nullptr;
    for (int y = 0; y < fit.h; ++y) {
        uint32_t *row_out = out + size_t(fit.y + y) * size_t(out_pitch) + fit.x;
        int row = tables.source_y[size_t(y)];
        // Rows that show the same picture row again are copies of the one above.
        if (row == previous_row) {
            std::memcpy(row_out, previous, size_t(fit.w) * 4);
            continue;
        }
        const uint32_t *in = picture + size_t(row) * kit::screen_w;
        for (int x = 0; x < fit.w; ++x)
            row_out[x] = in[source_x[x]];
        previous_row = row;
        previous = row_out;
    }
}

PictureRect scale_picture_sharp_part(const uint32_t *picture, uint32_t *out, int out_pitch,
                                     const PictureFit &fit, const PictureRect &part) {
    using kit::screen_h;
    using kit::screen_w;
    PictureRect o;
    if (fit.w <= 0 || fit.h <= 0) return o;
    const PictureFit &t = tables.fit;
    if (t.x != fit.x || t.y != fit.y || t.w != fit.w || t.h != fit.h) make_tables(fit);
    // Output column x shows picture column floor(x * 640 / w): the first one showing
    // column c or later is ceil(c * w / 640).
    auto first_x = [&](int c) { return int((long(c) * fit.w + screen_w - 1) / screen_w); };
    auto first_y = [&](int r) { return int((long(r) * fit.h + screen_h - 1) / screen_h); };
    int ox0 = first_x(part.x0), ox1 = first_x(part.x1);
    int oy0 = first_y(part.y0), oy1 = first_y(part.y1);
    const int *source_x = tables.source_x.data();
    int previous_row = -1;
    const uint32_t *previous = nullptr;
    for (int y = oy0; y < oy1; ++y) {
        uint32_t *row_out = out + size_t(fit.y + y) * size_t(out_pitch) + fit.x;
        int row = tables.source_y[size_t(y)];
        if (row == previous_row) {
            std::memcpy(row_out + ox0, previous + ox0, size_t(ox1 - ox0) * 4);
            continue;
        }
        const uint32_t *in = picture + size_t(row) * screen_w;
        for (int x = ox0; x < ox1; ++x)
            row_out[x] = in[source_x[x]];
        previous_row = row;
        previous = row_out;
    }
    o.x0 = fit.x + ox0;
    o.y0 = fit.y + oy0;
    o.x1 = fit.x + ox1;
    o.y1 = fit.y + oy1;
    return o;
}
