// One editor frame with every paintable cell holding a block: the background,
// the palette, 272 grid blocks, the widest paddle preview and the speed number,
// drawn by the headless driver into its back buffer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "shell/asset_table.h"
#include "shell/game.h"
#include "state/loop_state.h"
#include "stage/editor.h"
#include "stage/stage_files.h"

namespace {

void write_picture(const std::string &name, int w, int h) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u);
    std::string path = "プログラム/protect/" + name;
    write_png_file(path.c_str(), w, h, pixels.data(), false);
}

// A scratch game folder holding the editor's three pictures.
struct ScratchFolder {
    std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::path dir;
    ScratchFolder() {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / ("zoruteka-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(dir / "プログラム" / "protect");
        std::filesystem::current_path(dir);
        write_picture("edita01.png", 640, 480);
        write_picture("burokku01.png", 250, 250);
        write_picture("tamat.png", 50, 100);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous, ec);
        std::filesystem::remove_all(dir, ec);
    }
};

void BM_EditorFrameFullGrid(benchmark::State &state) {
    ScratchFolder folder;
    reset_game_state();
    headless_enable();
    kit_init();
    set_draw_target(-2);
    load_assets();
    loop.screen_state = SCREEN_EDITOR;
    loop.fade_level = 255;
    for (int c = 0; c < GRID_SIZE; ++c)
        for (int r = 0; r < GRID_SIZE; ++r)
            stages.editor.editor_grid[cell_index(c, r)] = (c + r) % 57;
    stages.user_stage_buffer.speed = 4;
    stages.user_stage_buffer.half_width = 190;
    process_messages(); // the mouse rests off every target
    editor_frame();     // the first frame empties the border
    headless_clear_log();
    editor_frame();
    // Pictures drawn per frame, so a missing picture cannot pass for speed.
    state.counters["images"] = double(headless_log_of(LogKind::image).size());
    headless_clear_log();
    for (auto _ : state) {
        clear_screen();
        editor_frame();
        headless_clear_log();
        benchmark::DoNotOptimize(headless_back_buffer()[0]);
    }
    kit_end();
}
BENCHMARK(BM_EditorFrameFullGrid)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
