// The window's icon, drawn here so that it lives inside the executable: a ball
// rising from a paddle towards a row of blocks.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/video/png_codec.h"

// The game's own icon picture, put into the executable by the build when the
// pictures are made; absent in tests and tools, where the drawn one serves.
extern const unsigned char window_icon_png[] __attribute__((weak));
extern const size_t window_icon_png_size __attribute__((weak));

namespace kit {

namespace {

constexpr int icon_size = 32;

void fill(uint32_t *px, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            px[y * icon_size + x] = colour;
}

} // namespace

namespace {

SDL_Surface *icon_from_picture() {
    if (!window_icon_png || !&window_icon_png_size) return nullptr;
    DecodedPicture picture;
    if (!decode_png(window_icon_png, window_icon_png_size, picture)) return nullptr;
    SDL_Surface *s =
        SDL_CreateRGBSurfaceWithFormat(0, picture.w, picture.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < picture.h; ++y)
        std::memcpy(static_cast<uint8_t *>(s->pixels) + y * s->pitch,
                    &picture.pixels[size_t(y) * picture.w], size_t(picture.w) * 4);
    return s;
}

} // namespace

SDL_Surface *make_window_icon() {
    if (SDL_Surface *picture = icon_from_picture()) return picture;
    SDL_Surface *s =
        SDL_CreateRGBSurfaceWithFormat(0, icon_size, icon_size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    uint32_t *px = static_cast<uint32_t *>(s->pixels); // pitch is 128 bytes for 32 pixels
    fill(px, 0, 0, icon_size, icon_size, 0xFF101830u); // night-blue field
    // A row of blocks in three colours, each with a dark seam.
    const uint32_t blocks[4] = {0xFFE04040u, 0xFFF0C030u, 0xFF40B0E0u, 0xFF60D060u};
    for (int i = 0; i < 4; ++i) {
        fill(px, i * 8, 3, i * 8 + 8, 9, 0xFF000000u);
        fill(px, i * 8 + 1, 4, i * 8 + 7, 8, blocks[i]);
    }
    // The ball.
    for (int y = 0; y < icon_size; ++y)
        for (int x = 0; x < icon_size; ++x) {
            int dx = 2 * x + 1 - 2 * 17, dy = 2 * y + 1 - 2 * 18;
            if (dx * dx + dy * dy <= 4 * 12) px[y * icon_size + x] = 0xFFFFFFFFu;
        }
    // The paddle.
    fill(px, 8, 26, 24, 29, 0xFFC0C8D8u);
    fill(px, 8, 26, 10, 29, 0xFF8090A8u);
    fill(px, 22, 26, 24, 29, 0xFF8090A8u);
    return s;
}

} // namespace kit
