// One play frame's worth of drawing into the back buffer: the background, a full
// grid of 361 alpha-edged blocks and ten texts, at full opacity and mid-fade;
// plus the worst case of blocks whose every pixel is partly transparent.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/headless.h"

namespace {

namespace fs = std::filesystem;

// Both benchmarks and all their runs share one scene, filled by build_scene before the first timed
// frame. The tile arrays have no -1 default, so their handles mean nothing until ready is true.
struct Scene {
    fs::path dir;
    ImageHandle background = -1;
    ImageHandle blocks[100];
    ImageHandle glassy[100];
    bool ready = false;
};

Scene scene;

// A 25x25 block: a solid body, a half-transparent rim, clear corners.
uint32_t block_pixel(int piece, int x, int y, bool glassy) {
    // The remainders keep each channel within a byte, so none spills into its neighbour when
    // shifted: red stays in 60..249, green in 40..239, blue in 80..249. Piece 99 gives 183, 127,
    // 231.
    int r = 60 + piece * 7 % 190, g = 40 + piece * 13 % 200, b = 80 + piece * 29 % 170;
    uint32_t rgb = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    bool corner = (x < 2 || x > 22) && (y < 2 || y > 22);
    bool rim = x < 3 || x > 21 || y < 3 || y > 21;
    // Corner is tested before rim because corner pixels also satisfy rim. Glassy alpha stays in
    // 100..199, never 0 or 255, so no pixel is fully clear or fully solid.
    uint32_t a = glassy ? 100 + (x * y) % 100 : corner ? 0 : rim ? 128 : 255;
    return a << 24 | rgb;
}

void build_scene() {
    // The library may call a benchmark function several times while settling its iteration count;
    // later calls reuse the loaded pictures.
    if (scene.ready) return;
    // The game's own driver draws without logging; the drawing needs no window.
    scene.dir = fs::temp_directory_path() / ("zoruteka-bench-" + std::to_string(getpid()));
    fs::create_directories(scene.dir);
    std::vector<uint32_t> bg(640 * 480);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            bg[y * 640 + x] =
                0xFF000000u | uint32_t(x * 255 / 639) << 16 | uint32_t(y / 2) << 8 | 90;
    std::vector<uint32_t> sheet(250 * 250), glassy(250 * 250);
    for (int y = 0; y < 250; ++y)
        for (int x = 0; x < 250; ++x) {
            // Ten pieces to a row: pixel x 60, y 30 falls in row 1, column 2, so piece 12.
            int piece = (y / 25) * 10 + x / 25;
            sheet[y * 250 + x] = block_pixel(piece, x % 25, y % 25, false);
            glassy[y * 250 + x] = block_pixel(piece, x % 25, y % 25, true);
        }
    std::string bg_path = (scene.dir / "bg.png").string();
    std::string sheet_path = (scene.dir / "blocks.png").string();
    std::string glassy_path = (scene.dir / "glassy.png").string();
    write_png_file(bg_path.c_str(), 640, 480, bg.data(), false);
    write_png_file(sheet_path.c_str(), 250, 250, sheet.data(), true);
    write_png_file(glassy_path.c_str(), 250, 250, glassy.data(), true);
    scene.background = load_image(bg_path.c_str());
    // The 100 tiles of 25x25 must match both the 250x250 sheet and the length of the handle
    // arrays.
    load_tile_sheet(sheet_path.c_str(), 100, 10, 10, 25, 25, scene.blocks);
    load_tile_sheet(glassy_path.c_str(), 100, 10, 10, 25, 25, scene.glassy);
    fs::remove_all(scene.dir);
    // Only the last tile of each sheet is checked. After a failure ready stays false, so the next
    // call builds again.
    scene.ready = scene.background >= 0 && scene.blocks[99] >= 0 && scene.glassy[99] >= 0;
}

void draw_frame(int opacity, const ImageHandle *pieces) {
    clear_screen();
    // Set before the background, so the opacity is in force for everything drawn in the frame, and
    // reset at the end so it does not carry over.
    set_blend_mode(1, opacity);
    draw_image(0, 0, scene.background, 0);
    for (int col = 0; col < 19; ++col)
        for (int row = 0; row < 19; ++row)
            draw_image(80 + col * 25, 2 + row * 25, pieces[(col * 19 + row) % 100], 1);
    for (int i = 0; i < 10; ++i)
        draw_text_format(10, 10 + i * 20, make_color(255, 255, 255), "SCORE %d", 1000 * i);
    set_blend_mode(0, 0);
}

void frame(benchmark::State &state, const ImageHandle *pieces) {
    build_scene();
    if (!scene.ready) {
        state.SkipWithError("could not build the scene");
        return;
    }
    // The Arg value given at registration: 255 for full opacity, 128 for mid-fade.
    int opacity = int(state.range(0));
    for (auto _ : state) {
        draw_frame(opacity, pieces);
        benchmark::DoNotOptimize(headless_back_buffer()[12345]);
    }
}

void BM_PlayFrame(benchmark::State &state) {
    frame(state, scene.blocks);
}
void BM_PlayFrameAllPartlyTransparent(benchmark::State &state) {
    frame(state, scene.glassy);
}

} // namespace

BENCHMARK(BM_PlayFrame)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayFrameAllPartlyTransparent)->Arg(255)->Arg(128)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
