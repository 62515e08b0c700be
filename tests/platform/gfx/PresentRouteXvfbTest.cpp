#include "RouteCheck.h"

#include "platform/Message.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/system/SystemPlatform.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Each way of showing frames on a real X server (without a window manager):
// the route the screen takes for the frame and the renderer, the picture on
// the screen where the route put it, and the pointer at a point of the
// screen giving the frame pixel shown there, bars giving the picture's
// nearest edge. The test runs this program again on a virtual X server of
// its own in a helper mode, once per case; it is skipped where Xvfb is
// missing.

namespace RouteXvfb {

using namespace Kolvi;

const char kHelperVariable[] = "KOLVI_ROUTE_XVFB_HELPER";
const char kCaseVariable[] = "KOLVI_ROUTE_XVFB_CASE";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
const char kTitle[] = "Vorns route";

enum class FrameKind {
    Memory,
    Held, // a 3D device's frame in a texture made for rendering into
    HeldStreaming, // in a texture GL's copies refuse: every GL route fails
    // A 16-bit display's frame: an RGB565 texture made for rendering into
    // (which SDL's GL renderer keeps in an 8-bit one), drawn into.
    Held565,
};

struct RouteCase {
    const char* mName;
    const char* mScreen; // as Xvfb takes it
    const char* mRenderDriver; // empty: SDL's pick (OpenGL on Mesa's llvmpipe here)
    FrameKind mFrame;
    bool mKeepHeldFramesInRenderer;
    bool mFullScreen;
    SdlRoute mRoute;
    int mTolerance; // frame pixels a renderer's own scaling may be off by
};

const RouteCase kCases[] = {
    { "memory, full screen 16:9", "1280x720x24", "", FrameKind::Memory, false, true, SdlRoute::WindowSurface,
        0 },
    { "memory, window", "1024x768x24", "", FrameKind::Memory, false, false, SdlRoute::WindowSurface, 0 },
    { "llvmpipe, full screen 16:10", "1280x800x24", "", FrameKind::Held, false, true, SdlRoute::GLReadOut,
        0 },
    { "llvmpipe kept in the renderer, full screen 16:9", "1280x720x24", "", FrameKind::Held, true, true,
        SdlRoute::GLBlit, 1 },
    { "llvmpipe kept in the renderer, full screen 4:3", "1024x768x24", "", FrameKind::Held, true, true,
        SdlRoute::GLBlit, 1 },
    { "llvmpipe kept in the renderer, window", "1024x768x24", "", FrameKind::Held, true, false,
        SdlRoute::GLBlit, 0 },
    { "llvmpipe, 16-bit display, full screen 4:3", "1024x768x24", "", FrameKind::Held565, false, true,
        SdlRoute::GLReadOut, 0 },
    { "llvmpipe kept in the renderer, 16-bit display, full screen 16:9", "1280x720x24", "",
        FrameKind::Held565, true, true, SdlRoute::GLBlit, 1 },
    { "GL routes failing, full screen 16:9", "1280x720x24", "", FrameKind::HeldStreaming, false, true,
        SdlRoute::RendererCopy, 1 },
    { "SDL's software renderer, full screen 16:10", "1280x800x24", "software", FrameKind::Held, false, true,
        SdlRoute::RendererCopy, 1 },
};

// Screen points the pointer is put at, as shares of the screen (bars and
// corners among them on a screen of other proportions).
const double kPointerShares[][2]
    = { { 0.5, 0.5 }, { 0.03, 0.5 }, { 0.97, 0.1 }, { 0.2, 0.9 }, { 0.999, 0.999 }, { 0.0, 0.0 } };

// Pumps until a mouse message arrives; its position.
bool NextMouseMessage(WindowSystem& windows, uint32_t wanted, PlatformPoint& at)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        Message message;
        while (windows.PeekMessage(message)) {
            if (message.mMessage == wanted) {
                at = { LParamX(message.mLParam), LParamY(message.mLParam) };
                return true;
            }
        }
        windows.WaitMessage(20);
    }
    return false;
}

class Helper {
public:
    explicit Helper(const RouteCase& c)
        : mCase(c)
    {
    }

    std::string Run()
    {
        WindowSystem& windows = mPlatform->GetWindows();
        if (!windows.StartVideo() || !mProbe.IsOpen())
            return "no video";
        WindowDesc desc;
        desc.mKind = mCase.mFullScreen ? WINDOW_KIND_FULLSCREEN : WINDOW_KIND_FRAMED;
        desc.mTitle = kTitle;
        desc.mX = 40;
        desc.mY = 30;
        desc.mWidth = kWidth;
        desc.mHeight = kHeight;
        desc.mVisible = true;
        mWindow = windows.CreateWindow(desc);
        if (!mWindow)
            return "no window";
        SdlRouteOptions options;
        options.mKeepHeldFramesInRenderer = mCase.mKeepHeldFramesInRenderer;
        mScreen = std::make_unique<SdlDDScreen>(mWindow.get(), options);
        if (mCase.mFrame != FrameKind::Memory && !MakeHeldFrame())
            return "no texture";
        std::string problem = ShowUntilOnScreen();
        if (problem.empty())
            problem = CheckPointer();
        mScreen.reset();
        mWindow.reset();
        return problem;
    }

private:
    bool MakeHeldFrame()
    {
        SDL_Renderer* renderer = mScreen->GetRenderer();
        if (renderer == nullptr)
            return false;
        const int access = mCase.mFrame == FrameKind::HeldStreaming ? SDL_TEXTUREACCESS_STREAMING
                                                                    : SDL_TEXTUREACCESS_TARGET;
        SDL_Texture* pixels = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, kWidth, kHeight);
        if (pixels == nullptr || SDL_UpdateTexture(pixels, nullptr, mPixels.data(), kWidth * 4) != 0)
            return false;
        SDL_Texture* texture = pixels;
        if (mCase.mFrame == FrameKind::Held565) {
            // Drawn in as a 3D device draws: the renderer keeps every bit.
            texture = SDL_CreateTexture(
                renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_TARGET, kWidth, kHeight);
            SDL_SetTextureBlendMode(pixels, SDL_BLENDMODE_NONE);
            if (texture == nullptr || SDL_SetRenderTarget(renderer, texture) != 0
                || SDL_RenderCopy(renderer, pixels, nullptr, nullptr) != 0
                || SDL_SetRenderTarget(renderer, nullptr) != 0)
                return false;
        }
        mHeld = std::make_shared<KolviTest::TextureFrame>(renderer, texture);
        return true;
    }

    GfxResult Present()
    {
        const DDFrame frame = KolviTest::XrgbFrame(mPixels, kWidth, kHeight, mCase.mFullScreen);
        return mHeld ? mScreen->PresentHeld(mHeld, frame) : mScreen->Present(frame);
    }

    // The window's pixels as the screen shows them.
    bool Grab(std::vector<uint32_t>& pixels, int& width, int& height)
    {
        if (mXWindow == 0)
            mXWindow = mProbe.FindWindow(kTitle);
        return mXWindow != 0 && mProbe.GrabOnScreen(mXWindow, pixels, width, height);
    }

    // The window is mapped and laid out a little after it is made: the
    // frame is shown until the screen has it.
    std::string ShowUntilOnScreen()
    {
        WindowSystem& windows = mPlatform->GetWindows();
        std::string problem = "nothing shown";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!problem.empty() && std::chrono::steady_clock::now() < end) {
            Message message;
            while (windows.PeekMessage(message)) { }
            if (Present() != GFX_OK)
                return "the frame was not shown";
            if (mScreen->GetRoute() != mCase.mRoute)
                return std::string("shown by the ") + SdlRouteName(mScreen->GetRoute()) + ", not the "
                    + SdlRouteName(mCase.mRoute);
            std::vector<uint32_t> shot;
            int width = 0;
            int height = 0;
            if (!Grab(shot, width, height)) {
                problem = "the window cannot be read";
            } else {
                const PlatformPoint client = mWindow->GetClientSize();
                problem = width != client.mX || height != client.mY
                    ? "the window is not its size on the screen yet"
                    : KolviTest::CheckShownAsMapped(
                        shot, width, height, mWindow->GetPointerMapping(), 5, mCase.mTolerance);
            }
            if (!problem.empty())
                windows.WaitMessage(20);
        }
        return problem;
    }

    // The pointer at points of the window: each motion and click gives the
    // frame pixel shown there.
    std::string CheckPointer()
    {
        WindowSystem& windows = mPlatform->GetWindows();
        std::vector<uint32_t> shot;
        int width = 0;
        int height = 0;
        if (!Grab(shot, width, height))
            return "the window cannot be read";
        for (const auto& share : kPointerShares) {
            const int x = static_cast<int>(share[0] * (width - 1));
            const int y = static_cast<int>(share[1] * (height - 1));
            mProbe.MovePointer(mXWindow, x, y);
            PlatformPoint moved;
            if (!NextMouseMessage(windows, WM_MOUSEMOVE, moved))
                return "no motion at " + std::to_string(x) + "," + std::to_string(y);
            mProbe.Click(mXWindow, 1);
            PlatformPoint clicked;
            if (!NextMouseMessage(windows, WM_LBUTTONDOWN, clicked))
                return "no click at " + std::to_string(x) + "," + std::to_string(y);
            const PlatformPoint last = windows.GetLastMousePosition();
            // What the window shows there (a bar: its nearest edge pixel).
            const PlatformPoint inside { std::clamp(x, mWindow->GetPointerMapping().mX,
                                             mWindow->GetPointerMapping().mX
                                                 + mWindow->GetPointerMapping().mWidth - 1),
                std::clamp(y, mWindow->GetPointerMapping().mY,
                    mWindow->GetPointerMapping().mY + mWindow->GetPointerMapping().mHeight - 1) };
            const uint32_t pixel = shot[static_cast<size_t>(inside.mY) * width + inside.mX];
            const PlatformPoint shown { static_cast<int>(pixel >> 10 & 0x3FF),
                static_cast<int>(pixel & 0x3FF) };
            for (const PlatformPoint got : { moved, clicked, last }) {
                if (std::abs(got.mX - shown.mX) > mCase.mTolerance
                    || std::abs(got.mY - shown.mY) > mCase.mTolerance) {
                    char text[160];
                    std::snprintf(text, sizeof(text),
                        "the pointer at %d,%d gives %d,%d where the picture shows %d,%d", x, y, got.mX,
                        got.mY, shown.mX, shown.mY);
                    return text;
                }
            }
        }
        return {};
    }

    const RouteCase& mCase;
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    KolviTest::XProbe mProbe;
    std::vector<uint32_t> mPixels = KolviTest::NamingPixels(kWidth, kHeight);
    std::unique_ptr<Window> mWindow;
    std::unique_ptr<SdlDDScreen> mScreen;
    std::shared_ptr<KolviTest::TextureFrame> mHeld;
    unsigned long mXWindow = 0;
};

int RunHelper()
{
    const char* index = std::getenv(kCaseVariable);
    const size_t i
        = index != nullptr ? static_cast<size_t>(std::atoi(index)) : sizeof(kCases) / sizeof(kCases[0]);
    if (i >= sizeof(kCases) / sizeof(kCases[0]))
        return 1;
    const std::string problem = Helper(kCases[i]).Run();
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    return problem.empty() ? 0 : 1;
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gHelperMode(kHelperVariable, RunHelper);

} // namespace RouteXvfb

TEST(PresentRouteXvfb, EachRouteShowsTheFrameWhereThePointerIsMapped)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    for (size_t i = 0; i < sizeof(RouteXvfb::kCases) / sizeof(RouteXvfb::kCases[0]); ++i) {
        KolviTest::HelperOptions options;
        options.mRenderDriver = RouteXvfb::kCases[i].mRenderDriver;
        options.mEnvironment.push_back(std::string(RouteXvfb::kCaseVariable) + "=" + std::to_string(i));
        options.mEnvironment.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        EXPECT_EQ(
            KolviTest::RunSelfUnderXvfb(RouteXvfb::kHelperVariable, RouteXvfb::kCases[i].mScreen, options), 0)
            << RouteXvfb::kCases[i].mName;
    }
}
