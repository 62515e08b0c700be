#include "RouteCheck.h"

#include "platform/Platform.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/present/SdlHeldFrame.h"
#include "platform/system/SystemPlatform.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// Full screen under an X server without a window manager: the 800 x 600
// picture fills the screen as far as its proportions allow, centred, with
// nothing cut off. The test runs this program again on a virtual X server
// of its own in a helper mode that shows a full-screen frame and takes a
// screenshot; it is skipped where Xvfb is missing.

namespace {

using namespace Kolvi;

const char kHelperVariable[] = "KOLVI_FULLSCREEN_XVFB_HELPER";
// "memory" (the default): a frame in memory; "held": a 3D device's frame in a
// texture of the renderer, shown as the screen shows it; "held-renderer":
// that frame kept in the renderer to be shown.
const char kFrameVariable[] = "KOLVI_FULLSCREEN_XVFB_FRAME";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr uint32_t kTop = 0xFF0000;
constexpr uint32_t kBottom = 0x0000FF;
constexpr uint32_t kLeft = 0x00FF00;
constexpr uint32_t kRight = 0xFFFF00;
constexpr uint32_t kMiddle = 0x808080;

// Bands of 20 pixels along each edge.
uint32_t FramePixel(int x, int y)
{
    if (y < 20)
        return kTop;
    if (y >= kHeight - 20)
        return kBottom;
    if (x < 20)
        return kLeft;
    if (x >= kWidth - 20)
        return kRight;
    return kMiddle;
}

struct Probe {
    double mX; // in frame pixels; negative: that far outside, in screen pixels
    double mY;
    uint32_t mColor;
};

// Empty when the screen shows the frame scaled to fit and centred.
std::string CheckScreen(const std::vector<uint32_t>& screen, int width, int height)
{
    const double scale = std::min(static_cast<double>(width) / kWidth, static_cast<double>(height) / kHeight);
    const double left = (width - kWidth * scale) / 2;
    const double top = (height - kHeight * scale) / 2;
    const Probe probes[] = { { 400, 10, kTop }, { 400, 590, kBottom }, { 10, 300, kLeft }, { 790, 300, kRight },
        { 400, 300, kMiddle }, { 30, 30, kMiddle }, { 770, 570, kMiddle } };
    for (const Probe& p : probes) {
        const int x = static_cast<int>(left + p.mX * scale);
        const int y = static_cast<int>(top + p.mY * scale);
        const uint32_t got = screen[static_cast<size_t>(y) * width + x];
        if (got != p.mColor) {
            char text[128];
            std::snprintf(text, sizeof(text), "screen %d,%d (frame %g,%g) is %06x, not %06x", x, y, p.mX, p.mY,
                got, p.mColor);
            return text;
        }
    }
    // Outside the picture: black bars where the proportions leave room.
    if (left >= 4 && screen[static_cast<size_t>(height / 2) * width + static_cast<int>(left / 2)] != 0)
        return "no black bar at the left";
    if (top >= 4 && screen[static_cast<size_t>(top / 2) * width + width / 2] != 0)
        return "no black bar at the top";
    return {};
}

int RunHelper()
{
    const char* kind = std::getenv(kFrameVariable);
    const bool held = kind != nullptr && std::strncmp(kind, "held", 4) == 0;
    SdlRouteOptions routeOptions;
    routeOptions.mKeepHeldFramesInRenderer = kind != nullptr && std::strcmp(kind, "held-renderer") == 0;
    std::string problem = "nothing shown";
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
        desc.mWidth = kWidth;
        desc.mHeight = kHeight;
        desc.mVisible = true;
        std::unique_ptr<Window> window = windows.CreateWindow(desc);
        if (!window) {
            std::fprintf(stderr, "no window\n");
            return 1;
        }
        std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                pixels[static_cast<size_t>(y) * kWidth + x] = FramePixel(x, y);
        }
        const DDFrame frame = KolviTest::XrgbFrame(pixels, kWidth, kHeight, true);
        SdlDDScreen screen(window.get(), routeOptions);
        std::shared_ptr<KolviTest::TextureFrame> heldFrame;
        if (held) {
            SDL_Renderer* renderer = screen.GetRenderer();
            SDL_Texture* texture = renderer == nullptr ? nullptr
                                                       : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                           SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
            if (texture == nullptr || SDL_UpdateTexture(texture, nullptr, pixels.data(), kWidth * 4) != 0) {
                std::fprintf(stderr, "no texture\n");
                return 1;
            }
            heldFrame = std::make_shared<KolviTest::TextureFrame>(renderer, texture);
        }
        // The window is mapped and laid out a little after it is made: show
        // the frame until the screen has it. Only a screen that never gets
        // it ends the tries.
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!problem.empty() && std::chrono::steady_clock::now() < end) {
            Message message;
            while (windows.PeekMessage(message)) { }
            if ((held ? screen.PresentHeld(heldFrame, frame) : screen.Present(frame)) != GFX_OK) {
                problem = "the frame was not shown";
                break;
            }
            std::vector<uint32_t> shot;
            int width = 0;
            int height = 0;
            if (!probe.Grab(0, shot, width, height)) {
                problem = "no screenshot";
                break;
            }
            problem = CheckScreen(shot, width, height);
            if (!problem.empty())
                windows.WaitMessage(20);
        }
    }
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    return problem.empty() ? 0 : 1;
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gHelperMode(kHelperVariable, RunHelper);

} // namespace

TEST(FullScreenXvfb, TheWholePictureIsScaledToFitAndCentred)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    // The renderer SDL picks, as the program gets it.
    for (const char* kind : { "memory", "held", "held-renderer" }) {
        KolviTest::HelperOptions options;
        options.mRenderDriver.clear();
        options.mEnvironment.push_back(std::string(kFrameVariable) + "=" + kind);
        EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kHelperVariable, "1024x768x24", options), 0) << "4:3 screen, " << kind;
        EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kHelperVariable, "1280x720x24", options), 0) << "16:9 screen, " << kind;
    }
}
