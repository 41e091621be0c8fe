// Drawing put off to the flip and done only in the tiles that changed, against
// drawing everything at once the plain way: random passes of pictures, boxes and
// texts, and the whole game played through its screens, give the same back buffer
// after every pass, the same game and the same draw log. Also what the window is
// told to present, and the scaling of a part of the picture.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/video/draw_list.h"
#include "platform/video/video.h"
#include "play/run_state.h"
#include "state/game_state.h"
#include "tests/screens_fixture.h"
#include "tests/test_support.h"

namespace {

using Frame = std::vector<uint32_t>;

Frame back_buffer_now() {
    return Frame(headless_back_buffer(), headless_back_buffer() + 640 * 480);
}

uint64_t frame_hash(const uint32_t *px) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < 640 * 480; ++i)
        h = (h ^ px[i]) * 0x100000001B3ull;
    return h;
}

// A picture with a bit of everything the blitters tell apart: opaque runs, partly
// clear runs, fully clear runs and (without alpha) pure black.
std::vector<uint32_t> patterned(int w, int h, bool alpha, uint32_t seed) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t rgb = ((uint32_t(x) * 7 + seed) & 0xFF) << 16 |
                           ((uint32_t(y) * 5 + seed * 3) & 0xFF) << 8 | ((x ^ y) * 3 & 0xFF);
            int band = (x / 6 + y / 4 + int(seed)) % 4;
            uint32_t a = band == 0 ? 0 : band == 1 ? 255 : uint32_t(20 + (x * 31 + y * 17) % 230);
            if (!alpha) {
                px[size_t(y) * w + x] = 0xFF000000u | (band == 0 ? 0 : rgb);
                continue;
            }
            px[size_t(y) * w + x] = a << 24 | rgb;
        }
    return px;
}

// Pass numbers counted from each log's first entry: the two ways may run at different passes.
bool same_entry(const LogEntry &a, int a_first, const LogEntry &b, int b_first) {
    return a.pass - a_first == b.pass - b_first && a.kind == b.kind && a.handle == b.handle &&
           a.x == b.x && a.y == b.y && a.x2 == b.x2 && a.y2 == b.y2 &&
           a.transparent == b.transparent && a.blend_mode == b.blend_mode &&
           a.blend_opacity == b.blend_opacity && a.colour == b.colour && a.text == b.text &&
           a.icon == b.icon;
}

void expect_same_log(const std::vector<LogEntry> &fast, const std::vector<LogEntry> &plain) {
    ASSERT_EQ(fast.size(), plain.size());
    for (size_t i = 0; i < fast.size(); ++i)
        ASSERT_TRUE(same_entry(fast[i], fast[0].pass, plain[i], plain[0].pass))
            << "log entry " << i;
}

// ---- Random passes ------------------------------------------------------------

enum class Step { image, box, text, blend, read };

struct Draw {
    Step step = Step::image;
    int x = 0, y = 0, x2 = 0, y2 = 0;
    int picture = 0; // index into the loaded handles
    int transparent = 0;
    int mode = 0, opacity = 255;
    int colour = 0;
    int text = 0;
    int fill = 1;
    int times = 1; // drawn that many times in a row
};

struct Pass {
    bool clear = true;
    std::vector<Draw> draws;
};

const char *const texts[] = {"スコア 0012345", "ABC", "ゾルテカ", "", "x"};

// Places on and around the screen, the edges included.
int coordinate(std::mt19937 &rng, int size) {
    switch (rng() % 5) {
    case 0:
        return -int(rng() % 40);
    case 1:
        return size - int(rng() % 40);
    default:
        return int(rng() % uint32_t(size));
    }
}

Draw random_draw(std::mt19937 &rng, int pictures) {
    Draw d;
    static const int opacities[] = {0, 1, 5, 128, 200, 254, 255};
    switch (rng() % 10) {
    case 0:
    case 1:
        d.step = Step::box;
        break;
    case 2:
        d.step = Step::text;
        break;
    case 3:
        d.step = Step::blend;
        break;
    case 4:
        d.step = rng() % 4 == 0 ? Step::read : Step::image;
        break;
    default:
        d.step = Step::image;
    }
    d.x = coordinate(rng, 640);
    d.y = coordinate(rng, 480);
    d.x2 = d.x + int(rng() % 120);
    d.y2 = d.y + int(rng() % 90);
    d.picture = int(rng() % uint32_t(pictures));
    d.transparent = int(rng() % 2);
    d.mode = int(rng() % 3 != 0);
    d.opacity = opacities[rng() % 7];
    d.colour = int(rng() & 0xFFFFFF);
    d.text = int(rng() % 5);
    d.fill = int(rng() % 3 != 0);
    d.times = rng() % 6 == 0 ? 1 + int(rng() % 20) : rng() % 40 == 0 ? 300 : 1;
    return d;
}

// Passes that change a little from one to the next, as the game's do: most draws
// stay, a few move, change or come and go; now and then a pass draws without a clear.
std::vector<Pass> random_passes(uint32_t seed, int count, int pictures) {
    std::mt19937 rng(seed);
    std::vector<Pass> passes;
    Pass scene;
    for (int i = 0; i < 40; ++i)
        scene.draws.push_back(random_draw(rng, pictures));
    for (int p = 0; p < count; ++p) {
        int changes = int(rng() % 4);
        for (int c = 0; c < changes && !scene.draws.empty(); ++c) {
            size_t i = rng() % scene.draws.size();
            switch (rng() % 5) {
            case 0:
                scene.draws[i].x += int(rng() % 9) - 4;
                scene.draws[i].x2 += int(rng() % 9) - 4;
                break;
            case 1:
                scene.draws[i].opacity = int(rng() % 256);
                break;
            case 2:
                scene.draws[i] = random_draw(rng, pictures);
                break;
            case 3:
                scene.draws.insert(scene.draws.begin() + long(i), random_draw(rng, pictures));
                break;
            default:
                scene.draws.erase(scene.draws.begin() + long(i));
            }
        }
        scene.clear = rng() % 6 != 0;
        passes.push_back(scene);
    }
    return passes;
}

void draw_pass(const Pass &pass, const std::vector<ImageHandle> &handles) {
    if (pass.clear) clear_screen();
    set_blend_mode(0, 0);
    for (const Draw &d : pass.draws) {
        switch (d.step) {
        case Step::image:
            for (int t = 0; t < d.times; ++t)
                draw_image(d.x, d.y, handles[size_t(d.picture)], d.transparent);
            break;
        case Step::box:
            draw_box(d.x, d.y, d.x2, d.y2, d.colour, d.fill);
            break;
        case Step::text:
            draw_text(d.x, d.y, texts[d.text], d.colour);
            break;
        case Step::blend:
            set_blend_mode(d.mode, d.opacity);
            break;
        case Step::read:
            headless_pixel(d.x, d.y); // a read in the middle of the pass draws what is there
            break;
        }
    }
}

class TileDrawing : public ::testing::Test {
  protected:
    GameFolder folder;
    std::vector<ImageHandle> handles;

    void SetUp() override {
        headless_enable();
        ASSERT_EQ(kit_init(), 0);
        load("bg.png", 640, 480, false, 1);
        load("alpha.png", 64, 48, true, 2);
        load("holes.png", 50, 40, false, 3);
        load("wide.png", 700, 20, true, 4);
        ImageHandle sheet[4];
        std::string path = write("sheet.png", 50, 50, true, 5);
        ASSERT_EQ(load_tile_sheet(path.c_str(), 4, 2, 2, 25, 25, sheet), 0);
        handles.insert(handles.end(), sheet, sheet + 4);
    }
    void TearDown() override {
        headless_set_draw_shortcuts(true);
        kit_end();
    }
    std::string write(const std::string &name, int w, int h, bool alpha, uint32_t seed) {
        std::vector<uint32_t> px = patterned(w, h, alpha, seed);
        std::string file = (folder.data() / "protect" / name).string();
        EXPECT_TRUE(write_png_file(file.c_str(), w, h, px.data(), alpha));
        return "プログラム\\protect\\" + name;
    }
    void load(const std::string &name, int w, int h, bool alpha, uint32_t seed) {
        ImageHandle image = load_image(write(name, w, h, alpha, seed).c_str());
        ASSERT_GE(image, 0) << name;
        handles.push_back(image);
    }

    // Plays the passes and keeps the back buffer after every flip. The fast way also
    // checks that every pixel that changed lies in a rectangle the window would present.
    std::vector<Frame> play(const std::vector<Pass> &passes, bool fast) {
        headless_set_draw_shortcuts(fast);
        clear_screen();
        flip_screen();
        Frame before = back_buffer_now();
        kit::ClipRect rects[64];
        kit::take_changed_rects(rects, 64);
        headless_clear_log();
        std::vector<Frame> frames;
        for (size_t p = 0; p < passes.size(); ++p) {
            draw_pass(passes[p], handles);
            flip_screen();
            frames.push_back(back_buffer_now());
            int n = kit::take_changed_rects(rects, 64);
            if (fast && n >= 0) {
                const Frame &now = frames.back();
                for (int i = 0; i < 640 * 480; ++i) {
                    if (now[size_t(i)] == before[size_t(i)]) continue;
                    int x = i % 640, y = i / 640;
                    bool covered = false;
                    for (int r = 0; r < n && !covered; ++r)
                        covered = x >= rects[r].x0 && x < rects[r].x1 && y >= rects[r].y0 &&
                                  y < rects[r].y1;
                    EXPECT_TRUE(covered)
                        << "pass " << p << ": " << x << "," << y << " changed but is not presented";
                    if (!covered) break;
                }
            }
            before = frames.back();
        }
        return frames;
    }
};

TEST_F(TileDrawing, RandomPassesGiveTheSameFramesAndLogBothWays) {
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::vector<Pass> passes = random_passes(seed, 40, int(handles.size()));
        std::vector<Frame> fast = play(passes, true);
        std::vector<LogEntry> fast_log = headless_log();
        std::vector<Frame> plain = play(passes, false);
        ASSERT_EQ(fast.size(), plain.size());
        for (size_t p = 0; p < fast.size(); ++p)
            ASSERT_TRUE(fast[p] == plain[p]) << "pass " << p;
        expect_same_log(fast_log, headless_log());
    }
}

// A pass that changes nothing draws nothing; one that moves a small box draws and
// presents only the tiles of its old and new places.
TEST_F(TileDrawing, OnlyTheTilesThatChangeAreDrawnAndPresented) {
    auto scene = [&](int box_x) {
        clear_screen();
        draw_image(0, 0, handles[0], 0);
        set_blend_mode(1, 128);
        draw_image(300, 200, handles[1], 1);
        set_blend_mode(0, 0);
        draw_text(10, 10, texts[0], make_color(255, 255, 255));
        draw_box(box_x, 100, box_x + 10, 110, make_color(255, 0, 0), 1);
        flip_screen();
    };
    kit::ClipRect rects[64];
    scene(100);
    kit::take_changed_rects(rects, 64);
    // A stray pixel the pass does not draw over survives an identical pass: proof that
    // the unchanged tiles were left alone.
    kit::back_buffer[400 * 640 + 400] = 0xFF123456u;
    scene(100);
    EXPECT_EQ(headless_pixel(400, 400), 0xFF123456u);
    EXPECT_EQ(kit::take_changed_rects(rects, 64), 0);

    scene(200);
    int n = kit::take_changed_rects(rects, 64);
    ASSERT_EQ(n, 2);
    // The tiles under x 100..110 and 200..210, y 100..110.
    const int tw = kit::tile_w, th = kit::tile_h;
    const int old_x = 100 / tw * tw, new_x = 200 / tw * tw;
    EXPECT_EQ(rects[0].x0, old_x);
    EXPECT_EQ(rects[0].x1, (109 / tw + 1) * tw);
    EXPECT_EQ(rects[1].x0, new_x);
    EXPECT_EQ(rects[1].x1, (209 / tw + 1) * tw);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(rects[i].y0, 100 / th * th);
        EXPECT_EQ(rects[i].y1, (109 / th + 1) * th);
    }
    EXPECT_EQ(headless_pixel(400, 400), 0xFF123456u);

    // Once the buffer has been written directly, the next pass draws it whole.
    kit::forget_back_buffer();
    scene(200);
    EXPECT_NE(headless_pixel(400, 400), 0xFF123456u);
    EXPECT_EQ(kit::take_changed_rects(rects, 64), -1);
}

// More operations than the list holds in one pass: drawn in parts, same picture.
TEST_F(TileDrawing, AFullListIsDrawnAndTheFrameStaysTheSame) {
    auto crowded = [&] {
        clear_screen();
        set_blend_mode(1, 100);
        for (int i = 0; i < 9000; ++i)
            draw_image(i * 7 % 600, i * 13 % 440, handles[1 + size_t(i % 3)], i % 2);
        for (int i = 0; i < 100; ++i) // more texts than the text cache keeps
            draw_text(i * 37 % 600, i * 11 % 460, std::to_string(i * 7919).c_str(),
                      make_color(i, 255 - i, 80));
        set_blend_mode(0, 0);
        flip_screen();
        return back_buffer_now();
    };
    Frame fast = crowded();
    Frame again = crowded();
    headless_set_draw_shortcuts(false);
    Frame plain = crowded();
    EXPECT_TRUE(fast == plain);
    EXPECT_TRUE(again == plain);
}

// ---- The whole game ------------------------------------------------------------

// The screens' pictures with patterns instead of flat colours, half of them with
// alpha: each at its true size but the staff roll, cut short.
void install_patterned_pictures(const std::filesystem::path &protect) {
    uint32_t seed = 1;
    for (const AssetFile &p : asset_files) {
        if (!is_picture(p)) continue;
        const int h = p.height > 480 ? 64 : p.height;
        bool alpha = seed % 2 == 0;
        std::vector<uint32_t> px = patterned(p.width, h, alpha, seed++);
        std::string file = (protect / p.file).string();
        ASSERT_TRUE(write_png_file(file.c_str(), p.width, h, px.data(), alpha)) << file;
    }
}

struct GameRun {
    std::vector<uint64_t> frames, states;
    std::vector<LogEntry> log;
};

// Opening, title, the stage select sliding in, stage 1 played and back.
GameRun play_the_game(bool fast) {
    using namespace screens_test;
    GameRun out;
    ScriptedGame game;
    install_patterned_pictures(game.folder.data() / "protect");
    write_stage_file(catalogue_path(game.folder, 1), small_stage());
    headless_set_draw_shortcuts(fast);
    const int run_start = start_centred_stage(game);
    game.press(KEY_Z, run_start + 10);
    game.mouse(run_start + 60, 180, 300);
    game.every_pass([&](int pass) {
        if (pass <= 1) return; // the buffer after the previous pass's flip
        out.frames.push_back(frame_hash(headless_back_buffer()));
        out.states.push_back(hash_game_state());
    });
    game.run(run_start + 500);
    out.log = headless_log();
    headless_set_draw_shortcuts(true);
    return out;
}

TEST(TileDrawingGame, EveryPassOfTheGameIsTheSameBothWays) {
    GameRun fast = play_the_game(true);
    GameRun plain = play_the_game(false);
    ASSERT_EQ(fast.frames.size(), plain.frames.size());
    ASSERT_GT(fast.frames.size(), 500u);
    for (size_t p = 0; p < fast.frames.size(); ++p) {
        ASSERT_EQ(fast.states[p], plain.states[p]) << "after pass " << p + 1;
        ASSERT_EQ(fast.frames[p], plain.frames[p]) << "after pass " << p + 1;
    }
    expect_same_log(fast.log, plain.log);
    EXPECT_EQ(run.run_stage, 1);
}

// ---- Scaling a part ------------------------------------------------------------

TEST(ScalePart, APartScaledIsExactlyThatPartOfTheWholeScaled) {
    std::vector<uint32_t> picture(640 * 480);
    for (size_t i = 0; i < picture.size(); ++i)
        picture[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    struct Window {
        int w, h;
    };
    const Window windows[] = {{1280, 960}, {1920, 1440}, {1920, 1080}, {1000, 700}, {800, 900}};
    const PictureRect parts[] = {
        {0, 0, 32, 16}, {608, 464, 640, 480}, {96, 32, 320, 48}, {0, 0, 640, 480}, {1, 2, 3, 5}};
    for (const Window &win : windows) {
        PictureFit fit = fit_picture(win.w, win.h);
        std::vector<uint32_t> whole(size_t(win.w) * win.h, 0);
        scale_picture_sharp(picture.data(), whole.data(), win.w, fit);
        for (const PictureRect &part : parts) {
            SCOPED_TRACE(testing::Message() << win.w << "x" << win.h << " part " << part.x0 << ","
                                            << part.y0 << " " << part.x1 << "," << part.y1);
            const uint32_t untouched = 0x01020304u;
            std::vector<uint32_t> out(whole.size(), untouched);
            PictureRect o = scale_picture_sharp_part(picture.data(), out.data(), win.w, fit, part);
            // Inside: the whole picture's pixels. Outside: nothing written. And the
            // rectangle is exactly the window pixels that show the part.
            int wrong_rectangle = 0, wrong_pixels = 0;
            for (int y = 0; y < win.h; ++y)
                for (int x = 0; x < win.w; ++x) {
                    bool inside = x >= o.x0 && x < o.x1 && y >= o.y0 && y < o.y1;
                    int sx = -1, sy = -1;
                    if (x >= fit.x && x < fit.x + fit.w && y >= fit.y && y < fit.y + fit.h)
                        window_to_picture(fit, x, y, &sx, &sy);
                    bool shows_part =
                        sx >= part.x0 && sx < part.x1 && sy >= part.y0 && sy < part.y1;
                    wrong_rectangle += inside != shows_part;
                    size_t i = size_t(y) * win.w + x;
                    wrong_pixels += out[i] != (inside ? whole[i] : untouched);
                }
            EXPECT_EQ(wrong_rectangle, 0);
            EXPECT_EQ(wrong_pixels, 0);
        }
    }
}

} // namespace
