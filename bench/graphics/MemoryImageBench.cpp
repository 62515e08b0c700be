/*
 * Measures two conversions of a MemoryImage, to a palette and to run-length alpha data, on one 800
 * x 600 picture made in memory. Both cases build the picture before the timed loop and count its
 * pixels as items.
 */
#include "framework/graphics/MemoryImage.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;

// A sprite sheet-like picture: transparent surroundings, opaque shapes with
// soft edges, and no more than 256 colours.
std::vector<uint32_t> SpritePixels()
{
    std::vector<uint32_t> pixels(WIDTH * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            int cx = x % 100 - 50, cy = y % 100 - 50;
            int d = cx * cx + cy * cy;
            uint32_t alpha = d < 1600 ? 255u : (d < 2000 ? 128u : 0u);
            // One shade per 100 x 100 cell, from 0 to (7 + 5 * 8) * 4 = 188. With 48 cells, two
            // visible alphas and the transparent 0 that makes 97 colours, so the palette limit
            // holds.
            uint32_t shade = static_cast<uint32_t>((x / 100 + y / 100 * 8) * 4);
            pixels[y * WIDTH + x] = alpha == 0 ? 0 : (alpha << 24) | (shade << 16) | (shade << 8) | 0x40;
        }
    }
    return pixels;
}

void BM_Palettize(benchmark::State& state)
{
    std::vector<uint32_t> pixels = SpritePixels();
    Kolvi::MemoryImage image;
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass starts from the full 32-bit pixels again, and the refill stays out of the
        // time.
        image.SetBits(pixels.data(), WIDTH, HEIGHT, false);
        state.ResumeTiming();
        if (!image.Palettize()) {
            state.SkipWithError("too many colours");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_RunLengthAlpha(benchmark::State& state)
{
    std::vector<uint32_t> pixels = SpritePixels();
    Kolvi::MemoryImage image;
    image.SetBits(pixels.data(), WIDTH, HEIGHT, true);
    for (auto _ : state) {
        // Data held from the pass before is dropped, so that each pass has to build it.
        image.mRLAlphaData.reset();
        benchmark::DoNotOptimize(image.GetRLAlphaData());
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

} // namespace

BENCHMARK(BM_Palettize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RunLengthAlpha)->Unit(benchmark::kMillisecond);
