// The decoder leaves new picture rows uncleared because libpng writes every pixel.
// Held to the plain way: each kind of PNG decodes to the same pixels whatever the
// rows held before (cleared, filled with a pattern, or left as they came), and the
// game's pictures drawn from rows left as they came give the same back buffer.
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/video/png_codec.h"
#include "platform/video/video.h"
#include "tests/test_support.h"

namespace {

struct PngKind {
    const char *name;
    int colour_type;
    int depth;
    bool interlaced;
    bool trns;
};

const PngKind kinds[] = {
    {"palette 8", PNG_COLOR_TYPE_PALETTE, 8, false, false},
    {"palette 4 with transparency, interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, true},
    {"palette 1 with transparency", PNG_COLOR_TYPE_PALETTE, 1, false, true},
    {"grey 1, interlaced", PNG_COLOR_TYPE_GRAY, 1, true, false},
    {"grey 8 with transparency", PNG_COLOR_TYPE_GRAY, 8, false, true},
    {"grey 16", PNG_COLOR_TYPE_GRAY, 16, false, false},
    {"grey and alpha 8, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 8, true, false},
    {"rgb 8", PNG_COLOR_TYPE_RGB, 8, false, false},
    {"rgb 8, interlaced", PNG_COLOR_TYPE_RGB, 8, true, false},
    {"rgb 16 with transparency", PNG_COLOR_TYPE_RGB, 16, false, true},
    {"rgba 8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false},
    {"rgba 16, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false},
};

void append_bytes(png_structp png, png_bytep data, png_size_t n) {
    auto *out = static_cast<std::vector<uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// A w by h PNG of the given kind with random pixels (and palette, transparency).
std::vector<uint8_t> random_png(const PngKind &kind, int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "could not write the " << kind.name << " fixture";
        return {};
    }
    png_set_write_fn(png, &out, append_bytes, nullptr);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), kind.depth, kind.colour_type,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    int entries = 1 << kind.depth;
    if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) {
        std::vector<png_color> palette(static_cast<size_t>(entries));
        for (png_color &c : palette)
            c = png_color{uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
        png_set_PLTE(png, info, palette.data(), entries);
        if (kind.trns) {
            std::vector<png_byte> alpha(static_cast<size_t>(entries));
            for (png_byte &a : alpha)
                a = uint8_t(rng());
            png_set_tRNS(png, info, alpha.data(), entries, nullptr);
        }
    } else if (kind.trns) {
        int top = (1 << kind.depth) - 1;
        png_color_16 key{};
        key.gray = key.red = key.green = key.blue = png_uint_16(int(rng()) % 3 & top);
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h), std::vector<uint8_t>(row_bytes));
    std::vector<png_bytep> pointers;
    for (auto &row : rows) {
        for (uint8_t &b : row)
            // Few distinct values, so transparency keys are hit as well.
            b = uint8_t(rng() % 4 == 0 ? 0 : rng());
        pointers.push_back(row.data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The picture decoded with its rows first filled with `fill`, or left as they came.
kit::DecodedPicture decoded(const std::vector<uint8_t> &bytes, const uint32_t *fill, bool &ok) {
    kit::fill_pixels_before_decoding(fill);
    kit::DecodedPicture pic;
    ok = kit::decode_png(bytes.data(), bytes.size(), pic);
    kit::fill_pixels_before_decoding(nullptr);
    return pic;
}

TEST(PlatformPngUncleared, EveryKindDecodesAlikeWhateverTheRowsHeldBefore) {
    const uint32_t cleared = 0, pattern = 0xA55A3CC3u;
    unsigned seed = 1;
    for (const PngKind &kind : kinds) {
        // Odd sizes: partial bytes at the row ends, interlace passes that miss columns.
        for (auto [w, h] : {std::pair{1, 1}, std::pair{7, 5}, std::pair{33, 17}}) {
            SCOPED_TRACE(testing::Message() << kind.name << ", " << w << " by " << h);
            std::vector<uint8_t> bytes = random_png(kind, w, h, seed++);
            bool ok_plain = false, ok_pattern = false, ok_fast = false;
            kit::DecodedPicture plain = decoded(bytes, &cleared, ok_plain);
            kit::DecodedPicture patterned = decoded(bytes, &pattern, ok_pattern);
            ASSERT_TRUE(ok_plain && ok_pattern);
            EXPECT_EQ(plain.w, w);
            EXPECT_EQ(plain.h, h);
            EXPECT_TRUE(patterned.pixels == plain.pixels);
            // Rows left as they came, after the patterned picture was freed, so the
            // allocator is likely to hand back memory full of the pattern.
            patterned = kit::DecodedPicture{};
            kit::DecodedPicture fast = decoded(bytes, nullptr, ok_fast);
            ASSERT_TRUE(ok_fast);
            EXPECT_TRUE(fast.pixels == plain.pixels);
            EXPECT_EQ(fast.has_alpha, plain.has_alpha);
        }
    }
}

TEST(PlatformPngUncleared, DamagedPictureDataFailsAndLeavesNoPixels) {
    for (const PngKind &kind : {kinds[0], kinds[8]}) {
        SCOPED_TRACE(kind.name);
        std::vector<uint8_t> bytes = random_png(kind, 64, 64, 7);
        // Cut in the middle of the picture data: some rows were written, some not.
        bytes.resize(bytes.size() * 2 / 3);
        bool ok = true;
        kit::DecodedPicture pic = decoded(bytes, nullptr, ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(pic.pixels.empty());
        EXPECT_EQ(pic.w, 0);
    }
}

// The back buffer after drawing every fixture kind, opaque and transparent, with
// the rows of each picture filled before decoding or left as they came.
std::vector<uint32_t> screen_after_drawing(GameFolder &folder, const uint32_t *fill) {
    kit::fill_pixels_before_decoding(fill);
    headless_enable();
    EXPECT_EQ(kit_init(), 0);
    clear_screen();
    int x = 0, y = 0;
    unsigned seed = 100;
    for (const PngKind &kind : kinds) {
        std::string name = "kind" + std::to_string(seed) + ".png";
        std::vector<uint8_t> bytes = random_png(kind, 70, 50, seed++);
        std::ofstream((folder.data() / "protect" / name).string(), std::ios::binary)
            .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        ImageHandle h = load_image(("プログラム\\protect\\" + name).c_str(), 0);
        EXPECT_GE(h, 0) << kind.name;
        draw_image(x, y, h, 0);
        draw_image(x + 20, y + 200, h, 1);
        x += 75;
        if (x > 560) x = 0, y += 55;
    }
    std::vector<uint32_t> screen;
    for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px)
            screen.push_back(headless_pixel(px, py));
    kit_end();
    kit::fill_pixels_before_decoding(nullptr);
    return screen;
}

TEST(PlatformPngUncleared, BackBufferMatchesThePlainWay) {
    GameFolder folder;
    const uint32_t cleared = 0;
    std::vector<uint32_t> plain = screen_after_drawing(folder, &cleared);
    std::vector<uint32_t> fast = screen_after_drawing(folder, nullptr);
    EXPECT_TRUE(fast == plain);
}

} // namespace
