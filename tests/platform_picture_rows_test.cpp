// A picture with alpha over twice the screen's size and mostly left out (the staff
// roll) is made a row at a time and never holds its whole rows. Held to the plain way, making every
// picture from whole rows: every draw gives the same back buffer and the pictures
// keep the same bytes, and a picture that cannot be kept compact, or whose data is
// damaged, comes out as it does the plain way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/video/video.h"
#include "tests/test_support.h"

namespace {

struct Case {
    const char *name;
    int w, h;
    bool alpha;
    std::function<uint32_t(int x, int y)> pixel;
};

// Lines of soft-edged text every 90 rows on a clear ground, like the staff roll.
uint32_t text_lines(int x, int y, uint32_t ground) {
    if (y % 90 >= 14 || x < 120 || x >= 520) return ground;
    uint32_t a = uint32_t((x * 7 + y * 13) % 256);
    return a << 24 | uint32_t(x * 3 % 256) << 16 | uint32_t(y % 256) << 8 | 0x40;
}

const Case cases[] = {
    {"text on a clear black ground", 640, 1200, true,
     [](int x, int y) { return text_lines(x, y, 0); }},
    {"text on a clear coloured ground", 700, 1000, true,
     [](int x, int y) { return text_lines(x, y, 0x00123456u); }},
    // Made from whole rows either way: only pictures over twice the screen are worth
    // decoding twice.
    {"the screen's size exactly, half clear", 640, 480, true,
     [](int x, int y) { return x < 320 ? 0u : 0x80FF0000u | uint32_t(y % 256); }},
    // Not kept compact: two colours under the clear pixels, or most of it shown.
    {"two colours under the clear ground", 640, 600, true,
     [](int x, int y) { return text_lines(x, y, y < 300 ? 0u : 0x00000001u); }},
    {"mostly shown", 640, 600, true,
     [](int x, int y) { return y % 10 == 0 ? 0u : 0xFF000000u | uint32_t(x * y); }},
    {"no alpha", 640, 600, false, [](int x, int y) { return text_lines(x, y, 0xFF000000u); }},
};

class PictureRows : public ::testing::Test {
  protected:
    GameFolder folder;
    void TearDown() override {
        kit::make_large_pictures_by_rows(true);
        kit_end();
    }
    void start(bool by_rows) {
        kit_end();
        headless_enable();
        kit::make_large_pictures_by_rows(by_rows);
        ASSERT_EQ(kit_init(), 0);
    }
    std::string put(const std::string &name, const std::vector<uint8_t> &bytes) {
        write_bytes(folder.data() / "protect" / name, bytes);
        return "プログラム\\protect\\" + name;
    }
    std::vector<uint8_t> png(const Case &c) {
        std::vector<uint32_t> px(size_t(c.w) * c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                px[size_t(y) * c.w + x] = c.pixel(x, y);
        std::filesystem::path file = folder.dir / "scratch.png";
        EXPECT_TRUE(write_png_file(file.c_str(), c.w, c.h, px.data(), c.alpha));
        return read_bytes(file);
    }
};

struct Shown {
    std::vector<uint32_t> screen;
    size_t bytes = 0;
};

// The picture drawn with and without transparency, cut by the screen's edges, at
// full and partial opacity.
Shown show(const std::string &path) {
    ImageHandle image = load_image(path.c_str(), 0);
    EXPECT_GE(image, 0);
    clear_screen();
    draw_box(0, 0, 640, 480, make_color(20, 90, 160), 1);
    draw_image(0, 0, image, 1);
    set_blend_mode(1, 100);
    draw_image(-100, 37, image, 0);
    set_blend_mode(1, 200);
    draw_image(13, -200, image, 1);
    set_blend_mode(0, 255);
    draw_image(300, 250, image, 0);
    flip_screen();
    return {std::vector<uint32_t>(headless_back_buffer(), headless_back_buffer() + 640 * 480),
            headless_picture_bytes()};
}

TEST_F(PictureRows, LargePicturesDrawAndKeepTheSameAsFromWholeRows) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = png(c);
        start(false);
        Shown plain = show(put("picture.png", bytes));
        start(true);
        Shown by_rows = show(put("picture.png", bytes));
        EXPECT_TRUE(by_rows.screen == plain.screen);
        EXPECT_EQ(by_rows.bytes, plain.bytes);
    }
}

TEST_F(PictureRows, ADamagedLargePictureDrawsNothingEitherWay) {
    std::vector<uint8_t> bytes = png(cases[0]);
    const char tag[] = "IDAT";
    auto at = std::search(bytes.begin(), bytes.end(), tag, tag + 4);
    ASSERT_NE(at, bytes.end());
    bytes[size_t(at - bytes.begin()) + 4 + 3] ^= 0x5A;
    for (bool by_rows : {false, true}) {
        SCOPED_TRACE(by_rows);
        start(by_rows);
        ImageHandle image = load_image(put("damaged.png", bytes).c_str(), 0);
        ASSERT_GE(image, 0); // its header is good
        EXPECT_EQ(draw_image(0, 0, image, 1), -1);
    }
}

} // namespace
