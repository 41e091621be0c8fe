// Cost of one play frame (logic and drawing into the back buffer, headless):
// an ordinary frame, 500 balls over a full grid of hard blocks, and 500 balls
// over 50 touched ghost blocks (each drawn once per ball).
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

void write_picture(const fs::path &dir, const char *name, int w, int h, bool alpha) {
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[size_t(y) * w + x] =
                (alpha ? uint32_t(((x + y) * 7) & 0xFF) << 24 : 0xFF000000u) |
                uint32_t(x * 5 & 0xFF) << 16 | uint32_t(y * 3 & 0xFF) << 8 | 0x40;
    std::string path = (dir / name).string();
    write_png_file(path.c_str(), w, h, pixels.data(), alpha);
}

// A game folder with play pictures of the real sizes, made once per program.
struct PlayAssets {
    fs::path dir;
    PlayAssets() {
        dir = fs::temp_directory_path() /
              ("zoruteka-bench-" + std::to_string(std::random_device{}()));
        fs::path protect = dir / "プログラム" / "protect";
        fs::create_directories(protect);
        fs::current_path(dir);
        reset_game_state();
        headless_enable();
        kit_init();
        write_picture(protect, "tamat.png", 50, 100, true);
        write_picture(protect, "burokku01.png", 250, 250, true);
        write_picture(protect, "suuzi.png", 100, 1000, true);
        write_picture(protect, "mes.png", 640, 400, true);
        write_picture(protect, "sutezi6_10.png", 640, 480, false);
        load_assets();
        headless_freeze_clock(true);
        run.hud_colour = make_color(0, 0, 255);
    }
    ~PlayAssets() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

PlayAssets &assets() {
    static PlayAssets a;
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
void run_scene(benchmark::State &state, const Scene &scene) {
    assets();
    loop.screen_state = SCREEN_STAGE_RUN;
    loop.fade_level = 255;
    loop.paddle_x = 200;
    progress.ball_stock = 10;
    run.end_latch = 1;
    for (auto _ : state) {
        std::memcpy(stages.play_grid, scene.grid, sizeof scene.grid);
        ball_pool = scene.pool;
        std::memcpy(grid_state.fade_grid, scene.fades, sizeof scene.fades);
        run.score = 0;
        play_frame(3, 50, 7);
        state.PauseTiming();
        headless_clear_log();
        state.ResumeTiming();
    }
}

void BM_OrdinaryFrame(benchmark::State &state) {
    run_scene(state, ordinary_scene());
}
void BM_500BallsOverHardGrid(benchmark::State &state) {
    run_scene(state, hard_grid_scene());
}
void BM_500BallsOver50Ghosts(benchmark::State &state) {
    run_scene(state, ghost_scene());
}

BENCHMARK(BM_OrdinaryFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_500BallsOverHardGrid)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();
BENCHMARK(BM_500BallsOver50Ghosts)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

} // namespace

BENCHMARK_MAIN();
