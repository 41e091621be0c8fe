// Presenting: the cost of putting the 640 by 480 picture into the window's surface,
// as it is at 1x, and scaled for a larger window or the whole display.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/display.h"

namespace {

std::vector<uint32_t> picture() {
    std::vector<uint32_t> p(640 * 480);
    for (size_t i = 0; i < p.size(); ++i)
        p[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    return p;
}

// 1x: the rows copied as they are.
void BM_PresentCopy1x(benchmark::State &state) {
    auto in = picture();
    std::vector<uint32_t> out(640 * 480);
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y)
            std::memcpy(out.data() + size_t(y) * 640, in.data() + size_t(y) * 640, 640 * 4);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PresentCopy1x);

// A window of w by h: the picture scaled into it with sharp pixels.
void BM_PresentSharp(benchmark::State &state) {
    int w = int(state.range(0)), h = int(state.range(1));
    auto in = picture();
    std::vector<uint32_t> out(size_t(w) * h);
    PictureFit fit = fit_picture(w, h);
    for (auto _ : state) {
        scale_picture_sharp(in.data(), out.data(), w, fit);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PresentSharp)
    ->Args({1280, 960})
    ->Args({1920, 1440})
    ->Args({1920, 1080})
    ->Args({3840, 2160});

// A pass of play presents only the tiles drawn since the last one: about forty tiles
// of 32 by 16 (the paddle, a few balls, the score), scaled into a w by h window.
void BM_PresentSharpChangedTiles(benchmark::State &state) {
    int w = int(state.range(0)), h = int(state.range(1));
    auto in = picture();
    std::vector<uint32_t> out(size_t(w) * h);
    PictureFit fit = fit_picture(w, h);
    std::vector<PictureRect> parts;
    for (int k = 0; k < 40; ++k) {
        int x = (k * 7 % 20) * 32, y = (k * 11 % 30) * 16;
        parts.push_back(PictureRect{x, y, x + 32, y + 16});
    }
    for (auto _ : state) {
        for (const PictureRect &p : parts)
            scale_picture_sharp_part(in.data(), out.data(), w, fit, p);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PresentSharpChangedTiles)->Args({1280, 960})->Args({1920, 1080})->Args({3840, 2160});

} // namespace

BENCHMARK_MAIN();
