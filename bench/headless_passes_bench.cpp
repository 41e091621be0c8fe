// Whole passes of the real main loop per second, headless, on catalogue stages
// with the game's own content (build/game): with the drawing skipped, as replays
// and the automated playtest run, and with it, as the game runs.
//
// The play is the playtest controller's, recorded once per stage and then given
// back pass by pass, so only the game's own work is timed. Each repetition runs
// the game from program start; the start-up is not timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"
#include "shell/game.h"
#include "shell/screens.h"
#include "state/loop_state.h"
#include "state/progress_record.h"
#include "state/run_state.h"
#include "tools/playtest/controller.h"

namespace {

namespace fs = std::filesystem;

// A game folder of our own with links to the built game's stages and assets.
struct GameFolder {
    fs::path dir;
    bool ready = false;
    GameFolder() {
        fs::path data = ZORUTEKA_GAME_DATA_DIR;
        if (!fs::exists(data / "protect.pack") || !fs::exists(data / "su01.idb")) return;
        dir = fs::temp_directory_path() / ("zoruteka-bench-passes-" + std::to_string(getpid()));
        fs::create_directories(dir / "プログラム");
        for (const auto &entry : fs::directory_iterator(data))
            if (entry.path().filename() != "save.pack" && entry.path().filename() != "su01.pack")
                fs::create_symlink(entry.path(), dir / "プログラム" / entry.path().filename());
        fs::current_path(dir);
        ready = true;
    }
    ~GameFolder() {
        std::error_code ec;
        if (ready) fs::remove_all(dir, ec);
    }
};

GameFolder &folder() {
    static GameFolder f;
    return f;
}

constexpr uint32_t SEED = 3;

// The controller's input for every pass of a stage, recorded once.
const std::vector<HeadlessInput> &recorded_play(int stage, int passes) {
    static std::map<int, std::vector<HeadlessInput>> plays;
    std::vector<HeadlessInput> &play = plays[stage];
    if (!play.empty()) return play;
    // One run with the controller at the keys and mouse, its answers kept.
    playtest::PaddleController controller(SEED);
    reset_game_state();
    headless_enable();
    headless_skip_drawing(true);
    headless_seed_random(SEED);
    play.clear();
    headless_set_script([&](int pass, HeadlessInput &input) {
        headless_clear_log();
        if (pass > passes + 1 || (pass > 1 && loop.screen_state != SCREEN_STAGE_RUN)) {
            input.close_window = true;
            return;
        }
        if (pass == 1) {
            progress.ball_stock = FRESH_STOCK;
            progress.unlocked[stage - 1] = 1;
            run.pierce_mode = 0;
            open_stage(stage);
        }
        controller.play_pass(pass, input);
        play.push_back(input);
    });
    game_main();
    headless_set_script(nullptr);
    return play;
}

void run_passes(benchmark::State &state, int stage, bool skip_drawing, int passes) {
    if (!folder().ready) {
        state.SkipWithError("no built game content (cmake --build build --target game_content)");
        return;
    }
    const std::vector<HeadlessInput> &play = recorded_play(stage, passes);
    int played = 0;
    double seconds = 0;
    for (auto _ : state) {
        reset_game_state();
        headless_enable();
        headless_skip_drawing(skip_drawing);
        headless_seed_random(SEED);
        std::chrono::steady_clock::time_point start;
        int last = 0;
        headless_set_script([&](int pass, HeadlessInput &input) {
            headless_clear_log();
            if (pass == 1) {
                progress.ball_stock = FRESH_STOCK;
                progress.unlocked[stage - 1] = 1;
                run.pierce_mode = 0;
                open_stage(stage);
                start = std::chrono::steady_clock::now();
            }
            if (pass > int(play.size())) {
                input.close_window = true;
                return;
            }
            input = play[size_t(pass - 1)];
            last = pass;
        });
        game_main();
        auto end = std::chrono::steady_clock::now();
        headless_set_script(nullptr);
        seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        played = last;
    }
    // One iteration per repetition: the rate of that one run (the aggregates give
    // its median over the repetitions).
    state.counters["passes"] = played;
    state.counters["passes_per_s"] = seconds > 0 ? played / seconds : 0;
}

void BM_Stage1_DrawingSkipped(benchmark::State &state) {
    run_passes(state, 1, true, 20000);
}
void BM_Stage1_Drawn(benchmark::State &state) {
    run_passes(state, 1, false, 3000);
}
void BM_Stage25_DrawingSkipped(benchmark::State &state) {
    run_passes(state, 25, true, 20000);
}
void BM_Stage25_Drawn(benchmark::State &state) {
    run_passes(state, 25, false, 3000);
}

#define PASSES_BENCHMARK(name)                                                                     \
    BENCHMARK(name)->UseManualTime()->Iterations(1)->Repetitions(5)->ReportAggregatesOnly()->Unit( \
        benchmark::kMillisecond)

PASSES_BENCHMARK(BM_Stage1_DrawingSkipped);
PASSES_BENCHMARK(BM_Stage1_Drawn);
PASSES_BENCHMARK(BM_Stage25_DrawingSkipped);
PASSES_BENCHMARK(BM_Stage25_Drawn);

} // namespace

BENCHMARK_MAIN();
