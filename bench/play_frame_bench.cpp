// Cost of one play frame (logic and drawing into the back buffer, headless):
// an ordinary frame, 500 balls over a full grid of hard blocks, and 500 balls
// over 50 touched ghost blocks (each drawn once per ball); each with pictures whose
// every pixel is partly clear and with pictures shaped like the game's own.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "play/ball_pool.h"
#include "play/grid_pass.h"
#include "play/run_state.h"
#include "shell/asset_table.h"
#include "shell/game.h"
#include "state/loop_state.h"
#include "shell/progress.h"
#include "stage/stage_files.h"

namespace {

namespace fs = std::filesystem;

void write_pixels(const fs::path &dir, const char *name, int w, int h,
                  const std::vector<uint32_t> &pixels, bool alpha) {
    std::string path = (dir / name).string();
    write_png_file(path.c_str(), w, h, pixels.data(), alpha);
}

// A picture whose every pixel is partly transparent (or, without alpha, a gradient).
void write_picture(const fs::path &dir, const char *name, int w, int h, bool alpha) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] =
                (alpha ? uint32_t(((x + y) * 7) & 0xFF) << 24 : 0xFF000000u) |
                uint32_t(x * 5 & 0xFF) << 16 | uint32_t(y * 3 & 0xFF) << 8 | 0x40;
    write_pixels(dir, name, w, h, pixels, alpha);
}

// Pictures shaped like the game's own: a 10-pixel ball in the corner of its piece, a
// paddle body slice one opaque column of 10 pixels, a rounded end cap, blocks with a
// solid body, a half-transparent rim and clear corners, numerals and banners that are
// mostly clear.
void write_game_shaped_pictures(const fs::path &dir) {
    auto colour = [](int x, int y) {
        return uint32_t(x * 5 & 0xFF) << 16 | uint32_t(y * 3 & 0xFF) << 8 | 0x40;
    };
    std::vector<uint32_t> tamat(50 * 100, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 50; ++x) {
            int piece = y / 25, py = y % 25;
            bool shows = false;
            if (piece <= 1) shows = (x - 5) * (x - 5) + (py - 5) * (py - 5) <= 25;
            if (piece == 2)
                shows = x < 15 && py < 16 && !((x < 2 || x > 12) && (py < 2 || py > 13));
            if (piece == 3) shows = x == 0 && py < 10;
            if (shows) tamat[size_t(y) * 50 + x] = 0xFF000000u | colour(x, y);
        }
    write_pixels(dir, "tamat.png", 50, 100, tamat, true);
    std::vector<uint32_t> blocks(250 * 250);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x) {
            int px = x % 25, py = y % 25;
            bool corner = (px < 2 || px > 22) && (py < 2 || py > 22);
            bool rim = px < 3 || px > 21 || py < 3 || py > 21;
            uint32_t a = corner ? 0 : rim ? 128 : 255;
            blocks[size_t(y) * 250 + x] = corner ? 0 : a << 24 | colour(x, y);
        }
    write_pixels(dir, "burokku01.png", 250, 250, blocks, true);
    std::vector<uint32_t> numerals(100 * 1000, 0);
    for (int y = 0; y < 1000; ++y)
        for (int x = 30; x < 70; ++x)
            if (y % 100 > 10 && y % 100 < 90 && (x < 40 || x > 60 || y % 100 < 20))
                numerals[size_t(y) * 100 + x] = 0xFF000000u | colour(x, y);
    write_pixels(dir, "suuzi.png", 100, 1000, numerals, true);
    std::vector<uint32_t> banners(640 * 400, 0);
    for (int y = 0; y < 400; ++y)
        for (int x = 100; x < 540; ++x)
            if (y % 200 > 60 && y % 200 < 140) banners[size_t(y) * 640 + x] = 0xC0000000u | 0x3050;
    write_pixels(dir, "mes.png", 640, 400, banners, true);
    write_picture(dir, "sutezi6_10.png", 640, 480, false);
}

enum PictureKind { EVERY_PIXEL_PARTLY_CLEAR = 0, GAME_SHAPED = 1 };

// A game folder with play pictures of the real sizes, made when a benchmark asks for
// another kind than the one loaded.
struct PlayAssets {
    fs::path dir;
    int kind = -1;
    void load(int wanted) {
        if (kind == wanted) return;
        if (dir.empty()) {
            dir = fs::temp_directory_path() /
                  ("zoruteka-bench-" + std::to_string(std::random_device{}()));
            fs::create_directories(dir / "プログラム" / "protect");
            fs::current_path(dir);
        }
        fs::path protect = dir / "プログラム" / "protect";
        if (kind >= 0) kit_end();
        reset_game_state();
        headless_enable();
        kit_init();
        if (wanted == GAME_SHAPED) {
            write_game_shaped_pictures(protect);
        } else {
            write_picture(protect, "tamat.png", 50, 100, true);
            write_picture(protect, "burokku01.png", 250, 250, true);
            write_picture(protect, "suuzi.png", 100, 1000, true);
            write_picture(protect, "mes.png", 640, 400, true);
            write_picture(protect, "sutezi6_10.png", 640, 480, false);
        }
        load_assets();
        headless_freeze_clock(true);
        run.hud_colour = make_color(0, 0, 255);
        kind = wanted;
    }
    ~PlayAssets() {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
};

PlayAssets &assets(int kind) {
    static PlayAssets a;
    a.load(kind);
    return a;
}

struct Scene {
    int32_t grid[GRID_CELLS];
    BallPool pool;
    int32_t fades[GRID_CELLS];
};

void add_balls(Scene &s, int count, uint32_t seed) {
    std::mt19937 rng(seed);
    for (int i = 0; i < count; ++i) {
        s.pool.active[i] = 1;
        s.pool.x[i] = 30 + int(rng() % 380);
        s.pool.y[i] = 30 + int(rng() % 400);
        s.pool.dir_x[i] = int(rng() % 4);
        s.pool.dir_y[i] = int(rng() % 4);
    }
    s.pool.balls_on_screen = count;
}

Scene ordinary_scene() {
    Scene s{};
    for (int &c : s.grid)
        c = -1;
    for (int col = 2; col < 17; ++col)
        for (int row = 2; row < 6; ++row)
            s.grid[cell_index(col, row)] = (col + row) % 30;
    add_balls(s, 3, 1);
    return s;
}

Scene hard_grid_scene() {
    Scene s{};
    for (int i = 0; i < GRID_CELLS; ++i)
        s.grid[i] = 10 + i % 10;
    add_balls(s, BALL_SLOTS, 2);
    return s;
}

Scene ghost_scene() {
    Scene s{};
    for (int &c : s.grid)
        c = -1;
    for (int k = 0; k < 50; ++k) {
        int cell = cell_index(1 + k % 10 + (k / 10) % 2, 1 + k / 10 * 3);
        s.grid[cell] = 57;
        s.fades[cell] = 255;
    }
    add_balls(s, BALL_SLOTS, 3);
    return s;
}

// Each iteration starts from the same scene, so the balls and blocks never run out.
// Arguments: the kind of pictures, and whether the headless driver keeps its log of
// every draw (the game's own driver keeps none). `moving`: every other iteration the
// paddle and the balls stand a little further right, as in play, where each pass
// differs from the one before in a few places only.
void run_scene(benchmark::State &state, const Scene &scene, bool moving = false) {
    assets(int(state.range(0)));
    headless_set_log_enabled(state.range(1) != 0);
    loop.screen_state = SCREEN_STAGE_RUN;
    loop.fade_level = 255;
    loop.paddle_x = 200;
    progress.ball_stock = 10;
    run.end_latch = 1;
    int iteration = 0;
    for (auto _ : state) {
        std::memcpy(stages.play_grid, scene.grid, sizeof scene.grid);
        ball_pool = scene.pool;
        if (moving) {
            int shift = ++iteration % 2 * 6;
            loop.paddle_x = 200 + shift;
            for (int &x : ball_pool.x)
                x += shift;
        }
        std::memcpy(grid_state.fade_grid, scene.fades, sizeof scene.fades);
        run.score = 0;
        play_frame(3, 50, 7);
        benchmark::DoNotOptimize(headless_back_buffer()[12345]);
        if (state.range(1) != 0) {
            state.PauseTiming();
            headless_clear_log();
            state.ResumeTiming();
        }
    }
}

void BM_OrdinaryFrame(benchmark::State &state) {
    run_scene(state, ordinary_scene());
}
void BM_OrdinaryFrameMoving(benchmark::State &state) {
    run_scene(state, ordinary_scene(), true);
}
void BM_500BallsOverHardGrid(benchmark::State &state) {
    run_scene(state, hard_grid_scene());
}
void BM_500BallsOver50Ghosts(benchmark::State &state) {
    run_scene(state, ghost_scene());
}

void scene_arguments(benchmark::internal::Benchmark *b) {
    b->ArgNames({"pictures", "log"});
    for (int kind : {EVERY_PIXEL_PARTLY_CLEAR, GAME_SHAPED})
        for (int log : {1, 0})
            b->Args({kind, log});
    b->Repetitions(5)->ReportAggregatesOnly();
}

BENCHMARK(BM_OrdinaryFrame)->Apply(scene_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OrdinaryFrameMoving)->Apply(scene_arguments)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_500BallsOverHardGrid)->Apply(scene_arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_500BallsOver50Ghosts)->Apply(scene_arguments)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
