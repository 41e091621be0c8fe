// The list of drawing operations of a pass, the tiles' keys, and drawing only the
// tiles that changed (see draw_list.h).
//
// Keys: a tile's key says which pixels it holds. After a clear every tile starts
// from the clear's key; each operation folds its own key into every tile its
// rectangle touches, in the order drawn. An operation that paints every pixel of a
// tile without looking at what was there (a full-opacity box, a picture drawn
// without transparency at full opacity: the play screen's background) starts the
// tile afresh from its own key, like a clear, so a pass that does not clear still
// finds its tiles unchanged; those tiles are drawn from that operation on.
//
// Folding is sequential, so drawing the list in two goes (a read in the middle of
// a pass, a full list) ends at the same key as drawing it in one. Equal keys mean
// equal pixels as long as every key holds all that decides its operation's pixels;
// a tile whose pixels nobody can vouch for (written directly, or drawn the plain
// way) gets a key no pass can produce.
#include <algorithm>
#include <cstring>

#include "platform/video/blit.h"
#include "platform/video/draw_list.h"
#include "platform/video/video.h"

namespace kit {

namespace {

enum OpKind : uint8_t { op_image = 1, op_fill = 2, op_mask = 3 };

struct DrawOp {
    OpKind kind = op_image;
    uint8_t transparent = 0;
    uint16_t times = 1;
    int opacity = 255;
    int x = 0, y = 0;    // image, mask: top-left; fill: x1, y1
    int x2 = 0, y2 = 0;  // fill: right and bottom (exclusive)
    int handle = -1;     // image
    int w = 0, h = 0;    // mask
    uint32_t colour = 0; // fill, mask
    const uint8_t *mask = nullptr;
    uint64_t mask_key = 0;
    ClipRect area; // on the screen, never empty
    // Whether the operation paints every pixel of its area whatever was under it.
    bool replaces() const {
        return opacity >= 255 && (kind == op_fill || (kind == op_image && transparent == 0));
    }
};

// A pass of the game draws a few hundred operations; 500 balls over a grid about
// a thousand. A fuller list is drawn and emptied, and the pass goes on.
constexpr int max_ops = 4096;
constexpr uint64_t clear_key = 0x5C1EA4B1AC0FFEE5ull;
constexpr uint64_t replaced_key = 0x2545F4914F6CDD1Dull;

// A slot of the list, written by push before it is read: left as the program
// starts, not filled with DrawOp's defaults (a quarter of a megabyte) at start-up.
union OpSlot {
    constexpr OpSlot() {}
    DrawOp op;
};

struct Queue {
    OpSlot ops[max_ops];
    int count = 0;
    bool cleared = false; // the list begins with a clear
    uint64_t epoch = 1;   // moves on each time the list is drawn
    // Keys of the tiles as the buffer now holds them.
    uint64_t now[tile_count];
    bool now_unknown = true;
    uint64_t unknown_count = 0;
    uint64_t picture_generation = 0;
    // Tiles drawn since the window's last present.
    bool shown_stale[tile_count];
    bool present_all = true;
};

Queue q;

inline uint64_t mix64(uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

inline uint64_t fold(uint64_t h, uint64_t k) {
    return mix64((h ^ k) * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull);
}

uint64_t op_key(const DrawOp &op) {
    uint64_t h = fold(uint64_t(op.kind), uint64_t(uint32_t(op.x)) << 32 | uint32_t(op.y));
    h = fold(h, uint64_t(uint32_t(op.opacity)) << 32 | uint64_t(op.times) << 8 | op.transparent);
    switch (op.kind) {
    case op_image:
        h = fold(h, uint64_t(uint32_t(op.handle)) << 32 | uint32_t(q.picture_generation));
        h = fold(h, q.picture_generation >> 32);
        break;
    case op_fill:
        h = fold(h, uint64_t(uint32_t(op.x2)) << 32 | uint32_t(op.y2));
        h = fold(h, op.colour);
        break;
    case op_mask:
        h = fold(h, uint64_t(uint32_t(op.w)) << 32 | uint32_t(op.h));
        h = fold(h, op.colour);
        h = fold(h, op.mask_key);
        break;
    }
    return h;
}

// The tiles of a screen rectangle: columns [tx0, tx1), rows [ty0, ty1).
struct TileSpan {
    int tx0, ty0, tx1, ty1;
};
inline TileSpan tiles_of(const ClipRect &r) {
    return TileSpan{r.x0 / tile_w, r.y0 / tile_h, (r.x1 + tile_w - 1) / tile_w,
                    (r.y1 + tile_h - 1) / tile_h};
}

void make_unknown_if_needed() {
    if (!q.now_unknown) return;
    q.now_unknown = false;
    uint64_t base = mix64(0xD1B54A32D192ED03ull + ++q.unknown_count);
    for (int t = 0; t < tile_count; ++t)
        q.now[t] = fold(base, uint64_t(t));
}

void run_op(const DrawOp &op, const ClipRect &clip) {
    switch (op.kind) {
    case op_image:
        draw_image_clipped(op.handle, op.x, op.y, op.transparent, op.times, op.opacity, clip);
        break;
    case op_fill:
        fill_rect_clipped(op.x, op.y, op.x2, op.y2, op.colour, op.opacity, clip);
        break;
    case op_mask:
        blit_mask_clipped(op.x, op.y, op.mask, op.w, op.h, op.w, op.colour, op.opacity, clip);
        break;
    }
}

// Calls f(clip) for each run of neighbouring tiles in every tile row of `area` for
// which wanted(tile) holds, the run cut to `area`.
template <class W, class F> void for_tile_runs(const ClipRect &area, W &&wanted, F &&f) {
    TileSpan s = tiles_of(area);
    for (int ty = s.ty0; ty < s.ty1; ++ty) {
        int row = ty * tiles_across;
        int tx = s.tx0;
        while (tx < s.tx1) {
            if (!wanted(row + tx)) {
                ++tx;
                continue;
            }
            int start = tx;
            while (tx < s.tx1 && wanted(row + tx))
                ++tx;
            ClipRect c{std::max(area.x0, start * tile_w), std::max(area.y0, ty * tile_h),
                       std::min(area.x1, tx * tile_w), std::min(area.y1, (ty + 1) * tile_h)};
            f(c);
        }
    }
}

void push(const DrawOp &op) {
    if (q.count == max_ops) flush_drawing();
    q.ops[q.count++].op = op;
}

bool clip_to_screen(ClipRect &r) {
    r.x0 = std::max(r.x0, 0);
    r.y0 = std::max(r.y0, 0);
    r.x1 = std::min(r.x1, screen_w);
    r.y1 = std::min(r.y1, screen_h);
    return r.x0 < r.x1 && r.y0 < r.y1;
}

} // namespace

bool drawing_deferred() {
    return draw_shortcuts;
}

void back_buffer_overwritten() {
    q.now_unknown = true;
    q.present_all = true;
}

void forget_back_buffer() {
    flush_drawing();
    back_buffer_overwritten();
}

void picture_pixels_changed() {
    ++q.picture_generation;
}

void record_clear() {
    // Nothing drawn before a clear can show through it.
    q.count = 0;
    q.cleared = true;
}

void record_image(int handle, int x, int y, int w, int h, int transparent, int opacity) {
    if (opacity <= 0) return;
    ClipRect area{x, y, x + w, y + h};
    if (!clip_to_screen(area)) return;
    // The same piece again over itself (a ghost block under many balls): one
    // operation mixed that many times. 256 mixes or more all look alike.
    if (q.count > 0) {
        DrawOp &last = q.ops[q.count - 1].op;
        if (last.kind == op_image && last.handle == handle && last.x == x && last.y == y &&
            last.transparent == transparent && last.opacity == opacity) {
            if (last.times < 256) ++last.times;
            return;
        }
    }
    DrawOp op;
    op.kind = op_image;
    op.handle = handle;
    op.x = x;
    op.y = y;
    op.transparent = uint8_t(transparent ? 1 : 0);
    op.opacity = opacity;
    op.area = area;
    push(op);
}

void record_fill(int x1, int y1, int x2, int y2, uint32_t colour, int opacity) {
    if (opacity <= 0) return;
    ClipRect area{x1, y1, x2, y2};
    if (!clip_to_screen(area)) return;
    DrawOp op;
    op.kind = op_fill;
    op.x = area.x0; // the key of what is drawn, wherever the box began
    op.y = area.y0;
    op.x2 = area.x1;
    op.y2 = area.y1;
    op.colour = colour;
    op.opacity = opacity;
    op.area = area;
    push(op);
}

void record_mask(int x, int y, const uint8_t *mask, int w, int h, uint32_t colour, int opacity,
                 uint64_t mask_key) {
    if (opacity <= 0) return;
    ClipRect area{x, y, x + w, y + h};
    if (!clip_to_screen(area)) return;
    DrawOp op;
    op.kind = op_mask;
    op.x = x;
    op.y = y;
    op.w = w;
    op.h = h;
    op.mask = mask;
    op.mask_key = mask_key;
    op.colour = colour;
    op.opacity = opacity;
    op.area = area;
    push(op);
}

uint64_t current_pin() {
    return q.epoch;
}

bool mask_pinned(uint64_t pin) {
    return pin == q.epoch && q.count > 0;
}

void flush_drawing() {
    if (q.count == 0 && !q.cleared) return;
    make_unknown_if_needed();
    uint64_t next[tile_count];
    // The operation a tile is drawn from: the last one that paints all of it; -1 for
    // the clear, or for the tile as it stands.
    int first_op[tile_count];
    std::fill(first_op, first_op + tile_count, -1);
    if (q.cleared)
        std::fill(next, next + tile_count, clear_key);
    else
        std::memcpy(next, q.now, sizeof next);
    for (int i = 0; i < q.count; ++i) {
        const DrawOp &op = q.ops[i].op;
        uint64_t k = op_key(op);
        TileSpan s = tiles_of(op.area);
        bool replaces = op.replaces();
        for (int ty = s.ty0; ty < s.ty1; ++ty) {
            bool rows_inside = ty * tile_h >= op.area.y0 && (ty + 1) * tile_h <= op.area.y1;
            for (int tx = s.tx0; tx < s.tx1; ++tx) {
                int t = ty * tiles_across + tx;
                if (replaces && rows_inside && tx * tile_w >= op.area.x0 &&
                    (tx + 1) * tile_w <= op.area.x1) {
                    next[t] = fold(replaced_key, k);
                    first_op[t] = i;
                } else {
                    next[t] = fold(next[t], k);
                }
            }
        }
    }
    bool changed[tile_count];
    bool any = false;
    for (int t = 0; t < tile_count; ++t) {
        changed[t] = next[t] != q.now[t];
        any = any || changed[t];
    }
    if (any) {
        const ClipRect screen{};
        if (q.cleared)
            for_tile_runs(
                screen, [&](int t) { return changed[t] && first_op[t] < 0; },
                [](const ClipRect &c) {
                    for (int y = c.y0; y < c.y1; ++y)
                        std::fill(back_buffer + size_t(y) * screen_w + c.x0,
                                  back_buffer + size_t(y) * screen_w + c.x1, opaque_black);
                });
        for (int i = 0; i < q.count; ++i) {
            const DrawOp &op = q.ops[i].op;
            for_tile_runs(
                op.area, [&](int t) { return changed[t] && first_op[t] <= i; },
                [&op](const ClipRect &c) { run_op(op, c); });
        }
        for (int t = 0; t < tile_count; ++t)
            q.shown_stale[t] = q.shown_stale[t] || changed[t];
    }
    std::memcpy(q.now, next, sizeof next);
    q.count = 0;
    q.cleared = false;
    ++q.epoch;
}

void reset_draw_list() {
    q.count = 0;
    q.cleared = false;
    ++q.epoch;
    std::fill(q.now, q.now + tile_count, clear_key); // the buffer has just been cleared
    q.now_unknown = false;
    std::fill(q.shown_stale, q.shown_stale + tile_count, false);
    q.present_all = true;
}

int take_changed_rects(ClipRect *rects, int max_rects) {
    if (q.present_all) {
        q.present_all = false;
        std::fill(q.shown_stale, q.shown_stale + tile_count, false);
        return -1;
    }
    // Runs of changed tiles in each tile row; a run that continues one of the row
    // above with the same columns makes that rectangle taller.
    int n = 0;
    int band_start = 0; // the rectangles of the row above begin here
    bool overflow = false;
    for (int ty = 0; ty < tiles_down && !overflow; ++ty) {
        bool *row = q.shown_stale + ty * tiles_across;
        int row_start = n;
        int tx = 0;
        while (tx < tiles_across) {
            if (!row[tx]) {
                ++tx;
                continue;
            }
            int start = tx;
            while (tx < tiles_across && row[tx])
                ++tx;
            ClipRect r{start * tile_w, ty * tile_h, tx * tile_w, (ty + 1) * tile_h};
            bool grown = false;
            for (int i = band_start; i < row_start; ++i)
                if (rects[i].x0 == r.x0 && rects[i].x1 == r.x1 && rects[i].y1 == r.y0) {
                    // Keep the rectangle in this row's band so the next row may grow it too.
                    ClipRect taller = rects[i];
                    taller.y1 = r.y1;
                    for (int j = i; j + 1 < n; ++j)
                        rects[j] = rects[j + 1];
                    rects[n - 1] = taller;
                    --row_start;
                    grown = true;
                    break;
                }
            if (grown) continue;
            if (n == max_rects) {
                overflow = true;
                break;
            }
            rects[n++] = r;
        }
        band_start = row_start;
    }
    std::fill(q.shown_stale, q.shown_stale + tile_count, false);
    return overflow ? -1 : n;
}

void present_everything() {
    q.present_all = true;
}

} // namespace kit
