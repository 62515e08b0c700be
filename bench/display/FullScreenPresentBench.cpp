#include "platform/sdl/present/FrameRowKernels.h"
#include "platform/sdl/present/SdlSurfacePresenter.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Kolvi;

// The software route's present of an 800 x 600 16-bit (565) frame: into a
// window of its own size, and full screen into screens of common sizes, the
// frame scaled to fit between bars. The window's surface is plain memory on
// SDL's dummy driver, so the case counts the conversion and the writes into
// the surface (what the program does before the display server takes over),
// at each kernel level this CPU runs. Items: window pixels written.

namespace {

struct PresentScreen {
    const char* mName;
    int mWidth;
    int mHeight;
    bool mFullScreen;
};

const PresentScreen kPresentScreens[] = {
    { "window800x600", 800, 600, false },
    { "full1024x768", 1024, 768, true },
    { "full1366x768", 1366, 768, true },
    { "full1920x1080", 1920, 1080, true },
};

const char* FrameLevelName(FrameKernelLevel level)
{
    switch (level) {
    case FRAMEKERNEL_SCALAR:
        return "scalar";
    case FRAMEKERNEL_SSE2:
        return "sse2";
    default:
        return "avx2";
    }
}

void RunFramePresent(benchmark::State& state, const PresentScreen& screen, FrameKernelLevel level)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError("no SDL video");
        return;
    }
    SDL_Window* window = SDL_CreateWindow("bench", 0, 0, screen.mWidth, screen.mHeight, SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        state.SkipWithError("no window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    constexpr int kFrameWidth = 800;
    constexpr int kFrameHeight = 600;
    // A frame with something in every channel, different on every row.
    std::vector<uint16_t> pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint16_t>(i * 2654435761u >> 7);
    DDFrame frame;
    frame.mPixels = reinterpret_cast<const uint8_t*>(pixels.data());
    frame.mPitch = kFrameWidth * 2;
    frame.mWidth = kFrameWidth;
    frame.mHeight = kFrameHeight;
    frame.mFormat = DDPixelFormat::R5G6B5();
    frame.mFullScreen = screen.mFullScreen;
    int64_t written = 0;
    {
        SdlSurfacePresenter presenter(window);
        presenter.SetKernelLevel(level);
        // The first present paints the bars and places the frame.
        if (presenter.Present(frame, nullptr) != GFX_OK) {
            state.SkipWithError("present failed");
        } else {
            const FramePlacement& place = presenter.GetPlacement();
            written = static_cast<int64_t>(place.mWidth) * place.mHeight;
            for (auto _ : state) {
                if (presenter.Present(frame, nullptr) != GFX_OK) {
                    state.SkipWithError("present failed");
                    break;
                }
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * written);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// FramePresent/<screen>/<level>.
const bool gFramePresentCases = [] {
    for (const PresentScreen& screen : kPresentScreens) {
        for (int level = FRAMEKERNEL_SCALAR; level <= BestFrameKernelLevel(); ++level) {
            const auto kernelLevel = static_cast<FrameKernelLevel>(level);
            const std::string name = std::string("FramePresent/") + screen.mName + "/" + FrameLevelName(kernelLevel);
            benchmark::RegisterBenchmark(name.c_str(), [&screen, kernelLevel](benchmark::State& state) {
                RunFramePresent(state, screen, kernelLevel);
            })->Unit(benchmark::kMicrosecond);
        }
    }
    return true;
}();

} // namespace
