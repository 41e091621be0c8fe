// PNG pictures to and from our own pixel layout (0xAARRGGBB, row by row).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace kit {

// Larger pictures are refused before anything is allocated: nothing the game draws
// comes near them (its largest, the staff roll, is 640 by 3480).
constexpr int max_picture_side = 4096;
constexpr int64_t max_picture_pixels = 16000000;

// An allocator whose new elements are left as they come: the decoder writes every
// pixel of a picture, so clearing them first only cost time (one picture alone is
// 8.9 MB, all of it cleared before the first picture was shown).
template <class T> struct UnclearedAllocator : std::allocator<T> {
    template <class U> struct rebind { using other = UnclearedAllocator<U>; };
    UnclearedAllocator() = default;
    template <class U> UnclearedAllocator(const UnclearedAllocator<U> &) noexcept {}
    template <class U> void construct(U *p) noexcept { ::new (static_cast<void *>(p)) U; }
    template <class U, class... A> void construct(U *p, A &&...a) {
        ::new (static_cast<void *>(p)) U(std::forward<A>(a)...);
    }
};
// Pixels 0xAARRGGBB, row by row; resize leaves new pixels unwritten.
using PixelRows = std::vector<uint32_t, UnclearedAllocator<uint32_t>>;

struct DecodedPicture {
    int w = 0, h = 0;
    bool has_alpha = false; // an alpha channel or a transparency chunk
    bool interlaced = false;
    PixelRows pixels;
};

// Answers false for anything that is not a whole, sane PNG.
bool decode_png(const uint8_t *bytes, size_t size, DecodedPicture &out);
// Decodes a picture that is not interlaced one row at a time into a buffer of one
// row, handing each row in turn to `row_done(y, row)`: the whole picture never sits
// in memory. Answers false, having handed over some rows or none, for what
// decode_png refuses, for an interlaced picture, and when row_done answers false
// (it ran out of memory).
using RowVisitor = bool (*)(void *context, int y, const uint32_t *row);
bool decode_png_by_rows(const uint8_t *bytes, size_t size, RowVisitor row_done, void *context);

// For the tests that hold the decoder to the plain way: every pixel is set to `fill`
// before the picture data is read into it (as the decoder once cleared them to 0).
// Off again with nullptr.
void fill_pixels_before_decoding(const uint32_t *fill);

struct PngHeader {
    int w = 0, h = 0;
    bool has_alpha = false;
    bool interlaced = false; // its rows are only whole once the last pass is read
};
// Reads a PNG up to its picture data without inflating any of it. Answers false for
// everything decode_png refuses before the picture data: not a PNG, a size over the
// limits, a damaged or missing chunk ahead of the data, no picture data at all.
// decode_png can then still fail only on damaged picture data.
bool read_png_header(const uint8_t *bytes, size_t size, PngHeader &out);

} // namespace kit
