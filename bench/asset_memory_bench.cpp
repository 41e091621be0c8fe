// What loading the game's assets costs, headless, from a built game folder: the
// resident memory the loaded assets hold and the process's peak, and the time of the
// whole asset table beside the opening's picture alone (all the first pass needs).
//
// The game folder is ZORUTEKA_GAME_DIR, or build/game under the working folder.
// Memory figures are read from /proc/self/status (VmRSS, VmHWM) in kilobytes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/asset_file.h"
#include "platform/headless.h"
#include "shell/asset_table.h"
#include "shell/game.h"

namespace {

namespace fs = std::filesystem;

long status_kb(const char *field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

bool enter_game_folder(benchmark::State &state) {
    static bool entered = false;
    if (entered) return true;
    const char *dir = std::getenv("ZORUTEKA_GAME_DIR");
    fs::path game = dir ? fs::path(dir) : fs::current_path() / "build" / "game";
    if (!fs::exists(game / "プログラム")) {
        state.SkipWithError(("no game folder at " + game.string()).c_str());
        return false;
    }
    fs::current_path(game);
    entered = true;
    return true;
}

void fresh_platform() {
    kit_end();
    reset_game_state();
    headless_enable();
    headless_set_log_enabled(false);
    kit_init();
    set_archive_extension("pack"); // the built game folder ships its assets packed
}

// The first load of the process gives the memory figures (later loads reuse freed
// memory); the timing is the median of fresh loads.
void BM_LoadAssetTable(benchmark::State &state) {
    if (!enter_game_folder(state)) return;
    static long held = -1, peak = -1;
    if (held < 0) {
        fresh_platform();
        long before = status_kb("VmRSS:");
        load_assets();
        if (headless_image_path(asset.haikei02).empty()) state.SkipWithError("assets not loaded");
        held = status_kb("VmRSS:") - before;
        peak = status_kb("VmHWM:");
    }
    for (auto _ : state) {
        state.PauseTiming();
        fresh_platform();
        state.ResumeTiming();
        load_assets();
    }
    state.counters["held_kB"] = double(held);
    state.counters["peak_kB"] = double(peak);
}

void BM_LoadOpeningPicture(benchmark::State &state) {
    if (!enter_game_folder(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        fresh_platform();
        state.ResumeTiming();
        benchmark::DoNotOptimize(load_image("プログラム\\protect\\haikei02.png", 0));
    }
}

} // namespace

BENCHMARK(BM_LoadAssetTable)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
BENCHMARK(BM_LoadOpeningPicture)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly();

BENCHMARK_MAIN();
