// PNG pictures to and from our own pixel layout (0xAARRGGBB, row by row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// Larger pictures are refused before anything is allocated.
constexpr int max_picture_side = 16384;
constexpr int64_t max_picture_pixels = 64ll * 1024 * 1024;

struct DecodedPicture {
    int w = 0, h = 0;
    bool has_alpha = false; // an alpha channel or a transparency chunk
    std::vector<uint32_t> pixels;
};

// Answers false for anything that is not a whole, sane PNG.
bool decode_png(const uint8_t *bytes, size_t size, DecodedPicture &out);

} // namespace kit
