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

struct PngHeader {
    int w = 0, h = 0;
};
// Reads a PNG up to its picture data without inflating any of it. Answers false for
// everything decode_png refuses before the picture data: not a PNG, a size over the
// limits, a damaged or missing chunk ahead of the data, no picture data at all.
// decode_png can then still fail only on damaged picture data.
bool read_png_header(const uint8_t *bytes, size_t size, PngHeader &out);

} // namespace kit
