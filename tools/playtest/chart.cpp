/*
 * Draws into one row-by-row buffer of 32-bit pixels, which write_png hands to the platform's PNG
 * writer. After the constructor has filled the buffer with the background, box is the one method
 * that changes pixels, and it clips to the raster. line and text draw through box, so they may run
 * over the edges without checks of their own.
 */
#include "tools/playtest/chart.h"

#include <cstdlib>

#include "platform/headless.h"

namespace playtest {

namespace {

// 3 by 5 glyphs, five rows of three bits each (top row first, high bit left).
struct Glyph {
    char c;
    uint8_t rows[5];
};

constexpr Glyph FONT[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 3, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 2, 2}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'A', {2, 5, 7, 5, 5}}, {'B', {6, 5, 6, 5, 6}},
    {'C', {3, 4, 4, 4, 3}}, {'D', {6, 5, 5, 5, 6}}, {'E', {7, 4, 6, 4, 7}}, {'F', {7, 4, 6, 4, 4}},
    {'G', {3, 4, 5, 5, 3}}, {'H', {5, 5, 7, 5, 5}}, {'I', {7, 2, 2, 2, 7}}, {'J', {1, 1, 1, 5, 2}},
    {'K', {5, 5, 6, 5, 5}}, {'L', {4, 4, 4, 4, 7}}, {'M', {5, 7, 7, 5, 5}}, {'N', {6, 5, 5, 5, 5}},
    {'O', {2, 5, 5, 5, 2}}, {'P', {6, 5, 6, 4, 4}}, {'Q', {2, 5, 5, 6, 3}}, {'R', {6, 5, 6, 5, 5}},
    {'S', {3, 4, 2, 1, 6}}, {'T', {7, 2, 2, 2, 2}}, {'U', {5, 5, 5, 5, 7}}, {'V', {5, 5, 5, 5, 2}},
    {'W', {5, 5, 7, 7, 5}}, {'X', {5, 5, 2, 5, 5}}, {'Y', {5, 5, 2, 2, 2}}, {'Z', {7, 1, 2, 4, 7}},
    {'-', {0, 0, 7, 0, 0}}, {'+', {0, 2, 7, 2, 0}}, {'/', {1, 1, 2, 4, 4}}, {'.', {0, 0, 0, 0, 2}},
    {':', {0, 2, 0, 2, 0}}, {'(', {1, 2, 2, 2, 1}}, {')', {4, 2, 2, 2, 4}}, {'%', {5, 1, 2, 4, 5}},
    {'#', {5, 7, 5, 7, 5}}, {'<', {1, 2, 4, 2, 1}}, {',', {0, 0, 0, 2, 4}}, {';', {0, 2, 0, 2, 4}},
    {'>', {4, 2, 1, 2, 4}}, {'=', {0, 7, 0, 7, 0}},
};

const Glyph *glyph_of(char c) {
    // Lower case shares the capitals' glyphs, so the table needs none of its own.
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const Glyph &g : FONT)
        if (g.c == c) return &g;
    return nullptr;
}

} // namespace

Raster::Raster(int w, int h, uint32_t background)
    : w_(w), h_(h), pixels_(size_t(w) * size_t(h), background) {}

uint32_t Raster::pixel(int x, int y) const {
    // Outside the raster the answer is 0, not the background colour.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return pixels_[size_t(y) * size_t(w_) + size_t(x)];
}

void Raster::box(int x1, int y1, int x2, int y2, uint32_t colour) {
    // Clipping moves the edges inward: x from -3 to 2 paints columns 0 and 1. A box wholly
    // outside, or with its edges reversed, leaves the loops nothing to do.
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > w_) x2 = w_;
    if (y2 > h_) y2 = h_;
    for (int y = y1; y < y2; ++y)
        for (int x = x1; x < x2; ++x)
            pixels_[size_t(y) * size_t(w_) + size_t(x)] = colour;
}

void Raster::line(int x1, int y1, int x2, int y2, uint32_t colour) {
    // Bresenham, both ends included.
    int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    // err weighs the x steps against the y steps. From (0,0) to (3,1) it starts at 3 - 1 = 2, and
    // the line paints (0,0), (1,0), (2,1) and (3,1).
    int err = dx + dy;
    for (;;) {
        box(x1, y1, x1 + 1, y1 + 1, colour);
        // Tested after painting, so a line whose ends coincide still paints one pixel.
        if (x1 == x2 && y1 == y2) break;
        // Taken once for both tests, so the change the x step makes to err does not affect the y
        // test; when both hold, the step is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

int Raster::text(int x, int y, const std::string &s, uint32_t colour, int scale) {
    int cx = x;
    for (char c : s) {
        if (const Glyph *g = glyph_of(c)) {
            // 4 >> b picks the columns from the left: a row value of 6 fills the left and middle
            // ones. Each font pixel becomes a square of scale by scale.
            for (int r = 0; r < 5; ++r)
                for (int b = 0; b < 3; ++b)
                    if (g->rows[r] & (4 >> b))
                        box(cx + b * scale, y + r * scale, cx + (b + 1) * scale,
                            y + (r + 1) * scale, colour);
        }
        // Three columns and a blank one. Characters without a glyph advance too, which keeps the
        // result equal to text_width: two characters at scale 2 give 16.
        cx += 4 * scale;
    }
    return cx - x;
}

bool Raster::write_png(const std::string &path) const {
    return write_png_file(path.c_str(), w_, h_, pixels_.data(), false);
}

} // namespace playtest
