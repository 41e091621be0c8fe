// The fast drawing against the plain rule: the row blitters, pictures kept only as
// the runs that show, a piece drawn many times over itself gathered into one mix,
// and whole play frames full of ghost blocks drawn both ways. Also the pictures the
// loader refuses before allocating them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/video/blit.h"
#include "platform/video/draw_list.h"
#include "platform/video/video.h"
#include "play/ball_pool.h"
#include "play/grid_pass.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/progress.h"
#include "stage/stage_files.h"
#include "state/game_state.h"
#include "tests/play_fixture.h"
#include "tests/test_support.h"

namespace {

// One mix of a channel by the rule written out.
uint32_t mix_once(uint32_t s, uint32_t d, uint32_t a) {
    // Adding 127, half of 255 rounded down, makes the division round to the nearest value instead
    // of down. An a of 255 gives exactly s and an a of 0 exactly d. With s 255, d 0 and a 128 the
    // sum is 32767, which gives 128.
    return (s * a + d * (255 - a) + 127) / 255;
}

// The caller owns the generator, so one seed fixes the whole sequence of pictures and a failing
// case comes back on the next run.
std::vector<uint32_t> random_pixels(std::mt19937 &rng, int n) {
    std::vector<uint32_t> px(static_cast<size_t>(n));
    for (uint32_t &p : px) {
        p = rng();
        // About a quarter of the pixels become opaque, a quarter clear and half keep a random
        // alpha. A clear pixel keeps its random colour, so a blitter that lets any of it through
        // shows up in the comparison.
        switch (rng() % 4) { // plenty of the alphas that take short cuts
        case 0:
            p |= 0xFF000000u;
            break;
        case 1:
            p &= 0x00FFFFFFu;
            break;
        default:
            break;
        }
    }
    return px;
}

// Screen pixels carry alpha 255, as the reference rule writes them, so whole 32-bit words can be
// compared. Also used with 640 * 480 for a full screen.
std::vector<uint32_t> opaque_screen_row(std::mt19937 &rng, int n) {
    std::vector<uint32_t> px(static_cast<size_t>(n));
    for (uint32_t &p : px)
        p = rng() | 0xFF000000u;
    return px;
}

TEST(BlitRows, ManyMixesOfOneChannelMatchMixingOneAfterAnother) {
    // Must be in rising order and end at the loop's last count: next only moves forward, and it
    // passes the end of the list just as the loop finishes.
    const int checkpoints[] = {1, 2, 3, 17, 128, 254, 255, 256, 300};
    for (uint32_t a = 0; a <= 255; ++a)
        for (uint32_t s : {0u, 77u, 255u})
            for (uint32_t d0 = 0; d0 <= 255; ++d0) {
                // Carries the rounded result of every mix so far, while the function under test
                // gets the untouched d0 and the count.
                uint32_t d = d0;
                int next = 0;
                for (int times = 1; times <= 300; ++times) {
                    d = mix_once(s, d, a);
                    if (times != checkpoints[next]) continue;
                    // The results must agree to the last bit, rounding of each step included. With
                    // s 255, d0 0 and a 1, each mix adds 1 up to 128 and then rounds back to 128
                    // for good, so 300 mixes still give 128 where a formula without the in-between
                    // rounding would climb on.
                    ASSERT_EQ(kit::mix_channel_repeated(s, d0, a, times), d)
                        << "a " << a << " s " << s << " d " << d0 << " times " << times;
                    ++next;
                }
            }
}

// Lengths of 0 and around multiples of four cover empty rows and the leftover pixels of a blitter
// that takes several at a time. Opacities 0, 1, 254 and 255 are the ends, where a short cut is
// most easily off by one.
TEST(BlitRows, FastRowsMatchThePlainRule) {
    std::mt19937 rng(7);
    for (int n : {0, 1, 3, 4, 5, 8, 13, 64})
        for (uint32_t op : {0u, 1u, 5u, 128u, 254u, 255u})
            for (bool use_alpha : {true, false})
                for (int times : {1, 2, 3, 17, 255, 500}) {
                    std::vector<uint32_t> src = random_pixels(rng, n);
                    // plain is copied before anything is drawn, so both ways start from the same
                    // row.
                    std::vector<uint32_t> fast = opaque_screen_row(rng, n), plain = fast;
                    // A single draw goes through blend_row and larger counts through the repeated
                    // form; each is held to the same number of plain passes.
                    if (times == 1)
                        kit::blend_row(fast.data(), src.data(), n, op, use_alpha);
                    else
                        kit::blend_row_repeated(fast.data(), src.data(), n, op, use_alpha, times);
                    for (int t = 0; t < times; ++t)
                        kit::blend_row_plain(plain.data(), src.data(), n, op, use_alpha);
                    ASSERT_EQ(fast, plain) << "n " << n << " op " << op << " alpha " << use_alpha
                                           << " times " << times;
                }
}

// The rule for a whole picture, written out: what every draw must give.
void reference_draw(std::vector<uint32_t> &screen, const std::vector<uint32_t> &px, int w, int h,
                    bool has_alpha, int x, int y, int transparent, int op) {
    // Goes pixel by pixel with no short cuts, since the other draws are judged by it. px is w
    // pixels to a row, screen 640.
    for (int py = 0; py < h; ++py)
        for (int pxl = 0; pxl < w; ++pxl) {
            int sx = x + pxl, sy = y + py;
            // Clipping is decided for each pixel, so a picture hanging over an edge needs no
            // adjusted start or width.
            if (sx < 0 || sy < 0 || sx >= 640 || sy >= 480) continue;
            uint32_t p = px[size_t(py) * w + pxl];
            uint32_t a = uint32_t(op);
            // Without transparent the picture's own alpha and its black are ignored and the
            // opacity alone counts. With it, alpha is scaled by the opacity, or, in a picture
            // without alpha, pure black is a hole. Alpha 128 at opacity 128 gives 16511 / 255, so
            // 64.
            if (transparent) {
                if (has_alpha)
                    a = (uint32_t(p >> 24) * uint32_t(op) + 127) / 255;
                else if ((p & 0xFFFFFF) == 0)
                    a = 0;
            }
            // Rounding can bring a faint pixel here as well: alpha 1 at opacity 5 gives 132 / 255,
            // which is 0.
            if (a == 0) continue;
            uint32_t &d = screen[size_t(sy) * 640 + sx];
            // The screen stays opaque whatever is mixed onto it; only the three colour channels go
            // through the mix.
            uint32_t out = 0xFF000000u;
            for (int shift : {16, 8, 0})
                out |= mix_once(p >> shift & 0xFF, d >> shift & 0xFF, a) << shift;
            d = out;
        }
}

// Gives each test a running headless kit and a game folder to write PNG files into. Tests make a
// picture with picture(), load it by the name that returns, and compare what the kit draws or
// holds.
class PicturesKeptAsRuns : public ::testing::Test {
  protected:
    GameFolder folder;
    void SetUp() override {
        // The headless set has to be chosen before kit_init, which keeps whatever choice it finds.
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
    }
    void TearDown() override { kit_end(); }
    // Writes under the folder's real path but returns the name in the form the game asks for.
    // Using a name again overwrites the earlier file. The write is checked with EXPECT because an
    // ASSERT cannot be used in a function that returns a value.
    std::string picture(const std::string &name, int w, int h, const std::vector<uint32_t> &px,
                        bool alpha) {
        std::string file = (folder.data() / "protect" / name).string();
        EXPECT_TRUE(write_png_file(file.c_str(), w, h, px.data(), alpha));
        return "プログラム\\protect\\" + name;
    }
};

// alpha decides both how the PNG is written and which transparency rule the reference applies.
// pixel is a plain function pointer, so the lambdas in the table may not capture anything.
struct PictureCase {
    const char *what;
    bool alpha;
    // Pixel (x, y) of the picture.
    uint32_t (*pixel)(int x, int y);
};

const PictureCase picture_cases[] = {
    {"mostly clear, clear pixels all one colour (kept as runs)", true,
     [](int x, int y) -> uint32_t {
         // One in three of the 7 by 5 tiles shows. Alpha there is 1 to 255, so a shown tile has no
         // clear pixel and the runs end exactly at tile edges.
         if ((x / 7 + y / 5) % 3 != 0) return 0;
         return uint32_t(1 + (x * 37 + y * 11) % 255) << 24 | uint32_t(x * 9) << 8 | uint32_t(y);
     }},
    {"clear pixels of many colours (kept as rows)", true,
     [](int x, int y) -> uint32_t {
         // Diagonals repeat every five pixels: one clear, one opaque, three with an alpha that
         // follows x. Clear pixels keep their colour, so they are not all one value.
         uint32_t a = (x + y) % 5 == 0 ? 0 : (x + y) % 5 == 1 ? 255 : uint32_t(x * 13 % 256);
         return a << 24 | uint32_t(x * 3) << 16 | uint32_t(y * 7 % 256);
     }},
    {"opaque picture with black holes", false,
     [](int x, int y) -> uint32_t {
         // A product divisible by 4 gives pure black, which covers all of row 0 and column 0.
         // Elsewhere x is at least 1, so red is at least 5 and no other pixel is taken for a hole.
         return (x * y) % 4 == 0 ? 0xFF000000u : 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y);
     }},
};

TEST_F(PicturesKeptAsRuns, EveryDrawMatchesTheRuleWrittenOut) {
    const int w = 40, h = 30;
    std::mt19937 rng(3);
    for (const PictureCase &c : picture_cases) {
        std::vector<uint32_t> px(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px[size_t(y) * w + x] = c.pixel(x, y) | (c.alpha ? 0 : 0xFF000000u);
        ImageHandle image = load_image(picture("p.png", w, h, px, c.alpha).c_str());
        ASSERT_GE(image, 0) << c.what;
        // One random screen per picture; each combination starts from a copy of it, so a wrong
        // draw cannot spill into the next case.
        const std::vector<uint32_t> start = opaque_screen_row(rng, 640 * 480);
        for (bool shortcuts : {true, false}) {
            headless_set_draw_shortcuts(shortcuts);
            // Clipped at every edge, both transparencies, several opacities, and the
            // same draw again and again over itself.
            const int spots[][2] = {{-13, -7}, {620, 470}, {100, 200}, {300, -20}, {-5, 460}};
            // At (-13, -7) the lower right 27 by 23 pixels of the picture remain, at (620, 470)
            // the upper left 20 by 10.
            for (const auto &spot : spots)
                for (int transparent : {0, 1})
                    for (int op : {1, 5, 128, 254, 255})
                        for (int times : {1, 2, 3, 17}) {
                            std::vector<uint32_t> screen = start;
                            // The screen is put straight into the buffer without a draw call, so
                            // forget_back_buffer has to follow before the first draw.
                            std::memcpy(kit::back_buffer, screen.data(), screen.size() * 4);
                            kit::forget_back_buffer();
                            set_blend_mode(1, op);
                            for (int t = 0; t < times; ++t) {
                                reference_draw(screen, px, w, h, c.alpha, spot[0], spot[1],
                                               transparent, op);
                                draw_image(spot[0], spot[1], image, transparent);
                            }
                            // Read once, after the last draw, and through the headless call
                            // instead of kit::back_buffer: repeated draws may still be gathered
                            // and must be mixed in by now.
                            const uint32_t *buf = headless_back_buffer();
                            ASSERT_EQ(std::memcmp(buf, screen.data(), screen.size() * 4), 0)
                                << c.what << " at " << spot[0] << "," << spot[1] << " transparent "
                                << transparent << " op " << op << " times " << times
                                << " shortcuts " << shortcuts;
                        }
        }
        headless_set_draw_shortcuts(true);
    }
}

// Sizes are taken as differences around each load, so pictures already held do not count.
TEST_F(PicturesKeptAsRuns, MostlyClearPicturesHoldOnlyWhatShows) {
    // A tall picture with a line of text every 100 rows, like the staff roll.
    const int w = 640, h = 2000;
    std::vector<uint32_t> tall(size_t(w) * h, 0);
    for (int y = 0; y < h; y += 100)
        for (int x = 200; x < 440; ++x)
            tall[size_t(y) * w + x] = 0xFFFFFFFFu;
    size_t before = headless_picture_bytes();
    ASSERT_GE(load_image(picture("tall.png", w, h, tall, true).c_str()), 0);
    size_t tall_bytes = headless_picture_bytes() - before;
    // The 20 lines of 240 pixels show 4800 pixels, 19200 bytes, against 5120000 for the full
    // picture. The limit of 102400 leaves room for the bookkeeping of runs but not for the clear
    // rows.
    EXPECT_LT(tall_bytes, size_t(w) * h * 4 / 50);

    // An opaque background keeps its plain rows: nothing to leave out.
    std::vector<uint32_t> background(640 * 480, 0xFF336699u);
    before = headless_picture_bytes();
    ASSERT_GE(load_image(picture("bg.png", 640, 480, background, false).c_str()), 0);
    size_t background_bytes = headless_picture_bytes() - before;
    EXPECT_GE(background_bytes, size_t(640) * 480 * 4);
    EXPECT_LT(background_bytes, size_t(640) * 480 * 4 + 64 * 1024);

    // The hundred pieces of a tile sheet share the sheet's pixels.
    std::vector<uint32_t> sheet(250 * 250, 0xFF808080u);
    before = headless_picture_bytes();
    ImageHandle pieces[100];
    ASSERT_EQ(load_tile_sheet(picture("sheet.png", 250, 250, sheet, false).c_str(), 100, 10, 10, 25,
                              25, pieces),
              0);
    // A hundred pieces of 25 by 25 cover as many pixels as the sheet, 250000 bytes. Copies of them
    // beside the sheet would double that; the limit is 266384.
    EXPECT_LT(headless_picture_bytes() - before, size_t(250) * 250 * 4 + 16 * 1024);
}

// A background is made when a screen first draws it and let go once no screen has
// drawn it for a second; made again, it shows exactly what it showed. Tile sheets
// stay made.
TEST_F(PicturesKeptAsRuns, ScreenSizedPicturesAreLetGoWhenNotDrawnForASecond) {
    // The colour depends on the position, so a background made again with shifted or swapped rows
    // would not compare equal.
    std::vector<uint32_t> px(size_t(640) * 480);
    for (size_t i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    ImageHandle background = load_image(picture("bg.png", 640, 480, px, false).c_str());
    ImageHandle pieces[4];
    ASSERT_EQ(
        load_tile_sheet(
            picture("sheet.png", 100, 25, std::vector<uint32_t>(2500, 0xFF808080u), false).c_str(),
            4, 4, 1, 25, 25, pieces),
        0);
    ASSERT_GE(background, 0);
    EXPECT_EQ(headless_pictures_made(), 1) << "the sheet is made at once, the background is not";

    // Draws one whole pass and returns a copy of the screen, since the buffer itself is
    // overwritten by the next pass. The sheet's piece is drawn in every pass of the test; only the
    // background is ever left out.
    auto show = [&] {
        clear_screen();
        draw_image(0, 0, background, 0);
        draw_image(100, 100, pieces[2], 1);
        flip_screen();
        return std::vector<uint32_t>(headless_back_buffer(), headless_back_buffer() + 640 * 480);
    };
    std::vector<uint32_t> first = show();
    EXPECT_EQ(first[0], px[0]);
    EXPECT_EQ(headless_pictures_made(), 2);
    // 120 passes are two seconds at 60 a second, twice the time after which an undrawn background
    // goes.
    for (int pass = 0; pass < 120; ++pass)
        show(); // drawn every pass: kept
    EXPECT_EQ(headless_pictures_made(), 2);

    // A second is 60 passes; the two extra keep the check off the exact edge.
    for (int pass = 0; pass < 62; ++pass) {
        clear_screen();
        draw_image(100, 100, pieces[2], 1);
        flip_screen();
    }
    EXPECT_EQ(headless_pictures_made(), 1) << "a second undrawn: the background is let go";
    // This call is also what makes the background again, so the count below must come after it.
    EXPECT_EQ(show(), first);
    EXPECT_EQ(headless_pictures_made(), 2);
}

TEST_F(PicturesKeptAsRuns, GatheredDrawsMixBeforeAnythingElseTouchesTheScreen) {
    // Alpha runs from 40 to 239, so no pixel is clear or opaque and each further draw of the piece
    // goes through a real mix.
    std::vector<uint32_t> px(25 * 25);
    for (int i = 0; i < 25 * 25; ++i)
        px[size_t(i)] = uint32_t(40 + i % 200) << 24 | (uint32_t(i * 7919u) & 0xFFFFFF);
    ImageHandle piece = load_image(picture("g.png", 25, 25, px, true).c_str());
    ASSERT_GE(piece, 0);
    int colour = make_color(200, 30, 60);
    // One fixed list of draws, run once with short cuts and once without. Each thing placed
    // between the repeats must end the gathering before it, or the mixes come out in another
    // order.
    auto scene = [&] {
        clear_screen();
        draw_box(0, 0, 640, 480, make_color(20, 90, 160), 1);
        set_blend_mode(1, 200);
        for (int i = 0; i < 9; ++i)
            draw_image(100, 100, piece, 1);
        draw_box(105, 105, 115, 115, colour, 1); // over the gathered draws
        // If these five joined the nine before the box, the box would lie under or over all
        // fourteen instead of between them.
        for (int i = 0; i < 5; ++i)
            draw_image(100, 100, piece, 1);
        set_blend_mode(1, 90); // another opacity: a new gathering
        for (int i = 0; i < 6; ++i)
            draw_image(100, 100, piece, 1);
        uint32_t seen = headless_pixel(110, 110); // a read settles too
        // Drawn after the read: the pixel seen must hold the six draws before it and none of these
        // four.
        for (int i = 0; i < 4; ++i)
            draw_image(100, 100, piece, 1);
        draw_text(100, 100, "ゴースト", colour);
        draw_image(100, 100, piece, 0);
        draw_image(101, 100, piece, 0);
        // Leaves blending off, so the second run's backdrop is drawn in the same mode as the first
        // one's.
        set_blend_mode(0, 0);
        std::vector<uint32_t> out(headless_back_buffer(), headless_back_buffer() + 640 * 480);
        // The pixel read midway goes on the end, so the one comparison of the vectors covers it
        // too.
        out.push_back(seen);
        return out;
    };
    std::vector<uint32_t> fast = scene();
    headless_set_draw_shortcuts(false);
    std::vector<uint32_t> plain = scene();
    headless_set_draw_shortcuts(true);
    EXPECT_TRUE(fast == plain);
}

// Crafted pictures: a PNG signature and a header chunk claiming a size, and nothing
// else of a picture.
uint32_t crc32_of(const uint8_t *bytes, size_t n) {
    // The CRC that PNG puts after each chunk, worked out bit by bit: it starts from all ones,
    // takes the lowest bit first and is inverted at the end. With correct checksums the claimed
    // size is what sets one header apart from another.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

void put_be32(std::vector<uint8_t> &out, uint32_t v) {
    // PNG stores numbers with the highest byte first: 4097 becomes 00 00 10 01.
    for (int shift : {24, 16, 8, 0})
        out.push_back(uint8_t(v >> shift));
}

// Builds the file in memory without any pixels for the claimed size, so even a header asking for
// gigabytes costs a few dozen bytes.
std::vector<uint8_t> png_claiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> chunk = {'I', 'H', 'D', 'R'};
    put_be32(chunk, w);
    put_be32(chunk, h);
    // Eight bits a channel, colour with alpha, then the standard compression, the standard
    // filtering and no interlacing.
    for (uint8_t b : {8, 6, 0, 0, 0})
        chunk.push_back(b);
    // A chunk's length counts only its data, here 4 + 4 + 5 bytes, while its checksum also covers
    // the four letters of its type. That is why type and data are gathered in one vector first.
    put_be32(png, 13);
    png.insert(png.end(), chunk.begin(), chunk.end());
    put_be32(png, crc32_of(chunk.data(), chunk.size()));
    // A few bytes of a data chunk that ends early, then the end chunk.
    std::vector<uint8_t> idat = {'I', 'D', 'A', 'T', 0x78, 0x9C, 0x63, 0x60};
    put_be32(png, 4);
    png.insert(png.end(), idat.begin(), idat.end());
    put_be32(png, crc32_of(idat.data(), idat.size()));
    std::vector<uint8_t> iend = {'I', 'E', 'N', 'D'};
    put_be32(png, 0);
    png.insert(png.end(), iend.begin(), iend.end());
    put_be32(png, crc32_of(iend.data(), iend.size()));
    return png;
}

TEST_F(PicturesKeptAsRuns, PicturesLargerThanTheGameCouldDrawAreRefused) {
    // Pins two limits, a side of 4096 and an area of 16000000 pixels. 4096 x 4096 has good sides
    // but 16777216 pixels, and 4000 x 4001 is one row too many. The 0x7FFFFFFF width makes a size
    // worked out in 32 bits overflow, and an empty side is refused too.
    const struct {
        uint32_t w, h;
    } sizes[] = {{4097, 1},         {1, 4097}, {4096, 4096}, {4000, 4001},
                 {0x7FFFFFFF, 100}, {100, 0},  {0, 100}};
    for (const auto &s : sizes) {
        write_bytes(folder.data() / "protect" / "huge.png", png_claiming(s.w, s.h));
        EXPECT_EQ(load_image("プログラム\\protect\\huge.png"), -1) << s.w << " x " << s.h;
        // Filled with a value that is not the failure answer, so the checks prove that the refused
        // load wrote -1 into every piece.
        ImageHandle pieces[2] = {7, 7};
        EXPECT_EQ(load_tile_sheet("プログラム\\protect\\huge.png", 2, 1, 2, 1, 1, pieces), -1);
        EXPECT_EQ(pieces[0], -1);
        EXPECT_EQ(pieces[1], -1);
    }
    // At the limit the header is good: the load answers a handle, and the data that
    // ends early leaves a picture that draws nothing.
    write_bytes(folder.data() / "protect" / "huge.png", png_claiming(4000, 4000));
    ImageHandle at_limit = load_image("プログラム\\protect\\huge.png");
    ASSERT_GE(at_limit, 0);
    EXPECT_EQ(draw_image(0, 0, at_limit, 0), -1);
    // The largest that may be drawn still loads.
    std::vector<uint32_t> line(4096, 0xFF102030u);
    EXPECT_GE(load_image(picture("wide.png", 4096, 1, line, false).c_str()), 0);
    EXPECT_GE(load_image(picture("tall.png", 1, 4096, line, false).c_str()), 0);
}

// Whole play frames over ghost blocks, drawn the fast way and the plain way.
class GhostFramesBothWays : public play_test::PlayTest {
  protected:
    // The base fixture comes first because its folder is used here. Then the pictures are replaced
    // on disk and the kit is started afresh, so load_assets reads the new files.
    void SetUp() override {
        play_test::PlayTest::SetUp();
        // Pictures with partly clear pixels everywhere, so every mix shows.
        std::vector<uint32_t> blocks(250 * 250), balls(50 * 100), bg(640 * 480);
        // 31 is odd, so any 256 pixels in a row run through every alpha once; the balls' 13 does
        // the same.
        for (int i = 0; i < 250 * 250; ++i)
            blocks[size_t(i)] = uint32_t(i * 31 % 256) << 24 | (uint32_t(i) * 2654435761u >> 8);
        for (int i = 0; i < 50 * 100; ++i)
            balls[size_t(i)] = uint32_t(i * 13 % 256) << 24 | (uint32_t(i) * 40503u & 0xFFFFFF);
        for (int i = 0; i < 640 * 480; ++i)
            bg[size_t(i)] = 0xFF000000u | (uint32_t(i) * 2246822519u >> 8);
        std::string protect = (folder.data() / "protect").string() + "/";
        ASSERT_TRUE(
            write_png_file((protect + "burokku01.png").c_str(), 250, 250, blocks.data(), true));
        ASSERT_TRUE(write_png_file((protect + "tamat.png").c_str(), 50, 100, balls.data(), true));
        ASSERT_TRUE(
            write_png_file((protect + "sutezi1_5.png").c_str(), 640, 480, bg.data(), false));
        kit_end();
        reset_game_state();
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
        load_assets();
        // With the clock held at one fixed time, nothing that depends on time can differ between
        // the fast and the plain run.
        headless_freeze_clock(true);
        headless_set_time_ms(1000000);
    }
};

// What the two ways must agree on: the last screen, the whole game state and the number of image
// draws in the log.
struct GhostFrameResult {
    std::vector<uint32_t> screen;
    GameStateCopy state;
    size_t draws;
};

// Sets up the field from its arguments, plays two frames and gathers the result. Two calls with
// the same arguments must start alike, so whatever the last run left in the grid, the balls and
// the fades is cleared first. ghosts must be at least 1 when there are balls, since balls are
// placed by a remainder over the ghost cells.
GhostFrameResult run_ghost_frames(int balls, int ghosts, int ghost_fade, int frame_fade) {
    play_test::clear_grid();
    std::memset(&ball_pool, 0, sizeof ball_pool);
    std::memset(grid_state.fade_grid, 0, sizeof grid_state.fade_grid);
    stages.play_grid[cell_index(18, 18)] = 5; // a block left, so the stage goes on
    std::vector<int> cells;
    for (int k = 0; k < ghosts; ++k) {
        // Ten ghosts to a line, lines three cells apart and every second line shifted by one. For
        // k = 13 the indices are 1 + 3 + 1 = 5 and 1 + 3 = 4.
        int cell = cell_index(1 + k % 10 + (k / 10) % 2, 1 + k / 10 * 3);
        stages.play_grid[cell] = 57;
        grid_state.fade_grid[cell] = ghost_fade;
        cells.push_back(cell);
    }
    // The seed leaves out the fades, so the balls start in the same places at every fade level: 17
    // balls and 50 ghosts give 17050.
    std::mt19937 rng(uint32_t(balls * 1000 + ghosts));
    for (int i = 0; i < balls; ++i) {
        int x, y;
        if (i % 3 == 0) { // on the bottom band of a ghost
            int cell = cells[size_t(i / 3) % cells.size()];
            x = cell / GRID_SIZE * 25 + int(rng() % 20);
            // A cell is 25 pixels high, so an offset of 20 to 27 puts the ball on both sides of
            // its lower edge.
            y = cell % GRID_SIZE * 25 + 20 + int(rng() % 8);
        } else {
            x = 10 + int(rng() % 400);
            y = 10 + int(rng() % 420);
        }
        play_test::place_ball(i, x, y, int(rng() % 4), int(rng() % 4));
    }
    loop.fade_level = frame_fade;
    loop.paddle_x = 200;
    run.score = 0;
    run.end_latch = 1;
    progress.ball_stock = 10;
    // The game's own random numbers start from the same point in both runs, apart from rng, which
    // only places the balls.
    headless_seed_random(11);
    // Cleared after the setup, so the count below holds just the draws of these two frames.
    headless_clear_log();
    // The second frame starts from what the first one changed, so a slip in the state has a chance
    // to reach the screen.
    for (int frame = 0; frame < 2; ++frame) {
        clear_screen();
        play_frame(2, 40, 3);
        flip_screen();
    }
    GhostFrameResult r;
    r.screen.assign(headless_back_buffer(), headless_back_buffer() + 640 * 480);
    copy_game_state(r.state);
    r.draws = headless_log_of(LogKind::image).size();
    return r;
}

TEST_F(GhostFramesBothWays, FastAndPlainDrawingGiveTheSameFramesAndTheSameGame) {
    for (int balls : {0, 1, 2, 3, 17, 500})
        for (int ghosts : {1, 50})
            for (int ghost_fade : {0, 1, 5, 128, 254, 255})
                for (int frame_fade : {100, 255}) { // what the ghost's switch-off changes
                    headless_set_draw_shortcuts(true);
                    // Both runs finish before anything is compared, and the switch is back on by
                    // then, so a failed check does not leave plain drawing set for later tests.
                    GhostFrameResult fast = run_ghost_frames(balls, ghosts, ghost_fade, frame_fade);
                    headless_set_draw_shortcuts(false);
                    GhostFrameResult plain =
                        run_ghost_frames(balls, ghosts, ghost_fade, frame_fade);
                    headless_set_draw_shortcuts(true);
                    std::string what = "balls " + std::to_string(balls) + " ghosts " +
                                       std::to_string(ghosts) + " fade " +
                                       std::to_string(ghost_fade) + " frame fade " +
                                       std::to_string(frame_fade);
                    // Compared inside ASSERT_TRUE, so a failure prints the case and not 307200
                    // pixels.
                    ASSERT_TRUE(fast.screen == plain.screen) << what;
                    ASSERT_EQ(first_state_difference(fast.state, plain.state), "") << what;
                    ASSERT_EQ(hash_game_state(fast.state), hash_game_state(plain.state)) << what;
                    // Gathering may save mixing but not log entries: each draw the game asks for
                    // still counts as one.
                    ASSERT_EQ(fast.draws, plain.draws) << what;
                }
}

} // namespace
