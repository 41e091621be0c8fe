// PNG pictures to and from our own pixel layout (0xAARRGGBB, row by row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// Larger pictures are refused before anything is allocated: nothing the game draws
// comes near them (its largest, the staff roll, is 640 by 3480).
constexpr int max_picture_side = 4096;
constexpr int64_t max_picture_pixels = 16000000;

struct DecodedPicture {
    int w = 0, h = 0;
    bool has_alpha = false; // an alpha channel or a transparency chunk
    std::vector<uint32_t> pixels;
};

// Answers false for anything that is not a whole, sane PNG.
bool decode_png(const uint8_t *bytes, size_t size, DecodedPicture &out);

} // namespace kit
