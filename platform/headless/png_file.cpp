// write_png_file: pictures written by tests and tools (screenshots, charts, seeds).
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "platform/headless.h"

namespace {

void quiet_warning(png_structp, png_const_charp) {}
// libpng's error handler must not return: this one jumps back to the setjmp in write_png_file,
// which then sees 1.
[[noreturn]] void quiet_error(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

} // namespace

bool write_png_file(const char *path, int w, int h, const uint32_t *argb, bool with_alpha) {
    if (!path || !argb || w <= 0 || h <= 0) return false;
    FILE *f = std::fopen(path, "wb");
    if (!f) return false;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet_error, quiet_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        return false;
    }
    // Built before setjmp, so that a jump out of libpng skips no destructor; four bytes a pixel
    // are enough with or without alpha.
    std::vector<uint8_t> row(size_t(w) * 4);
    // 0 on the first pass through; 1 when a libpng call below has failed, and then the partly
    // written file is removed.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(path);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8,
                 with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        uint8_t *o = row.data();
        for (int x = 0; x < w; ++x) {
            // A pixel 0x80FF4020 goes out as FF 40 20, followed by 80 when alpha is kept.
            uint32_t p = argb[size_t(y) * w + x];
            *o++ = uint8_t(p >> 16);
            *o++ = uint8_t(p >> 8);
            *o++ = uint8_t(p);
            if (with_alpha) *o++ = uint8_t(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered bytes may reach the file only now, so a failed close counts as a failed write.
    return std::fclose(f) == 0;
}
