#include "RouteCheck.h"

#include "platform/Platform.h"
#include "platform/sdl/present/SdlSurfacePresenter.h"
#include "platform/system/SystemPlatform.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

// What a full-screen frame sends to the X server: its own place, and the
// black bars beside it only with the frame that paints them. The test runs
// this program again on a virtual X server of its own (16:9, so that an
// 800 x 600 frame has bars) in a helper mode; it is skipped where Xvfb is
// missing.

namespace {

using namespace Kolvi;

const char kBarsHelperVariable[] = "KOLVI_FULLSCREEN_BARS_XVFB_HELPER";
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kWhite = 0xFFFFFF;
// In the left bar of a 1280 x 720 screen (the picture starts at x 160).
constexpr int kBarX = 40;
constexpr int kBarY = 360;

void MarkBar(SDL_Window* window)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(kBarY) * surface->pitch + kBarX * 4,
        &kWhite, 4);
}

int RunBarsHelper()
{
    std::string problem;
    {
        std::unique_ptr<Platform> platform = CreateSystemPlatform();
        WindowSystem& windows = platform->GetWindows();
        KolviTest::XProbe probe;
        if (!windows.StartVideo() || !probe.IsOpen()) {
            std::fprintf(stderr, "no video\n");
            return 1;
        }
        WindowDesc desc;
        desc.mKind = WINDOW_KIND_FULLSCREEN;
        desc.mTitle = "Vorns";
        desc.mWidth = 800;
        desc.mHeight = 600;
        desc.mVisible = true;
        std::unique_ptr<Window> window = windows.CreateWindow(desc);
        if (!window) {
            std::fprintf(stderr, "no window\n");
            return 1;
        }
        auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
        const std::vector<uint32_t> grey(800 * 600, kGrey);
        const DDFrame frame = KolviTest::XrgbFrame(grey, 800, 600, true);
        SdlSurfacePresenter presenter(sdl);
        // The screen's pixel at (x, y); 1 when there is none.
        auto shown = [&probe](int x, int y) -> uint32_t {
            std::vector<uint32_t> shot;
            int width = 0;
            int height = 0;
            if (!probe.Grab(0, shot, width, height) || x >= width || y >= height)
                return 1;
            return shot[static_cast<size_t>(y) * width + x] & 0xFFFFFF;
        };
        // The window is mapped a little after it is made (its exposure
        // paints the bars again): frames until the screen shows the picture
        // and the bar.
        problem = "the picture never showed";
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < end) {
            Message message;
            while (windows.PeekMessage(message)) { }
            if (presenter.Present(frame, nullptr) != GFX_OK) {
                problem = "the frame was not shown";
                break;
            }
            if (shown(640, 360) == kGrey && shown(kBarX, kBarY) == 0) {
                problem.clear();
                break;
            }
            windows.WaitMessage(20);
        }
        if (problem.empty()) {
            // A whole frame again: only its place goes to the server.
            MarkBar(sdl);
            if (presenter.Present(frame, nullptr) != GFX_OK)
                problem = "the second frame was not shown";
            else if (shown(kBarX, kBarY) != 0)
                problem = "a whole frame sent the bars it did not paint";
        }
        if (problem.empty()) {
            // The mark on the screen, then the window exposed: the next
            // frame paints the bars and sends them.
            SDL_UpdateWindowSurface(sdl);
            SDL_Event exposed {};
            exposed.type = SDL_WINDOWEVENT;
            exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
            exposed.window.windowID = SDL_GetWindowID(sdl);
            SDL_PushEvent(&exposed);
            if (shown(kBarX, kBarY) != kWhite)
                problem = "the mark did not reach the screen";
            else if (presenter.Present(frame, nullptr) != GFX_OK)
                problem = "the frame after the exposure was not shown";
            else if (shown(kBarX, kBarY) != 0)
                problem = "the exposure did not bring the bars back";
        }
    }
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    return problem.empty() ? 0 : 1;
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gBarsHelperMode(kBarsHelperVariable, RunBarsHelper);

} // namespace

TEST(FullScreenBarsXvfb, AWholeFrameSendsItsPlaceAndTheBarsOnlyWhenPainted)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kBarsHelperVariable, "1280x720x24"), 0);
}
