#include "TestDisplayHost.h"

#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Platform.h"
#include "platform/gfx/DDDevice.h"
#include "platform/gfx/DDScreen.h"
#include "platform/gfx/DDSurface.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/d3d/SdlDirect3D.h"
#include "platform/system/SystemPlatform.h"
#include "support/SurfacePicture.h"
#include "support/TempDir.h"
#include "support/WaitFor.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Under a virtual X server with Mesa's GL renderer (llvmpipe, which draws on
// the CPU) the display tests the card, which warns that it is no supported
// card and leaves 3D off; switched on as a player would, 3D draws a scene of
// rotated sprites; the same scene drawn in memory by the software path is the
// reference. A second start takes the verdict from the settings and keeps
// the player's choice, and a third one shows the scene with 3D on on a
// 16-bit desktop. The test runs this program again
// on a virtual X server of its own in a helper mode; it is skipped where Xvfb
// is missing.

namespace {

using namespace Kolvi;

// The 3D library the system platform installed, with its counts.
SdlD3DSystem& SystemD3D()
{
    return dynamic_cast<SdlD3DSystem&>(GetD3DSystem());
}

const char kHelperVariable[] = "KOLVI_D3D_XVFB_HELPER";
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kTitle[] = "Kolvi Xvfb Scene";
constexpr int kSprites = 200;
// Per channel: bilinear sampling and blending round differently on the two
// paths; the sprites' transparent edges may cut a few pixels differently.
constexpr int kTolerance = 10;
constexpr double kOutlierShare = 0.0005;

int Fail(const char* what)
{
    std::fprintf(stderr, "scene: %s\n", what);
    return 1;
}

// A deterministic sequence, independent of the program's own generator.
struct Sequence {
    uint32_t mState = 12345;
    uint32_t Next()
    {
        mState = mState * 1103515245u + 12345u;
        return mState >> 8;
    }
    float Unit() { return static_cast<float>(Next() % 10000) / 10000.0f; }
};

// A 32 x 32 sprite: a smooth colour gradient inside a transparent border of
// four pixels whose colour continues the gradient (as sprite art does, so
// that filtering at the edge mixes in no foreign colour); some are
// translucent.
std::unique_ptr<MemoryImage> MakeSprite(ImageHost* host, int index)
{
    std::vector<uint32_t> bits(32 * 32, 0);
    const uint32_t alpha = index % 3 == 0 ? 200 : 255;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int cx = std::clamp(x, 4, 27);
            const int cy = std::clamp(y, 4, 27);
            const uint32_t r = static_cast<uint32_t>(60 + cx * 5 + index * 17) % 256;
            const uint32_t g = static_cast<uint32_t>(40 + cy * 6 + index * 29) % 256;
            const uint32_t b = static_cast<uint32_t>(200 - cx * 2 - cy * 2 + index * 5) % 256;
            const bool inside = x == cx && y == cy;
            bits[static_cast<size_t>(y) * 32 + x] = (inside ? alpha : 0) << 24 | r << 16 | g << 8 | b;
        }
    }
    auto image = std::make_unique<MemoryImage>(host);
    image->SetBits(bits.data(), 32, 32);
    return image;
}

// The 3D path turns a sprite about its centre (16, 16) measured from the
// corner of its first pixel; the software loop samples at whole destination
// coordinates, for which the same turn is about (15.5, 15.5). The reference
// passes that centre, so that both sample the sprites at the same points.
void DrawScene(Image* destination, const std::vector<std::unique_ptr<MemoryImage>>& sprites, float centre)
{
    Graphics g(destination);
    g.SetColor(Color(30, 50, 80));
    g.FillRect(0, 0, kWidth, kHeight);
    Sequence random;
    for (int i = 0; i < kSprites; ++i) {
        const float x = 10 + random.Unit() * (kWidth - 60);
        const float y = 10 + random.Unit() * (kHeight - 60);
        const double angle = random.Unit() * 6.283;
        g.SetDrawMode(i % 5 == 4 ? 1 : 0);
        g.DrawImageRotated(
            sprites[static_cast<size_t>(i) % sprites.size()].get(), x, y, angle, centre, centre);
    }
}

std::vector<uint32_t> SurfaceArgb(DDSurface* surface)
{
    KolviTest::SurfacePicture picture;
    KolviTest::ReadSurfaceArgb(surface, picture);
    return picture.mArgb;
}

// The largest channel difference of two pixels.
int PixelDifference(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        worst = std::max(
            worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return worst;
}

int CompareScenes(const std::vector<uint32_t>& accelerated, const uint32_t* reference)
{
    if (accelerated.size() != static_cast<size_t>(kWidth) * kHeight)
        return Fail("the draw surface could not be read");
    int outliers = 0;
    int worst = 0;
    for (size_t i = 0; i < accelerated.size(); ++i) {
        const int difference = PixelDifference(accelerated[i], reference[i]);
        worst = std::max(worst, difference);
        outliers += difference > kTolerance ? 1 : 0;
    }
    std::fprintf(stderr, "scene: %d pixels differ by more than %d, worst %d\n", outliers, kTolerance, worst);
    if (static_cast<double>(outliers) > kOutlierShare * static_cast<double>(accelerated.size()))
        return Fail("the 3D picture differs from the software picture");
    return 0;
}

// What the X server holds in the window is the frame (RGB), read over a
// connection of its own; the server takes the picture asynchronously, so it
// is read until it shows, within a bound that only ends a hung wait.
int ServerShows(const std::vector<uint32_t>& frame, const char* failure)
{
    KolviTest::XProbe probe;
    const unsigned long window = probe.FindWindow(kTitle);
    if (window == 0)
        return Fail("the window is not on the X server");
    std::vector<uint32_t> grabbed;
    const bool shown = KolviTest::WaitFor(
        30,
        [&]() {
            int width = 0;
            int height = 0;
            return probe.Grab(window, grabbed, width, height) && width == kWidth && height == kHeight
                && grabbed.size() == frame.size()
                && std::equal(grabbed.begin(), grabbed.end(), frame.begin(),
                    [](uint32_t a, uint32_t b) { return (a & 0xFFFFFFu) == (b & 0xFFFFFFu); });
        },
        std::chrono::milliseconds(25));
    return shown ? 0 : Fail(failure);
}

// The next frame goes to the window texture to texture: no read-back, and
// the window shows what a later lock of the draw surface finds.
int ShowWithoutReadBack(DDInterface* display, const std::vector<std::unique_ptr<MemoryImage>>& sprites)
{
    DrawScene(display->GetScreenImage(), sprites, 16.0f);
    const int readBacks = SystemD3D().GetCounts().mReadBacks;
    if (!display->Redraw(nullptr))
        return Fail("the second frame was not presented");
    if (SystemD3D().GetCounts().mReadBacks != readBacks)
        return Fail("the frame was read back to be shown");
    std::vector<uint32_t> shown;
    int width = 0;
    int height = 0;
    if (!display->mDD->GetScreen()->ReadBack(shown, width, height) || width != kWidth || height != kHeight)
        return Fail("the window could not be read");
    const std::vector<uint32_t> frame = SurfaceArgb(display->mDrawSurface);
    if (shown != frame)
        return Fail("the window does not show the frame");
    return ServerShows(frame, "the X server does not show the frame");
}

// A frame with the software cursor: the window draws the cursor over the
// frame, texture to texture, without a read-back, and the draw surface keeps
// no cursor. The next frame without it is texture to texture too.
int ShowTheCursor(
    ImageHost* host, DDInterface* display, const std::vector<std::unique_ptr<MemoryImage>>& sprites)
{
    constexpr int kSide = 16;
    constexpr int kX = 100;
    constexpr int kY = 90;
    constexpr uint32_t kColor = 0xFF10F0E0u;
    const std::vector<uint32_t> bits(kSide * kSide, kColor);
    MemoryImage cursor(host);
    cursor.SetBits(bits.data(), kSide, kSide);
    display->SetCursorImage(&cursor);
    display->SetLatestCursorPos(kX, kY);
    DrawScene(display->GetScreenImage(), sprites, 16.0f);
    const int readBacks = SystemD3D().GetCounts().mReadBacks;
    const bool drawn = display->Redraw(nullptr);
    display->SetCursorImage(nullptr);
    if (!drawn)
        return Fail("the cursor frame was not presented");
    if (SystemD3D().GetCounts().mReadBacks != readBacks)
        return Fail("the cursor frame was read back to be shown");
    std::vector<uint32_t> shown;
    int width = 0;
    int height = 0;
    if (!display->mDD->GetScreen()->ReadBack(shown, width, height) || width != kWidth || height != kHeight)
        return Fail("the window could not be read");
    std::vector<uint32_t> frame = SurfaceArgb(display->mDrawSurface);
    if (frame.size() != shown.size())
        return Fail("the draw surface could not be read");
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const size_t i = static_cast<size_t>(y) * kWidth + x;
            const bool onCursor
                = x >= kX - kSide / 2 && x < kX + kSide / 2 && y >= kY - kSide / 2 && y < kY + kSide / 2;
            if (onCursor)
                frame[i] = kColor;
            if (shown[i] != frame[i])
                return Fail("the window does not show the frame with the cursor");
        }
    }
    if (const int code = ServerShows(frame, "the X server does not show the frame with the cursor"); code != 0)
        return code;
    DrawScene(display->GetScreenImage(), sprites, 16.0f);
    const int before = SystemD3D().GetCounts().mReadBacks;
    if (!display->Redraw(nullptr))
        return Fail("the frame after the cursor was not presented");
    if (SystemD3D().GetCounts().mReadBacks != before)
        return Fail("the frame after the cursor was read back to be shown");
    return 0;
}

// Pictures drawn one texel to one pixel onto whole pixels: an opaque one,
// and one of clear, opaque and translucent blocks, each cut by the screen's
// edge or a clip rectangle. The 3D path copies their opaque texels as they
// are: those pixels are the software picture's (which blends an opaque
// texel of 255 to 254), the rest within the blending's rounding. Their
// colours, of channels 0 or 255, stay the same in textures of any depth, and
// a texel put one pixel off shows.
constexpr int kBlitClipLeft = 420;
constexpr int kBlitClipTop = 300;
constexpr int kBlitClipWidth = 300;
constexpr int kBlitClipHeight = 200;

std::unique_ptr<MemoryImage> MakeBlitPicture(ImageHost* host, int width, int height, bool opaque)
{
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height);
    Sequence random;
    for (int by = 0; by < height; by += 10) {
        for (int bx = 0; bx < width; bx += 10) {
            const uint32_t kind = random.Next() % 3;
            for (int y = by; y < std::min(by + 10, height); ++y) {
                for (int x = bx; x < std::min(bx + 10, width); ++x) {
                    const uint32_t a = opaque || kind == 1 ? 255 : kind == 0 ? 0 : 40 + random.Next() % 180;
                    // Channels of 0 or 255, which textures of fewer bits keep
                    // as they are.
                    const uint32_t c = random.Next();
                    bits[static_cast<size_t>(y) * width + x]
                        = a << 24 | ((c & 1) != 0 ? 0xFF0000u : 0) | ((c & 2) != 0 ? 0xFF00u : 0) | ((c & 4) != 0 ? 0xFFu : 0);
                }
            }
        }
    }
    auto image = std::make_unique<MemoryImage>(host);
    image->SetBits(bits.data(), width, height);
    return image;
}

void DrawBlits(Image* destination, MemoryImage* opaque, MemoryImage* blended)
{
    Graphics g(destination);
    g.SetColor(Color(90, 20, 60));
    g.FillRect(0, 0, kWidth, kHeight);
    g.DrawImage(opaque, -30, 40);
    g.DrawImage(blended, 620, 450);
    g.DrawImage(blended, 100, 250);
    // Over the one before: its opaque texels land after that one's.
    g.DrawImage(blended, 130, 270);
    g.ClipRect(kBlitClipLeft, kBlitClipTop, kBlitClipWidth, kBlitClipHeight);
    g.DrawImage(opaque, 380, 260);
    g.DrawImage(blended, 400, 350);
}

// With `drawn`, GL refuses every copy, and the renderer draws the copies
// instead, in the same order and inside the same clip.
int CompareBlits(ImageHost* host, DDInterface* display, bool drawn)
{
    std::unique_ptr<MemoryImage> opaque = MakeBlitPicture(host, 300, 200, true);
    std::unique_ptr<MemoryImage> blended = MakeBlitPicture(host, 250, 180, false);
    const int copies = SystemD3D().GetCounts().mTexelCopies;
    SystemD3D().RefuseTexelCopies(drawn);
    DrawBlits(display->GetScreenImage(), opaque.get(), blended.get());
    const std::vector<uint32_t> accelerated = SurfaceArgb(display->mDrawSurface);
    SystemD3D().RefuseTexelCopies(false);
    if (!drawn && SystemD3D().GetCounts().mTexelCopies == copies)
        return Fail("no texels were copied");
    if (drawn && SystemD3D().GetCounts().mTexelCopies != copies)
        return Fail("texels were copied in GL while it refused");
    MemoryImage reference;
    reference.Create(kWidth, kHeight);
    reference.Clear();
    DrawBlits(&reference, opaque.get(), blended.get());
    if (accelerated.size() != static_cast<size_t>(kWidth) * kHeight)
        return Fail("the draw surface could not be read");
    // Where the last picture drawn over a pixel has an opaque texel there.
    std::vector<bool> exact(accelerated.size(), false);
    auto opaqueAt = [&](MemoryImage* picture, int left, int top, bool clipped) {
        const int clipLeft = clipped ? kBlitClipLeft : 0;
        const int clipTop = clipped ? kBlitClipTop : 0;
        const int clipRight = clipped ? kBlitClipLeft + kBlitClipWidth : kWidth;
        const int clipBottom = clipped ? kBlitClipTop + kBlitClipHeight : kHeight;
        for (int y = std::max(top, clipTop); y < std::min(top + picture->GetHeight(), clipBottom); ++y)
            for (int x = std::max(left, clipLeft); x < std::min(left + picture->GetWidth(), clipRight); ++x) {
                const uint32_t texel = picture->GetBits()[static_cast<size_t>(y - top) * picture->GetWidth() + x - left];
                const size_t i = static_cast<size_t>(y) * kWidth + x;
                if ((texel >> 24) == 255)
                    exact[i] = true;
                else if ((texel >> 24) != 0)
                    exact[i] = false;
            }
    };
    opaqueAt(opaque.get(), -30, 40, false);
    opaqueAt(blended.get(), 620, 450, false);
    opaqueAt(blended.get(), 100, 250, false);
    opaqueAt(blended.get(), 130, 270, false);
    opaqueAt(opaque.get(), 380, 260, true);
    opaqueAt(blended.get(), 400, 350, true);
    int inexact = 0;
    int worst = 0;
    for (size_t i = 0; i < accelerated.size(); ++i) {
        const int difference = PixelDifference(accelerated[i], reference.GetBits()[i]);
        if (exact[i] && difference > 1)
            ++inexact;
        worst = std::max(worst, difference);
    }
    std::fprintf(stderr, "blits (copies %s): %d opaque texels differ, worst difference %d\n",
        drawn ? "drawn" : "in GL", inexact, worst);
    if (inexact != 0)
        return Fail("copied texels differ from the software picture");
    if (worst > kTolerance)
        return Fail("the blended blits differ from the software picture");
    return 0;
}

// A program's application, window and display, started windowed with 3D as
// asked; a non-zero code when they cannot be made.
struct Program {
    std::unique_ptr<KolviTest::TestDisplayHost> mApp;
    std::unique_ptr<DDInterface> mDisplay;

    int Start(bool with3D)
    {
        mApp = std::make_unique<KolviTest::TestDisplayHost>();
        mApp->mWidth = kWidth;
        mApp->mHeight = kHeight;
        mApp->mRegistryKey = "Kolvi Xvfb Scene";
        mApp->mAutoEnable3D = true;
        WindowDesc desc;
        desc.mTitle = kTitle;
        desc.mVisible = true;
        desc.mWidth = kWidth;
        desc.mHeight = kHeight;
        mApp->mHWnd = GetPlatform().GetWindows().CreateWindow(desc);
        if (!mApp->mHWnd)
            return Fail("no window");
        mDisplay = std::make_unique<DDInterface>(mApp.get());
        mApp->mDDInterface = mDisplay.get();
        mDisplay->Set3D(with3D);
        if (mDisplay->Init(mApp->mHWnd.get(), true) != DDInterface::RESULT_OK)
            return Fail(("display: " + mDisplay->mErrorString).c_str());
        return 0;
    }
};

std::vector<std::unique_ptr<MemoryImage>> MakeSprites(ImageHost* host)
{
    std::vector<std::unique_ptr<MemoryImage>> sprites;
    for (int i = 0; i < 7; ++i)
        sprites.push_back(MakeSprite(host, i));
    return sprites;
}

// One start of a program: an application, its window and display; the first
// start tests the card and draws the scene, the second finds the verdict.
int RunStart(int start)
{
    Program program;
    // The second start comes with the stored choice of 3D on.
    if (const int code = program.Start(start > 0); code != 0)
        return code;
    KolviTest::TestDisplayHost* app = program.mApp.get();
    DDInterface* display = program.mDisplay.get();
    if (display->mD3DTester == nullptr)
        return Fail("no 3D test ran");
    std::fprintf(stderr, "start %d: failure \"%s\", warning \"%s\", fresh %d\n", start,
        display->mD3DTester->mFailureReason.c_str(), display->mD3DTester->mWarning.c_str(),
        display->mD3DTester->mFreshResult ? 1 : 0);
    const std::string& warning = display->mD3DTester->mWarning;
    if (warning.rfind("Unsupported video card: ", 0) != 0 || !IsSoftwareRasteriser(warning))
        return Fail("the software rasteriser was taken for a supported card");
    if (start == 0) {
        if (display->mIs3D)
            return Fail("the test switched 3D on on a software rasteriser");
        display->Set3D(true);
        if (display->Init(app->mHWnd.get(), true) != DDInterface::RESULT_OK)
            return Fail(("display with 3D: " + display->mErrorString).c_str());
    }
    if (!display->mIs3D || display->mD3DInterface->mD3DDevice == nullptr)
        return Fail("3D is off");
    if (display->mD3DTester->mFreshResult != (start == 0))
        return Fail(start == 0 ? "the first verdict is not fresh" : "the second start tested again");
    if (start > 0)
        return 0;

    std::vector<std::unique_ptr<MemoryImage>> sprites = MakeSprites(app);
    DrawScene(display->GetScreenImage(), sprites, 16.0f);
    if (!gD3DErrorText.empty())
        return Fail(("3D failure: " + gD3DErrorText).c_str());
    const std::vector<uint32_t> accelerated = SurfaceArgb(display->mDrawSurface);
    if (!display->Redraw(nullptr))
        return Fail("the frame was not presented");

    MemoryImage reference;
    reference.Create(kWidth, kHeight);
    reference.Clear();
    DrawScene(&reference, sprites, 15.5f);
    int code = CompareScenes(accelerated, reference.GetBits());
    if (code == 0)
        code = CompareBlits(app, display, false);
    if (code == 0)
        code = CompareBlits(app, display, true);
    // llvmpipe's frames are shown through the window's surface; a GPU's
    // stay in the renderer, which is shown the second time round.
    auto* screen = dynamic_cast<SdlDDScreen*>(display->mDD->GetScreen());
    if (screen == nullptr)
        return Fail("the display has no SDL screen");
    for (const bool kept : { false, true }) {
        SdlRouteOptions routeOptions;
        routeOptions.mKeepHeldFramesInRenderer = kept;
        screen->SetRouteOptions(routeOptions);
        if (code == 0)
            code = ShowWithoutReadBack(display, sprites);
        if (code == 0)
            code = ShowTheCursor(app, display, sprites);
        if (code == 0 && screen->GetRoute() != (kept ? SdlRoute::GLBlit : SdlRoute::GLReadOut))
            code = Fail(kept ? "the frames kept in the renderer were not blitted" : "the frames were not read out");
    }
    screen->SetRouteOptions({});
    sprites.clear();
    return code;
}

// A start on a 16-bit desktop (565): the renderer keeps the target in 8
// bits, and the window must still show the frame, texture to texture; its
// values are the draw surface's as SDL widens them (one step of a 5- or
// 6-bit channel apart at most from how the memory widens them); blits
// copy their texels in GL as on a 32-bit one.
int RunSixteenBit()
{
    Program program;
    // The player's choice of 3D, as stored.
    if (const int code = program.Start(true); code != 0)
        return code;
    KolviTest::TestDisplayHost* app = program.mApp.get();
    DDInterface* display = program.mDisplay.get();
    if (!display->mIs3D || display->mDrawSurface->GetFormat().mBitCount != 16)
        return Fail("no 16-bit 3D display");
    std::vector<std::unique_ptr<MemoryImage>> sprites = MakeSprites(app);
    for (int frame = 0; frame < 2; ++frame) {
        DrawScene(display->GetScreenImage(), sprites, 16.0f);
        const int readBacks = SystemD3D().GetCounts().mReadBacks;
        if (!display->Redraw(nullptr))
            return Fail("the 16-bit frame was not presented");
        if (SystemD3D().GetCounts().mReadBacks != readBacks)
            return Fail("the 16-bit frame was read back to be shown");
    }
    std::vector<uint32_t> shown;
    int width = 0;
    int height = 0;
    if (!display->mDD->GetScreen()->ReadBack(shown, width, height) || width != kWidth || height != kHeight)
        return Fail("the 16-bit window could not be read");
    const std::vector<uint32_t> frame = SurfaceArgb(display->mDrawSurface);
    if (frame.empty())
        return Fail("the 16-bit draw surface could not be read");
    int worst = 0;
    for (size_t i = 0; i < shown.size() && i < frame.size(); ++i)
        worst = std::max(worst, PixelDifference(shown[i], frame[i]));
    std::fprintf(stderr, "16-bit: window and draw surface differ by %d at most\n", worst);
    if (worst > 8)
        return Fail("the 16-bit window does not show the frame");
    // Texels go into the 8-bit target as they are in GL here too.
    int code = CompareBlits(app, display, false);
    if (code == 0)
        code = CompareBlits(app, display, true);
    return code;
}

// A video start that failed, with what the window system says of it.
int NoVideo(const char* what, WindowSystem& windows)
{
    const std::string message = std::string(what) + ": " + windows.GetVideoError();
    return Fail(message.c_str());
}

int RunHelper()
{
    int code = 0;
    {
        std::unique_ptr<Platform> platform = CreateSystemPlatform();
        InstallPlatform(platform.get());
        code = platform->GetWindows().StartVideo() ? 0 : NoVideo("no video", platform->GetWindows());
        for (int start = 0; code == 0 && start < 2; ++start)
            code = RunStart(start);
        InstallPlatform(nullptr);
    }
    if (code == 0) {
        setenv("KOLVI_DISPLAY_FORMAT", "565", 1);
        std::unique_ptr<Platform> platform = CreateSystemPlatform();
        InstallPlatform(platform.get());
        code = platform->GetWindows().StartVideo() ? RunSixteenBit()
                                                   : NoVideo("no video for 16 bits", platform->GetWindows());
        InstallPlatform(nullptr);
    }
    return code;
}

} // namespace

// The child's part: it runs only in the helper mode (after the program's
// static objects are made, which the 3D code relies on).
TEST(D3DXvfbSceneHelper, Run)
{
    if (std::getenv(kHelperVariable) == nullptr)
        GTEST_SKIP() << "runs only under Xvfb, started by the scene test";
    std::fflush(stdout);
    std::_Exit(RunHelper());
}

TEST(D3DXvfbScene, SpritesThroughTheGLRendererMatchTheSoftwarePictureAndTheVerdictIsKept)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::TempDir settings;
    KolviTest::HelperOptions options;
    options.mRenderDriver = "opengl";
    options.mEnvironment = { "LIBGL_ALWAYS_SOFTWARE=1", "XDG_CONFIG_HOME=" + settings.Path() };
    options.mArguments = { "--gtest_filter=D3DXvfbSceneHelper.Run" };
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kHelperVariable, "1024x768x24", options), 0);
}
