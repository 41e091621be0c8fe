// Text in the game's font: placement, height, colour and the cache of rendered texts.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/test_support.h"

namespace {

class PlatformText : public ::testing::Test {
  protected:
    void SetUp() override {
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
        set_font_thickness(9);
    }
    void TearDown() override { kit_end(); }
};

struct Extent {
    int pixels = 0, top = 480, bottom = -1, left = 640, right = -1;
};

Extent extent_of(uint32_t colour) {
    Extent e;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (headless_pixel(x, y) == colour) {
                ++e.pixels;
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
            }
    return e;
}

TEST_F(PlatformText, JapaneseTextFitsSixteenRowsBelowItsTopLeft) {
    clear_screen();
    ASSERT_EQ(draw_text(100, 200, "ゾルテカ 得点", make_color(255, 255, 0)), 0);
    Extent e = extent_of(headless_rgb(255, 255, 0));
    EXPECT_GT(e.pixels, 100); // the face has kana and kanji
    EXPECT_GE(e.top, 200);
    EXPECT_LE(e.bottom, 215);
    EXPECT_GE(e.left, 100);
    EXPECT_GT(e.right - e.left, 6 * 12); // six full-width characters and a space
    // Nothing but the colour itself or the background: no smoothing.
    for (int y = 190; y < 230; ++y)
        for (int x = 90; x < 300; ++x) {
            uint32_t p = headless_pixel(x, y);
            ASSERT_TRUE(p == 0xFF000000u || p == headless_rgb(255, 255, 0)) << x << "," << y;
        }
}

TEST_F(PlatformText, FormattedTextMatchesTheSameTextDrawnPlainly) {
    clear_screen();
    draw_text_format(0, 0, make_color(255, 0, 0), "スコア %d", 12345);
    std::vector<uint32_t> formatted(headless_back_buffer(), headless_back_buffer() + 640 * 480);
    clear_screen();
    draw_text(0, 0, "スコア 12345", make_color(255, 0, 0));
    EXPECT_TRUE(std::equal(formatted.begin(), formatted.end(), headless_back_buffer()));
    auto log = headless_log_of(LogKind::text);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].text, "スコア 12345");
}

TEST_F(PlatformText, OverlongFormattedTextIsCutToWholeCharacters) {
    std::string many(600, 'a');
    // 1023 bytes fit: 'a' * 1021 then the first two bytes of a three-byte character.
    draw_text_format(0, 0, make_color(1, 1, 1), "%s%s%s", many.c_str(), many.substr(0, 421).c_str(),
                     "あ");
    auto log = headless_log_of(LogKind::text);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].text, many + many.substr(0, 421));
}

TEST_F(PlatformText, TextsAreRenderedOnceAndKeptLeastRecentlyUsedFirstOut) {
    int red = make_color(255, 0, 0), blue = make_color(0, 0, 255);
    draw_text(0, 0, "1234", red);
    draw_text(0, 20, "1234", red);
    draw_text(0, 40, "1234", blue); // the colour is applied when drawing
    EXPECT_EQ(headless_text_renders(), 1);
    EXPECT_EQ(extent_of(headless_rgb(0, 0, 255)).pixels,
              extent_of(headless_rgb(255, 0, 0)).pixels / 2);

    // Fill the cache, keep "1234" in use, then push past its size.
    for (int i = 0; i < 63; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "t%d", i);
        draw_text(0, 0, text, red);
    }
    EXPECT_EQ(headless_text_renders(), 64);
    draw_text(0, 0, "1234", red);
    draw_text(0, 0, "new", red); // evicts t0, the least recently used
    EXPECT_EQ(headless_text_renders(), 65);
    draw_text(0, 0, "1234", red);
    EXPECT_EQ(headless_text_renders(), 65);
    draw_text(0, 0, "t0", red);
    EXPECT_EQ(headless_text_renders(), 66);
}

TEST_F(PlatformText, TextBlendsUnderTheBlendMode) {
    clear_screen();
    set_blend_mode(1, 51);
    draw_text(0, 0, "■", make_color(255, 255, 255));
    set_blend_mode(0, 0);
    EXPECT_GT(extent_of(headless_rgb(51, 51, 51)).pixels, 50);
    EXPECT_EQ(extent_of(headless_rgb(255, 255, 255)).pixels, 0);
}

} // namespace
