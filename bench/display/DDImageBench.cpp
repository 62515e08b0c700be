/*
 * Times DDImage::CreateSurface on a display that sits on a fake adapter, so no real video driver
 * takes part. The setup starts the display in the requested desktop format and gives the same
 * picture to 200 images. Each iteration then creates all their surfaces with the clock running and
 * drops them with it paused, so that the next one starts from bare pixels again.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Kolvi;

namespace {

// Surfaces made for 200 images of 64 x 64 with transparent corners (each
// needs a colour key), in 32-bit and 565 display formats.
void DDImageSurfaceCreation(benchmark::State& state, const DDPixelFormat& format)
{
    ScopedFakePlatform platform(1000);
    std::unique_ptr<DDAdapter> adapter = CreateFakeDDAdapter(&platform->GetFakeWindows());
    adapter->GetConfig().mDesktopFormat = format;
    auto app = std::make_unique<KolviAppBase>();
    app->mWidth = 800;
    app->mHeight = 600;
    WindowDesc desc;
    desc.mWidth = 800;
    desc.mHeight = 600;
    std::unique_ptr<Window> window = platform->GetFakeWindows().CreateWindow(desc);
    auto display = std::make_unique<DDInterface>(app.get());
    display->mAdapter = adapter.get();
    if (display->Init(window.get(), true) != 0) {
        state.SkipWithError("display init failed");
        return;
    }

    std::vector<uint32_t> pixels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Four squares of 8 x 8: x = 60, y = 3 lies in one, x = 60, y = 30 does not.
            const bool corner = (x < 8 || x >= 56) && (y < 8 || y >= 56);
            // The conditional binds looser than the ORs, so a corner is a plain zero. Elsewhere x
            // = 10, y = 20 gives 0xFF285040; the largest product, 63 * 4 = 252, still fits its
            // byte.
            pixels[y * 64 + x]
                = corner ? 0u : 0xFF000000u | static_cast<uint32_t>(x * 4 << 16 | y * 4 << 8 | 0x40);
        }
    }
    std::vector<std::unique_ptr<DDImage>> images;
    for (int i = 0; i < 200; ++i) {
        images.push_back(std::make_unique<DDImage>(display.get()));
        images.back()->SetBits(pixels.data(), 64, 64);
    }
    for (auto _ : state) {
        for (auto& image : images) {
            if (!image->CreateSurface())
                state.SkipWithError("surface refused");
        }
        state.PauseTiming();
        for (auto& image : images)
            image->BitsChanged(); // drops the surface, keeps the pixels
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 200);
    // The images were made on this display, so they are destroyed before it.
    images.clear();
    display.reset();
}

} // namespace

BENCHMARK_CAPTURE(DDImageSurfaceCreation, X8R8G8B8, DDPixelFormat::X8R8G8B8())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DDImageSurfaceCreation, R5G6B5, DDPixelFormat::R5G6B5())->Unit(benchmark::kMillisecond);
