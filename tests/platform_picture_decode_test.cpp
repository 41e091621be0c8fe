// Pictures decoded in the background: the answers of the loads, the handles and
// every drawn pixel are those of decoding at once; a draw that comes before the
// decoder waits for it; a picture whose data turns out damaged draws nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/video/picture_decode.h"
#include "platform/video/video.h"
#include "state/game_state.h"
#include "tests/screens_fixture.h"
#include "tests/test_support.h"

namespace {

using kit::WorkerGate;
constexpr uint32_t black = 0xFF000000u;

uint32_t argb(int a, int r, int g, int b) {
    return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// The back buffer, hashed (FNV-1a): a frame in a few bytes.
uint64_t frame_hash() {
    const uint32_t *buf = headless_back_buffer();
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < 640 * 480; ++i) {
        h ^= buf[i];
        h *= 1099511628211ull;
    }
    return h;
}

// A picture whose pixels differ everywhere, with a see-through border when it has alpha.
std::vector<uint32_t> pattern(int w, int h, int seed, bool alpha) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int a = !alpha ? 255 : (x == 0 || y == 0) ? 0 : (x * 37 + y * 11 + seed) % 256;
            int r = (x * 7 + seed) % 256, g = (y * 5 + seed * 3) % 256, b = (x ^ y) % 256;
            px[size_t(y) * w + x] = argb(a, r, (x + y) % 4 == 0 ? 0 : g, r == 0 ? 0 : b);
        }
    return px;
}

std::vector<uint8_t> png_bytes(GameFolder &folder, int w, int h, const std::vector<uint32_t> &px,
                               bool alpha) {
    std::filesystem::path file = folder.dir / "scratch.png";
    EXPECT_TRUE(write_png_file(file.c_str(), w, h, px.data(), alpha));
    return read_bytes(file);
}

// The same PNG with one byte of its picture data changed: its header still reads,
// its data does not.
std::vector<uint8_t> damage_picture_data(std::vector<uint8_t> png) {
    const char tag[] = "IDAT";
    auto at = std::search(png.begin(), png.end(), tag, tag + 4);
    EXPECT_NE(at, png.end());
    size_t data = size_t(at - png.begin()) + 4;
    png[data + 3] ^= 0x5A;
    return png;
}

// What a load answered: a single picture's handle, or a sheet's answer and pieces.
struct Loaded {
    int answer = 0;
    std::vector<ImageHandle> handles;
    bool operator==(const Loaded &o) const { return answer == o.answer && handles == o.handles; }
};

class PictureDecode : public ::testing::Test {
  protected:
    GameFolder folder;

    void SetUp() override { start(false); }
    void TearDown() override { kit_end(); }

    // A fresh platform decoding at once or in the background.
    void start(bool background) {
        kit_end();
        headless_enable();
        headless_set_background_decoding(background);
        ASSERT_EQ(kit_init(), 0);
        clear_screen();
    }

    void put(const std::string &name, const std::vector<uint8_t> &bytes) {
        write_bytes(folder.data() / "protect" / name, bytes);
    }
    void put_png(const std::string &name, int w, int h, int seed, bool alpha) {
        put(name, png_bytes(folder, w, h, pattern(w, h, seed, alpha), alpha));
    }
    static std::string game_path(const std::string &name) { return "プログラム\\protect\\" + name; }

    // Pictures of every kind the loader treats apart, failures among them so the
    // handles after a failed load are numbered as well.
    void write_picture_set() {
        put_png("rgb.png", 40, 30, 1, false);
        put_png("rgba.png", 33, 17, 2, true);
        put_png("with_companion.png", 20, 20, 3, false);
        put_png("with_companion_a.png", 20, 20, 4, false);
        put_png("odd_companion.png", 12, 8, 5, false);
        put_png("odd_companion_a.png", 8, 12, 6, false);
        put_png("tall.png", 6, 1200, 7, false);
        put_png("sheet.png", 30, 40, 8, true);
        put("junk.png", {1, 2, 3, 4, 5, 6, 7, 8, 9});
        std::vector<uint8_t> cut = png_bytes(folder, 16, 16, pattern(16, 16, 9, false), false);
        cut.resize(33); // signature and header only
        put("header_only.png", cut);
    }

    // Loads the set in a fixed order, as the asset table does.
    std::vector<Loaded> load_picture_set() {
        std::vector<Loaded> out;
        auto image = [&](const char *name) {
            out.push_back(Loaded{load_image(game_path(name).c_str(), 0), {}});
        };
        auto sheet = [&](const char *name, int pieces, int columns, int rows, int w, int h) {
            Loaded l;
            l.handles.assign(size_t(pieces), 99);
            l.answer = load_tile_sheet(game_path(name).c_str(), pieces, columns, rows, w, h,
                                       l.handles.data(), 0);
            out.push_back(l);
        };
        image("rgb.png");
        image("missing.png");
        image("rgba.png");
        image("junk.png");
        image("with_companion.png");
        sheet("sheet.png", 12, 3, 4, 10, 10);
        image("header_only.png");
        sheet("sheet.png", 13, 3, 5, 10, 10); // the pieces do not fit
        image("odd_companion.png");
        image("tall.png");
        sheet("header_only.png", 2, 1, 2, 4, 4);
        return out;
    }

    // Every handle drawn alone, opaque and see-through, at full and half opacity,
    // partly off the screen too: one back buffer per draw.
    std::vector<uint64_t> draw_every_handle(int handles) {
        std::vector<uint64_t> frames;
        for (int h = 0; h < handles; ++h)
            for (int transparent : {0, 1})
                for (int opacity : {255, 128}) {
                    draw_box(0, 0, 640, 480, make_color(40, 90, 140), 1);
                    set_blend_mode(1, opacity);
                    draw_image(3, 5, h, transparent);
                    draw_image(630, -900, h, transparent);
                    set_blend_mode(0, 0);
                    frames.push_back(frame_hash());
                }
        return frames;
    }

    // Waits, within reason, until the worker has built `n` pictures.
    static bool worker_builds(int n) {
        for (int i = 0; i < 2000 && kit::pictures_built_by_worker() < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return kit::pictures_built_by_worker() >= n;
    }
    static bool worker_holds(int picture) {
        for (int i = 0; i < 2000 && kit::picture_in_worker() != picture; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return kit::picture_in_worker() == picture;
    }
};

// Decoded at once, by the worker ahead of the draws, and by the draws themselves
// before the worker begins: the same answers, handles, pixels and picture memory.
TEST_F(PictureDecode, BackgroundDecodingDrawsExactlyAsDecodingAtOnce) {
    write_picture_set();
    std::vector<Loaded> want = load_picture_set();
    const int pictures = 6; // rgb, rgba, with_companion, sheet, odd_companion, tall
    const int handles = 1 + 1 + 1 + 12 + 1 + 1;
    ASSERT_EQ(want[0].answer, 0);
    ASSERT_EQ(want[5].answer, 0);
    ASSERT_EQ(want[7].answer, -1);
    std::vector<uint64_t> want_frames = draw_every_handle(handles);
    size_t want_bytes = headless_picture_bytes();
    ASSERT_EQ(kit::pictures_built_by_worker(), 0);

    enum Way { worker_first, draw_first };
    for (Way way : {worker_first, draw_first}) {
        SCOPED_TRACE(way == worker_first ? "worker first" : "draw first");
        start(true);
        if (way == draw_first) kit::set_picture_worker_gate(WorkerGate::before_claim);
        EXPECT_EQ(load_picture_set(), want);
        if (way == worker_first) {
            ASSERT_TRUE(worker_builds(pictures));
        }
        std::vector<uint64_t> frames = draw_every_handle(handles);
        ASSERT_EQ(frames.size(), want_frames.size());
        for (size_t i = 0; i < frames.size(); ++i)
            ASSERT_EQ(frames[i], want_frames[i]) << "draw " << i;
        EXPECT_EQ(headless_picture_bytes(), want_bytes);
        EXPECT_EQ(kit::pictures_built_by_worker(), way == worker_first ? pictures : 0);
    }
}

// The opening draws its picture in the very first pass: a draw that finds the
// worker in the middle of that picture waits for it and shows it whole.
TEST_F(PictureDecode, DrawWaitsForThePictureTheWorkerIsBuilding) {
    const int w = 300, h = 200;
    std::vector<uint32_t> px = pattern(w, h, 11, false);
    put("slow.png", png_bytes(folder, w, h, px, false));
    start(true);
    kit::set_picture_worker_gate(WorkerGate::after_claim);
    ImageHandle image = load_image(game_path("slow.png").c_str(), 0);
    ASSERT_EQ(image, 0);
    ASSERT_TRUE(worker_holds(0));
    std::thread release([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        kit::set_picture_worker_gate(WorkerGate::open);
    });
    EXPECT_EQ(draw_image(0, 0, image, 0), 0);
    release.join();
    EXPECT_EQ(kit::pictures_built_by_worker(), 1);
    for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {150, 100}, {0, 199}, {299, 199}})
        EXPECT_EQ(headless_pixel(x, y), px[size_t(y) * w + x]) << x << "," << y;
    EXPECT_EQ(headless_pixel(300, 0), black);
}

// The window holds the worker until its first picture is shown: the first passes
// build what they draw themselves and nothing else is begun; released, the worker
// builds the rest, and every picture draws as when decoded at once.
TEST_F(PictureDecode, HeldWorkerLeavesTheFirstPicturesToTheirDraws) {
    put_png("opening.png", 64, 48, 21, false);
    put_png("later.png", 50, 30, 22, true);
    put_png("last.png", 30, 50, 23, false);
    auto draw_all = [](ImageHandle a, ImageHandle b, ImageHandle c) {
        draw_image(0, 0, a, 0);
        draw_image(100, 0, b, 1);
        draw_image(200, 0, c, 1);
        return frame_hash();
    };
    ImageHandle a = load_image(game_path("opening.png").c_str(), 0);
    ImageHandle b = load_image(game_path("later.png").c_str(), 0);
    ImageHandle c = load_image(game_path("last.png").c_str(), 0);
    uint64_t want = draw_all(a, b, c);

    start(true);
    kit::hold_picture_worker();
    ASSERT_EQ(load_image(game_path("opening.png").c_str(), 0), a);
    ASSERT_EQ(load_image(game_path("later.png").c_str(), 0), b);
    ASSERT_EQ(load_image(game_path("last.png").c_str(), 0), c);
    draw_image(0, 0, a, 0); // the first pass
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(kit::pictures_built_by_worker(), 0);
    EXPECT_EQ(kit::picture_in_worker(), -1);
    kit::release_picture_worker();
    ASSERT_TRUE(worker_builds(2));
    clear_screen();
    EXPECT_EQ(draw_all(a, b, c), want);
}

// The end of the kit stops the worker; pictures it had not begun are still drawn
// whole afterwards.
TEST_F(PictureDecode, PicturesLeftQueuedAtTheKitsEndStillDraw) {
    put_png("a.png", 10, 10, 12, false);
    put_png("b.png", 10, 10, 13, true);
    start(false);
    ImageHandle a = load_image(game_path("a.png").c_str(), 0);
    ImageHandle b = load_image(game_path("b.png").c_str(), 0);
    draw_image(0, 0, a, 1);
    draw_image(20, 0, b, 1);
    std::vector<uint32_t> want(headless_back_buffer(), headless_back_buffer() + 640 * 480);

    start(true);
    kit::set_picture_worker_gate(WorkerGate::before_claim);
    ASSERT_EQ(load_image(game_path("a.png").c_str(), 0), a);
    ASSERT_EQ(load_image(game_path("b.png").c_str(), 0), b);
    kit_end();
    ASSERT_EQ(kit_init(), 0);
    clear_screen();
    draw_image(0, 0, a, 1);
    draw_image(20, 0, b, 1);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), headless_back_buffer()));
    EXPECT_EQ(kit::pictures_built_by_worker(), 0);
}

// A process that ends without kit_end, as Xlib ends one whose display went away,
// ends with its own exit code whatever its workers are doing, not with an abort
// over a thread still running.
TEST_F(PictureDecode, AProcessEndingWithoutTheKitsEndEndsWithItsOwnCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    put_png("a.png", 10, 10, 12, false);
    EXPECT_EXIT(
        {
            start(true);
            load_image(game_path("a.png").c_str(), 0); // the decode worker starts and stays
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            headless_use_sound_device(true);
            kit::open_audio();
            flip_screen(); // the device worker sets off, never taken up
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
}

// A picture whose header is good and whose data is damaged is accepted by its load
// and then draws nothing, as a failed load's -1 does; a damaged companion only
// leaves its picture without the alpha. The same in both ways of decoding.
TEST_F(PictureDecode, DamagedPictureDataDrawsNothing) {
    std::vector<uint8_t> good = png_bytes(folder, 20, 10, pattern(20, 10, 14, false), false);
    put("damaged.png", damage_picture_data(good));
    put("plain.png", good);
    put("plain_a.png", damage_picture_data(good));
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "at once");
        start(background);
        ImageHandle damaged = load_image(game_path("damaged.png").c_str(), 0);
        ImageHandle pieces[2] = {-1, -1};
        EXPECT_EQ(damaged, 0);
        EXPECT_EQ(load_tile_sheet(game_path("damaged.png").c_str(), 2, 2, 1, 10, 10, pieces, 0), 0);
        EXPECT_EQ(pieces[0], 1);
        EXPECT_EQ(pieces[1], 2);
        ImageHandle plain = load_image(game_path("plain.png").c_str(), 0);
        EXPECT_EQ(plain, 3);

        headless_clear_log();
        for (ImageHandle h : {damaged, pieces[0], pieces[1]})
            EXPECT_EQ(draw_image(0, 0, h, 0), -1) << h;
        EXPECT_TRUE(headless_log_of(LogKind::image).empty());
        const uint32_t *buf = headless_back_buffer();
        EXPECT_TRUE(std::all_of(buf, buf + 640 * 480, [](uint32_t p) { return p == black; }));
        EXPECT_EQ(headless_image_path(damaged), "");

        // Its black pixels are skipped, as in a picture without alpha.
        draw_box(0, 0, 640, 480, make_color(1, 2, 3), 1);
        EXPECT_EQ(draw_image(0, 0, plain, 1), 0);
        std::vector<uint32_t> px = pattern(20, 10, 14, false);
        for (int i = 0; i < 200; ++i) {
            uint32_t want = (px[size_t(i)] & 0xFFFFFF) == 0 ? headless_rgb(1, 2, 3) : px[size_t(i)];
            ASSERT_EQ(headless_pixel(i % 20, i / 20), want) << i;
        }
    }
}

// The game itself, its assets decoded at once and in the background: the opening
// fading in, the title and the stage select show the same picture and leave the
// same state in every pass.
TEST(PictureDecodeGame, EveryPassIsTheSameWhenPicturesDecodeInTheBackground) {
    using namespace screens_test;
    struct Pass {
        uint64_t state, frame;
        bool operator==(const Pass &o) const { return state == o.state && frame == o.frame; }
    };
    auto play = [](bool background) {
        ScriptedGame game;
        headless_set_background_decoding(background);
        write_picture(game.folder.data() / "protect" / "haikei02.png", 640, 480, 0xFF806040);
        std::vector<Pass> passes;
        game.every_pass([&](int) { passes.push_back(Pass{hash_game_state(), frame_hash()}); });
        game.press(KEY_ENTER, 60);
        game.press(KEY_Z, 61);
        EXPECT_EQ(game.run(60 + SELECT_READY_PASS + 10), 0);
        return passes;
    };
    std::vector<Pass> at_once = play(false);
    std::vector<Pass> background = play(true);
    ASSERT_EQ(background.size(), at_once.size());
    for (size_t i = 0; i < at_once.size(); ++i)
        ASSERT_TRUE(background[i] == at_once[i]) << "pass " << i + 1;
}

} // namespace
