#include "platform/video/png_codec.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

namespace kit {

namespace {

struct MemoryReader {
    const uint8_t *bytes;
    size_t size;
    size_t pos;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t n) {
    auto *r = static_cast<MemoryReader *>(png_get_io_ptr(png));
    if (n > r->size - r->pos) png_error(png, "picture data ends early");
    std::memcpy(out, r->bytes + r->pos, n);
    r->pos += n;
}

bool fill_first = false;
uint32_t fill_value = 0;

// A damaged picture is not reported: the load just fails.
void quiet_warning(png_structp, png_const_charp) {}
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Reads the chunks up to the picture data and sets the transforms; with
// header_only it stops there, having inflated nothing and allocated no pixels.
// With `by_rows`, the rows go one at a time through one row's buffer to the visitor
// instead of into out.pixels.
struct ByRows {
    RowVisitor row_done = nullptr;
    void *context = nullptr;
};

bool decode(const uint8_t *bytes, size_t size, DecodedPicture &out, bool header_only,
            const ByRows *by_rows = nullptr) {
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return false;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    MemoryReader reader{bytes, size, 0};
    // Kept outside the setjmp frame so a longjmp cannot leave them stale.
    static thread_local std::vector<png_bytep> rows;
    DecodedPicture &pic = out;
    pic = DecodedPicture{};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        pic = DecodedPicture{};
        return false;
    }
    png_set_read_fn(png, &reader, read_from_memory);
    png_set_user_limits(png, max_picture_side, max_picture_side);
    png_read_info(png, info);

    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    if (w == 0 || h == 0 || w > png_uint_32(max_picture_side) ||
        h > png_uint_32(max_picture_side) || int64_t(w) * int64_t(h) > max_picture_pixels)
        png_error(png, "picture too large");

    int colour_type = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    pic.has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || has_trns;

    // Everything to 8-bit B, G, R, A bytes: one little-endian 0xAARRGGBB word.
    // Gamma chunks are ignored on purpose: pictures show their stored values.
    if (depth == 16) png_set_strip_16(png);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (has_trns) png_set_tRNS_to_alpha(png);
    if (colour_type == PNG_COLOR_TYPE_GRAY || colour_type == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (!pic.has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected layout");

    pic.w = int(w);
    pic.h = int(h);
    pic.interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    if (header_only || (by_rows && pic.interlaced)) {
        png_destroy_read_struct(&png, &info, nullptr);
        return header_only;
    }
    if (by_rows) {
        static thread_local std::vector<uint32_t> row;
        bool visited = true;
        try {
            row.resize(w);
        } catch (const std::bad_alloc &) {
            visited = false;
        }
        for (png_uint_32 y = 0; y < h && visited; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(row.data()), nullptr);
            visited = by_rows->row_done(by_rows->context, int(y), row.data());
        }
        if (visited) png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return visited;
    }
    try {
        // libpng writes every pixel of every row (an interlaced picture too, over its
        // seven passes), so the rows are not cleared first.
        if (fill_first)
            pic.pixels.assign(size_t(w) * h, fill_value);
        else
            pic.pixels.resize(size_t(w) * h);
        rows.resize(h);
    } catch (const std::bad_alloc &) {
        png_destroy_read_struct(&png, &info, nullptr);
        pic = DecodedPicture{};
        rows.clear();
        return false;
    }
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(pic.pixels.data() + size_t(y) * w);
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    rows.clear();
    return true;
}

} // namespace

bool decode_png(const uint8_t *bytes, size_t size, DecodedPicture &out) {
    return decode(bytes, size, out, false);
}

void fill_pixels_before_decoding(const uint32_t *fill) {
    fill_first = fill != nullptr;
    if (fill) fill_value = *fill;
}

bool read_png_header(const uint8_t *bytes, size_t size, PngHeader &out) {
    DecodedPicture pic;
    out = PngHeader{};
    if (!decode(bytes, size, pic, true)) return false;
    out.w = pic.w;
    out.h = pic.h;
    out.has_alpha = pic.has_alpha;
    out.interlaced = pic.interlaced;
    return true;
}

bool decode_png_by_rows(const uint8_t *bytes, size_t size, RowVisitor row_done, void *context) {
    DecodedPicture shape;
    ByRows by_rows{row_done, context};
    return decode(bytes, size, shape, false, &by_rows);
}

} // namespace kit
