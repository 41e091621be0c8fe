// Pictures and shapes on the back buffer: the blit rules, clipping, tile sheets,
// alpha companions and failed loads.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/video/video.h"
#include "tests/test_support.h"

namespace {

// Opaque black, which is what clear_screen leaves. The expected back buffer values all carry 0xFF
// in the top byte, so comparing with a bare 0 would fail.
constexpr uint32_t black = 0xFF000000u;

// Packs the channels as 0xAARRGGBB. Nothing is masked, so each argument must lie in 0 to 255 or it
// spills into its neighbour.
uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The blending rule, written out: weight a of src over dst, rounded per channel.
uint32_t mixed(uint32_t src, uint32_t dst, int a) {
    // The result starts opaque and the loop fills in only the colour channels, so the alpha bytes
    // of src and dst play no part.
    uint32_t out = black;
    for (int shift : {16, 8, 0}) {
        int s = int(src >> shift & 0xFF), d = int(dst >> shift & 0xFF);
        // Adding 127 before dividing by 255 rounds to the nearest value. With s 200, d 32 and a
        // 128 the sum is 29791, giving 116. Weight 0 gives back d exactly, and weight 255 gives s.
        out |= uint32_t((s * a + d * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

// Every test starts the kit anew on a black screen and ends it in TearDown. The folder is a
// member, so it is destroyed only after kit_end has run.
class PlatformPictures : public ::testing::Test {
  protected:
    GameFolder folder;
    void SetUp() override {
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
        clear_screen();
    }
    void TearDown() override { kit_end(); }

    // Writes protect/<name> and answers its game path.
    std::string picture(const std::string &name, int w, int h, const std::vector<uint32_t> &px,
                        bool alpha) {
        // The file is written under its real path, but the answer is the game's own form with
        // backslashes, as load_image expects. A repeated name overwrites the earlier picture, and
        // px must hold at least w * h pixels.
        std::string file = (folder.data() / "protect" / name).string();
        EXPECT_TRUE(write_png_file(file.c_str(), w, h, px.data(), alpha));
        return "プログラム\\protect\\" + name;
    }
    static void fill_background(uint32_t colour) {
        // The fill goes through draw_box, so the blend mode in force applies to it. Set mode 0
        // first when the background must be exact. The top byte of colour is ignored.
        int c = make_color(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF);
        draw_box(0, 0, 640, 480, c, 1);
    }
};

TEST_F(PlatformPictures, ClearScreenLeavesEveryPixelBlack) {
    fill_background(0xFF123456);
    clear_screen();
    const uint32_t *buf = headless_back_buffer();
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(buf[i], black) << i;
}

TEST_F(PlatformPictures, OpaqueDrawCopiesTheWholeRectangleWhateverItsAlpha) {
    // One pixel each of alpha 0 and 128 and one of pure black: an opaque draw must copy all of
    // them with their colours unchanged.
    std::vector<uint32_t> px = {argb(255, 10, 20, 30), argb(0, 40, 50, 60), argb(128, 70, 80, 90),
                                argb(255, 0, 0, 0)};
    ImageHandle h = load_image(picture("p.png", 2, 2, px, true).c_str());
    ASSERT_GE(h, 0);
    fill_background(0xFFFFFFFF);
    EXPECT_EQ(draw_image(100, 50, h, 0), 0);
    EXPECT_EQ(headless_pixel(100, 50), headless_rgb(10, 20, 30));
    EXPECT_EQ(headless_pixel(101, 50), headless_rgb(40, 50, 60));
    EXPECT_EQ(headless_pixel(100, 51), headless_rgb(70, 80, 90));
    EXPECT_EQ(headless_pixel(101, 51), black);
    // The pixels just right of and just below the 2x2 picture stay white, so the copy did not run
    // over its rectangle.
    EXPECT_EQ(headless_pixel(102, 50), headless_rgb(255, 255, 255));
    EXPECT_EQ(headless_pixel(100, 52), headless_rgb(255, 255, 255));
}

TEST_F(PlatformPictures, PictureWithoutAlphaSkipsPureBlackOnlyWhenTransparent) {
    // Pure black at both ends, and between them two colours a single step away from it, to catch a
    // key test that is too loose.
    std::vector<uint32_t> px = {black, argb(255, 1, 0, 0), argb(255, 0, 0, 1), black};
    ImageHandle h = load_image(picture("k.png", 4, 1, px, false).c_str());
    ASSERT_GE(h, 0);
    fill_background(0xFF808080);
    draw_image(0, 0, h, 1);
    EXPECT_EQ(headless_pixel(0, 0), headless_rgb(128, 128, 128));
    EXPECT_EQ(headless_pixel(1, 0), headless_rgb(1, 0, 0)); // nearly black still shows
    EXPECT_EQ(headless_pixel(2, 0), headless_rgb(0, 0, 1));
    EXPECT_EQ(headless_pixel(3, 0), headless_rgb(128, 128, 128));
    draw_image(0, 0, h, 0);
    EXPECT_EQ(headless_pixel(0, 0), black);
    EXPECT_EQ(headless_pixel(3, 0), black);
}

TEST_F(PlatformPictures, AlphaPictureBlendsEachPixelByItsAlphaTimesTheOpacity) {
    const uint32_t bg = 0xFF204060;
    std::vector<uint32_t> px = {argb(0, 255, 255, 255), argb(128, 200, 100, 0), argb(255, 9, 8, 7),
                                argb(1, 255, 255, 255)};
    ImageHandle h = load_image(picture("a.png", 4, 1, px, true).c_str());
    ASSERT_GE(h, 0);
    struct Case {
        int mode, opacity, expected_opacity;
    };
    // Mode 0 ignores the opacity passed, so 0 still draws at 255. Mode 1 holds it to the range 0
    // to 255: 300 acts as 255 and -5 as 0.
    for (Case c : {Case{0, 0, 255}, Case{1, 255, 255}, Case{1, 100, 100}, Case{1, 300, 255},
                   Case{1, -5, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " opacity " << c.opacity);
        // Back to plain drawing before the fill, or the background would itself be blended at the
        // previous case's opacity.
        set_blend_mode(0, 0);
        fill_background(bg);
        set_blend_mode(c.mode, c.opacity);
        draw_image(10, 10, h, 1);
        int op = c.expected_opacity;
        EXPECT_EQ(headless_pixel(10, 10), bg);
        // Alpha and opacity are first multiplied and rounded into one weight, then mixed once. At
        // opacity 100, alpha 128 gives 12927 / 255 = 50, while alpha 1 gives 227 / 255 = 0 and
        // leaves the background as it was.
        EXPECT_EQ(headless_pixel(11, 10), mixed(px[1], bg, (128 * op + 127) / 255));
        EXPECT_EQ(headless_pixel(12, 10), mixed(px[2], bg, op));
        EXPECT_EQ(headless_pixel(13, 10), mixed(px[3], bg, (1 * op + 127) / 255));
    }
    set_blend_mode(0, 0);
}

TEST_F(PlatformPictures, BlendOpacityAppliesToOpaqueDrawsBoxesAndText) {
    const uint32_t bg = 0xFF0000FF;
    ImageHandle h = load_image(picture("o.png", 1, 1, {argb(255, 255, 0, 0)}, false).c_str());
    fill_background(bg);
    set_blend_mode(1, 64);
    draw_image(0, 0, h, 0);
    draw_box(1, 0, 2, 1, make_color(0, 255, 0), 1);
    set_blend_mode(0, 0);
    // Red over blue at weight 64 leaves red 64 and blue 191, that is 0xFF4000BF.
    EXPECT_EQ(headless_pixel(0, 0), mixed(0xFFFF0000, bg, 64));
    EXPECT_EQ(headless_pixel(1, 0), mixed(0xFF00FF00, bg, 64));
}

TEST_F(PlatformPictures, PicturesAreClippedAtEveryEdge) {
    // Each pixel gets its own red, from 5 to 155, so a shifted copy is noticed. None is pure
    // black, which the transparent draw below would skip.
    std::vector<uint32_t> px(16);
    for (int i = 0; i < 16; ++i)
        px[i] = argb(255, i * 10 + 5, 0, 0);
    ImageHandle h = load_image(picture("c.png", 4, 4, px, false).c_str());
    ASSERT_GE(h, 0);
    // Two columns and three rows fall off the screen, so source pixel (2, 3) lands at (0, 0) and
    // only a 2x1 piece remains.
    draw_image(-2, -3, h, 1);
    EXPECT_EQ(headless_pixel(0, 0), black | px[3 * 4 + 2]);
    EXPECT_EQ(headless_pixel(1, 0), black | px[3 * 4 + 3]);
    EXPECT_EQ(headless_pixel(2, 0), black);
    EXPECT_EQ(headless_pixel(0, 1), black);
    // Only the first three columns and rows fit here, which puts source pixel (2, 2) in the
    // screen's last corner.
    draw_image(637, 477, h, 0);
    EXPECT_EQ(headless_pixel(639, 479), black | px[2 * 4 + 2]);
    EXPECT_EQ(headless_pixel(637, 477), black | px[0]);
    // Wholly outside: nothing drawn, nothing broken.
    clear_screen();
    // The first four places put the 4x4 picture just past one edge each, where a clip off by one
    // would show; the last is far outside.
    for (auto [x, y] : {std::pair{-4, 0}, {640, 0}, {0, -4}, {0, 480}, {-100000, -100000}})
        draw_image(x, y, h, 1);
    const uint32_t *buf = headless_back_buffer();
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(buf[i], black);
}

TEST_F(PlatformPictures, TallPictureFarAboveTheScreenShowsItsBottomRows) {
    // Drawn at y -3000, rows 3000 to 3479 exactly cover the 480 rows of the screen.
    const int w = 3, h = 3480;
    std::vector<uint32_t> px(size_t(w) * h);
    // Red and green together encode the row, so a wrong row shows as a wrong colour: row 3000 is
    // red 240, green 11. The + 1 keeps red above zero, as pure black would be skipped.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = argb(255, y % 251 + 1, y / 251, x);
    ImageHandle img = load_image(picture("tall.png", w, h, px, false).c_str());
    ASSERT_GE(img, 0);
    draw_image(0, -3000, img, 1);
    EXPECT_EQ(headless_pixel(0, 0), px[size_t(3000) * w]);
    EXPECT_EQ(headless_pixel(2, 479), px[size_t(3479) * w + 2]);
    EXPECT_EQ(headless_pixel(3, 100), black);
}

TEST_F(PlatformPictures, BoxesExcludeTheirRightAndBottomEdges) {
    int red = make_color(255, 0, 0);
    // Covers x 10 to 14 and y 20 to 23.
    draw_box(10, 20, 15, 24, red, 1);
    EXPECT_EQ(headless_pixel(10, 20), headless_rgb(255, 0, 0));
    EXPECT_EQ(headless_pixel(14, 23), headless_rgb(255, 0, 0));
    EXPECT_EQ(headless_pixel(15, 23), black);
    EXPECT_EQ(headless_pixel(14, 24), black);
    EXPECT_EQ(headless_pixel(9, 20), black);

    clear_screen();
    // A last argument of 0 draws only the outline. Its right side is column 104 and its bottom row
    // 103, one inside the given corner, and the middle stays black.
    draw_box(100, 100, 105, 104, red, 0);
    for (int x = 100; x < 105; ++x) {
        EXPECT_EQ(headless_pixel(x, 100), headless_rgb(255, 0, 0)) << x;
        EXPECT_EQ(headless_pixel(x, 103), headless_rgb(255, 0, 0)) << x;
        EXPECT_EQ(headless_pixel(x, 104), black) << x;
    }
    for (int y = 100; y < 104; ++y) {
        EXPECT_EQ(headless_pixel(100, y), headless_rgb(255, 0, 0)) << y;
        EXPECT_EQ(headless_pixel(104, y), headless_rgb(255, 0, 0)) << y;
        EXPECT_EQ(headless_pixel(105, y), black) << y;
    }
    EXPECT_EQ(headless_pixel(102, 102), black);

    // Empty and off-screen boxes draw nothing; partly off-screen ones are clipped.
    clear_screen();
    // Zero width filled, zero height as an outline, then a box wholly beyond the right edge.
    draw_box(5, 5, 5, 10, red, 1);
    draw_box(5, 5, 10, 5, red, 0);
    draw_box(700, 0, 800, 10, red, 1);
    const uint32_t *buf = headless_back_buffer();
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(buf[i], black);
    draw_box(-10, -10, 2, 2, red, 1);
    EXPECT_EQ(headless_pixel(1, 1), headless_rgb(255, 0, 0));
    EXPECT_EQ(headless_pixel(2, 1), black);
}

TEST_F(PlatformPictures, TileSheetPiecesRunLeftToRightThenTopToBottom) {
    // 3 pieces across, 2 down, each piece 2x2 of one colour: colour = 10 * piece + 10.
    const int w = 6, h = 4;
    std::vector<uint32_t> px(w * h);
    // Integer division finds the piece: pixel (5, 3) is in piece 1 * 3 + 2 = 5 and gets red 60.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = argb(255, 10 * ((y / 2) * 3 + x / 2) + 10, 0, 0);
    std::string path = picture("sheet.png", w, h, px, false);
    ImageHandle pieces[5];
    // Five pieces are asked for from a grid of 3 by 2, so the count may be smaller than the grid.
    ASSERT_EQ(load_tile_sheet(path.c_str(), 5, 3, 2, 2, 2, pieces), 0);
    for (int i = 0; i < 5; ++i) {
        ASSERT_GE(pieces[i], 0);
        clear_screen();
        draw_image(1, 1, pieces[i], 0);
        EXPECT_EQ(headless_pixel(1, 1), headless_rgb(10 * i + 10, 0, 0)) << i;
        EXPECT_EQ(headless_pixel(2, 2), headless_rgb(10 * i + 10, 0, 0)) << i;
        EXPECT_EQ(headless_pixel(3, 3), black) << i;
    }
    // A sheet too small for the pieces asked for fails as a whole.
    ImageHandle more[7];
    // Seven pieces of width 2 need 14 pixels and the sheet has 6. Even the three that would fit
    // must come back as -1.
    EXPECT_EQ(load_tile_sheet(path.c_str(), 7, 1, 7, 2, 2, more), -1);
    for (ImageHandle m : more)
        EXPECT_EQ(m, -1);
}

TEST_F(PlatformPictures, CompanionPictureGivesTheAlpha) {
    std::vector<uint32_t> colour = {argb(255, 200, 0, 0), argb(255, 0, 200, 0), argb(255, 0, 0, 0)};
    std::vector<uint32_t> alpha = {argb(255, 0, 0, 0), argb(255, 255, 255, 255),
                                   argb(255, 128, 128, 128)};
    std::string path = picture("shot.png", 3, 1, colour, false);
    // The companion is found by its name alone, with _a before the extension, so it must be on
    // disk before the load. Its grey levels 0, 255 and 128 become the alpha.
    picture("shot_a.png", 3, 1, alpha, false);
    ImageHandle h = load_image(path.c_str());
    ASSERT_GE(h, 0);
    const uint32_t bg = 0xFF404040;
    fill_background(bg);
    draw_image(0, 0, h, 1);
    EXPECT_EQ(headless_pixel(0, 0), bg);
    EXPECT_EQ(headless_pixel(1, 0), headless_rgb(0, 200, 0));
    // Black with alpha now blends instead of being skipped.
    EXPECT_EQ(headless_pixel(2, 0), mixed(black, bg, 128));

    // Tile sheets take their companion too.
    ImageHandle pieces[3];
    ASSERT_EQ(load_tile_sheet(path.c_str(), 3, 3, 1, 1, 1, pieces), 0);
    fill_background(bg);
    draw_image(5, 5, pieces[0], 1);
    EXPECT_EQ(headless_pixel(5, 5), bg);
}

// A PNG with nothing after its header: a 20000 x 20000 picture must be refused
// before any memory is asked for, and a truncated one must fail cleanly.
std::vector<uint8_t> png_header_only(uint32_t w, uint32_t h) {
    // The checksum PNG puts after each chunk, worked out bit by bit.
    auto crc32 = [](const uint8_t *p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return c ^ 0xFFFFFFFFu;
    };
    // The PNG signature, then the header chunk's length of 13: two four-byte sizes and the five
    // bytes added below.
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            chunk.push_back(uint8_t(v >> s));
    for (uint8_t v : {8, 6, 0, 0, 0})
        chunk.push_back(v);
    // The checksum covers the chunk's type and data but not its length, which is why the chunk is
    // built apart from b. Being correct, it leaves the size or the absent picture data as the
    // reason to refuse the file.
    uint32_t crc = crc32(chunk.data(), chunk.size());
    b.insert(b.end(), chunk.begin(), chunk.end());
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(crc >> s));
    return b;
}

TEST_F(PlatformPictures, FailedLoadsAnswerMinusOneAndMinusOneIsIgnored) {
    write_bytes(folder.data() / "protect" / "junk.png", {1, 2, 3, 4, 5, 6, 7, 8, 9});
    write_bytes(folder.data() / "protect" / "huge.png", png_header_only(20000, 20000));
    write_bytes(folder.data() / "protect" / "cut.png", png_header_only(4, 4));
    for (const char *p : {"プログラム\\protect\\missing.png", "プログラム\\protect\\junk.png",
                          "プログラム\\protect\\huge.png", "プログラム\\protect\\cut.png"}) {
        EXPECT_EQ(load_image(p), -1) << p;
        // Starting from 7 shows that the failed load itself wrote the -1 into every slot.
        ImageHandle pieces[2] = {7, 7};
        EXPECT_EQ(load_tile_sheet(p, 2, 1, 2, 1, 1, pieces), -1) << p;
        EXPECT_EQ(pieces[0], -1);
        EXPECT_EQ(pieces[1], -1);
    }
    headless_clear_log();
    // No load in this test succeeded, so none of these handles names a picture. Each draw must
    // answer -1, leave the screen black and add nothing to the log.
    for (ImageHandle h : {-1, 0, 12345, -77})
        EXPECT_EQ(draw_image(0, 0, h, 1), -1);
    const uint32_t *buf = headless_back_buffer();
    for (int i = 0; i < 640 * 480; ++i)
        ASSERT_EQ(buf[i], black);
    EXPECT_TRUE(headless_log_of(LogKind::image).empty());
}

TEST_F(PlatformPictures, DrawsAreLoggedWithPathPlaceAndBlend) {
    std::string path =
        picture("log.png", 2, 3, std::vector<uint32_t>(6, argb(255, 1, 2, 3)), false);
    ImageHandle h = load_image(path.c_str());
    EXPECT_EQ(headless_image_path(h), path);
    set_blend_mode(1, 40);
    headless_clear_log();
    // The picture spans x -5 to -3 and is wholly off the screen, yet the draw is logged, with its
    // unclipped corners.
    draw_image(-5, 7, h, 1);
    // Resetting the blend before reading the log shows that the entry holds the values in force
    // when the draw was made.
    set_blend_mode(0, 0);
    auto log = headless_log_of(LogKind::image);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].handle, h);
    EXPECT_EQ(log[0].x, -5);
    EXPECT_EQ(log[0].y, 7);
    EXPECT_EQ(log[0].x2, -3);
    EXPECT_EQ(log[0].y2, 10);
    EXPECT_EQ(log[0].transparent, 1);
    EXPECT_EQ(log[0].blend_mode, 1);
    EXPECT_EQ(log[0].blend_opacity, 40);
    EXPECT_EQ(log[0].text, path);
}

} // namespace

// The packed blending arithmetic agrees with the rounding rule for every channel
// value, backdrop and weight.
TEST(PlatformBlend, PackedArithmeticMatchesTheRoundingRuleEverywhere) {
    for (uint32_t a = 0; a <= 255; ++a)
        for (uint32_t s = 0; s <= 255; ++s)
            for (uint32_t d = 0; d <= 255; ++d) {
                uint32_t want = (s * a + d * (255 - a) + 127) / 255;
                // Green carries the complements of s and d, so its value differs from that of red
                // and blue, and a carry leaking between packed channels would show. The inputs
                // have a zero top byte, but the result must be opaque.
                uint32_t got =
                    kit::blend_pixel(s << 16 | (255 - s) << 8 | s, d << 16 | (255 - d) << 8 | d, a);
                uint32_t want_g = ((255 - s) * a + (255 - d) * (255 - a) + 127) / 255;
                if (got != (0xFF000000u | want << 16 | want_g << 8 | want))
                    FAIL() << "a " << a << " s " << s << " d " << d;
            }
}
