#include "RouteCheck.h"

#include "platform/Platform.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/present/SdlPresentRoute.h"
#include "platform/sdl/present/SdlScreenDevice.h"
#include "platform/system/SystemPlatform.h"

#include <SDL.h>
#include <gtest/gtest.h>

// How a screen shows its frames: the route chosen for what draws with the
// window's renderer, the next one where a route failed, and the same
// placement (by which the mouse is mapped) on every route.

using namespace Kolvi;

namespace {

struct ChoiceCase {
    const char* mName;
    SdlRendererKind mKind;
    SdlRouteFailures mFailed;
    bool mKeepHeldFramesInRenderer;
    SdlRoute mRoute;
};

SdlRouteFailures Failed(bool surface, bool readOut, bool blit)
{
    SdlRouteFailures failed;
    failed.mWindowSurface = surface;
    failed.mGLReadOut = readOut;
    failed.mGLBlit = blit;
    return failed;
}

const ChoiceCase kChoices[] = {
    { "frames in memory", SdlRendererKind::None, {}, false, SdlRoute::WindowSurface },
    { "frames in memory, a window without a surface", SdlRendererKind::None, Failed(true, false, false),
        false, SdlRoute::RendererCopy },
    { "llvmpipe", SdlRendererKind::GLOnCpu, {}, false, SdlRoute::GLReadOut },
    { "llvmpipe, frames kept in the renderer", SdlRendererKind::GLOnCpu, {}, true, SdlRoute::GLBlit },
    { "llvmpipe, a window without a surface", SdlRendererKind::GLOnCpu, Failed(true, false, false), false,
        SdlRoute::GLBlit },
    { "llvmpipe, the read-out failed", SdlRendererKind::GLOnCpu, Failed(false, true, false), false,
        SdlRoute::GLBlit },
    { "llvmpipe, the read-out and the blit failed", SdlRendererKind::GLOnCpu, Failed(false, true, true),
        false, SdlRoute::RendererCopy },
    { "a GPU", SdlRendererKind::GLOnGpu, {}, false, SdlRoute::GLBlit },
    { "a GPU, a failed read-out does not matter", SdlRendererKind::GLOnGpu, Failed(true, true, false), false,
        SdlRoute::GLBlit },
    { "a GPU, the blit failed", SdlRendererKind::GLOnGpu, Failed(false, false, true), false,
        SdlRoute::RendererCopy },
    { "SDL's software renderer", SdlRendererKind::SdlSoftware, {}, false, SdlRoute::RendererCopy },
    { "another renderer", SdlRendererKind::Other, {}, false, SdlRoute::RendererCopy },
};

void PrintTo(const ChoiceCase& c, std::ostream* out)
{
    *out << c.mName;
}

class SdlRouteChoice : public ::testing::TestWithParam<ChoiceCase> { };

} // namespace

TEST_P(SdlRouteChoice, TakesTheRouteForTheRendererAndWhatFailed)
{
    const ChoiceCase& c = GetParam();
    SdlRouteOptions options;
    options.mKeepHeldFramesInRenderer = c.mKeepHeldFramesInRenderer;
    EXPECT_STREQ(SdlRouteName(ChooseSdlRoute(c.mKind, c.mFailed, options)), SdlRouteName(c.mRoute));
}

INSTANTIATE_TEST_SUITE_P(Machines, SdlRouteChoice, ::testing::ValuesIn(kChoices),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::to_string(info.index); });

TEST(SdlRouteChoice, AFailureRulesOutItsRouteAndTheOnesOverTheSameThing)
{
    // Down the routes of a CPU rasteriser, one failure at a time.
    SdlRouteFailures failed;
    const SdlRouteOptions options;
    EXPECT_EQ(ChooseSdlRoute(SdlRendererKind::GLOnCpu, failed, options), SdlRoute::GLReadOut);
    failed.RuleOut(SdlRoute::WindowSurface); // no surface: no read-out onto it either
    EXPECT_EQ(ChooseSdlRoute(SdlRendererKind::GLOnCpu, failed, options), SdlRoute::GLBlit);
    EXPECT_EQ(ChooseSdlRoute(SdlRendererKind::None, failed, options), SdlRoute::RendererCopy);
    failed.RuleOut(SdlRoute::GLBlit);
    EXPECT_EQ(ChooseSdlRoute(SdlRendererKind::GLOnCpu, failed, options), SdlRoute::RendererCopy);
    failed.RuleOut(SdlRoute::RendererCopy); // the last route stays
    EXPECT_EQ(ChooseSdlRoute(SdlRendererKind::GLOnGpu, failed, options), SdlRoute::RendererCopy);
}

TEST(SdlRouteChoice, TheRendererKindComesFromItsNameAndDescription)
{
    EXPECT_EQ(
        ClassifySdlRenderer("opengl", false, "llvmpipe (LLVM 15.0.6, 256 bits)"), SdlRendererKind::GLOnCpu);
    EXPECT_EQ(ClassifySdlRenderer("opengl", false, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)"),
        SdlRendererKind::GLOnGpu);
    EXPECT_EQ(ClassifySdlRenderer("software", true, "SDL software renderer"), SdlRendererKind::SdlSoftware);
    // OpenGL ES is not the GL the copies are written for.
    EXPECT_EQ(
        ClassifySdlRenderer("opengles2", false, "llvmpipe (LLVM 15.0.6, 256 bits)"), SdlRendererKind::Other);
    EXPECT_EQ(ClassifySdlRenderer(nullptr, false, ""), SdlRendererKind::Other);
}

namespace {

// A 3D device as the screen knows it, attached by hand: counts the times it
// is told that the renderer goes.
struct HandAttachedDevice final : SdlScreenDevice {
    int mGoings = 0;
    void RendererGoing() override { ++mGoings; }
};

// SDL's dummy video driver with its software renderer (set by the test
// main): a full-screen window of the dummy display (1024 x 768) and a screen
// over it.
struct RouteScreen {
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    std::unique_ptr<Window> mWindow;
    std::unique_ptr<SdlDDScreen> mScreen;
    std::vector<uint32_t> mPixels = KolviTest::NamingPixels(800, 600);
    SDL_Texture* mTexture = nullptr;

    explicit RouteScreen(WindowKind kind)
    {
        WindowSystem& windows = mPlatform->GetWindows();
        if (!windows.StartVideo())
            return;
        WindowDesc desc;
        desc.mKind = kind;
        desc.mWidth = 800;
        desc.mHeight = 600;
        desc.mVisible = true;
        mWindow = windows.CreateWindow(desc);
        if (mWindow)
            mScreen = std::make_unique<SdlDDScreen>(mWindow.get());
    }
    // The texture goes with the renderer.
    ~RouteScreen() { mScreen.reset(); }

    SDL_Window* Sdl() const { return static_cast<SDL_Window*>(mWindow->NativeHandle()); }
    DDFrame Frame() const
    {
        return KolviTest::XrgbFrame(mPixels, 800, 600, mWindow->Kind() == WINDOW_KIND_FULLSCREEN);
    }

    // A 3D device's frame of the same pixels, in a texture of the renderer.
    std::shared_ptr<KolviTest::TextureFrame> Held()
    {
        SDL_Renderer* renderer = mScreen->GetRenderer();
        if (mTexture == nullptr && renderer != nullptr) {
            mTexture
                = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 800, 600);
            if (mTexture != nullptr)
                SDL_UpdateTexture(mTexture, nullptr, mPixels.data(), 800 * 4);
        }
        return std::make_shared<KolviTest::TextureFrame>(renderer, mTexture);
    }

    // Empty when the window shows the frame where the window's pointer
    // mapping puts it.
    std::string CheckShown(int tolerance)
    {
        std::vector<uint32_t> shown;
        int width = 0;
        int height = 0;
        if (!mScreen->ReadBack(shown, width, height))
            return "nothing to read back";
        const PlatformPoint client = mWindow->GetClientSize();
        if (width != client.mX || height != client.mY)
            return "the read-back is not the window's size";
        return KolviTest::CheckShownAsMapped(
            shown, width, height, mWindow->GetPointerMapping(), 7, tolerance);
    }
};

} // namespace

TEST(SdlPresentRoute, TheWindowSurfaceShowsMemoryAndARendererWhileSomethingDrawsWithIt)
{
    RouteScreen s(WINDOW_KIND_FRAMED);
    ASSERT_TRUE(s.mScreen);
    // Made with the screen: the window's surface.
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::WindowSurface);
    ASSERT_EQ(s.mScreen->Present(s.Frame()), GFX_OK);
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::WindowSurface);
    EXPECT_EQ(SDL_GetRenderer(s.Sdl()), nullptr);

    // A 3D device's frame: the software renderer copies it.
    ASSERT_EQ(s.mScreen->PresentHeld(s.Held(), s.Frame()), GFX_OK);
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::RendererCopy);
    EXPECT_EQ(s.CheckShown(0), "");
    // A frame in memory with nobody drawing with the renderer: the renderer
    // goes and the surface takes over.
    ASSERT_EQ(s.mScreen->Present(s.Frame()), GFX_OK);
    s.mTexture = nullptr; // went with the renderer
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::WindowSurface);
    EXPECT_EQ(SDL_GetRenderer(s.Sdl()), nullptr);

    // While a 3D device is attached, frames in memory take the renderer's
    // route.
    ASSERT_NE(s.mScreen->GetRenderer(), nullptr);
    const auto device = std::make_shared<HandAttachedDevice>();
    ASSERT_TRUE(s.mScreen->Attach3DDevice(device));
    ASSERT_EQ(s.mScreen->Present(s.Frame()), GFX_OK);
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::RendererCopy);
    EXPECT_EQ(s.CheckShown(0), "");
    s.mScreen->Detach3DDevice(device.get());
    ASSERT_EQ(s.mScreen->Present(s.Frame()), GFX_OK);
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::WindowSurface);
    EXPECT_EQ(s.CheckShown(0), "");
}

// One device at a time; the renderer going with the window tells it once and
// detaches it, so that the screen takes no lost device for one that draws.
TEST(SdlPresentRoute, TheRendererGoingDetachesTheDevice)
{
    RouteScreen s(WINDOW_KIND_FRAMED);
    ASSERT_TRUE(s.mScreen);
    const auto device = std::make_shared<HandAttachedDevice>();
    EXPECT_FALSE(s.mScreen->Attach3DDevice(device)); // no renderer yet
    ASSERT_NE(s.mScreen->GetRendererTarget(), nullptr);
    ASSERT_TRUE(s.mScreen->Attach3DDevice(device));
    EXPECT_FALSE(s.mScreen->Attach3DDevice(std::make_shared<HandAttachedDevice>()));
    EXPECT_EQ(s.mScreen->Get3DDevice(), device);
    s.mWindow.reset();
    EXPECT_EQ(device->mGoings, 1);
    EXPECT_FALSE(s.mScreen->Has3DDevice());
    EXPECT_EQ(s.mScreen->GetRendererTarget(), nullptr);
    s.mScreen.reset();
    EXPECT_EQ(device->mGoings, 1);
}

// A 16-bit frame after a 32-bit one, and back, on either route: each shows
// in its own format.
TEST(SdlPresentRoute, EachRouteShowsTheFormatOfTheFrameItIsGiven)
{
    RouteScreen s(WINDOW_KIND_FRAMED);
    ASSERT_TRUE(s.mScreen);
    std::vector<uint16_t> pixels565(800 * 600);
    for (size_t i = 0; i < pixels565.size(); ++i)
        pixels565[i] = static_cast<uint16_t>(i * 977 + 131);
    DDFrame frame565 = s.Frame();
    frame565.mPixels = reinterpret_cast<const uint8_t*>(pixels565.data());
    frame565.mPitch = 800 * 2;
    frame565.mFormat = DDPixelFormat::R5G6B5();
    const auto device = std::make_shared<HandAttachedDevice>();
    for (const bool renderer : { false, true }) {
        if (renderer) {
            ASSERT_NE(s.mScreen->GetRenderer(), nullptr);
            ASSERT_TRUE(s.mScreen->Attach3DDevice(device));
        }
        for (int round = 0; round < 2; ++round) {
            ASSERT_EQ(s.mScreen->Present(s.Frame()), GFX_OK);
            EXPECT_EQ(s.mScreen->GetShownFormat(), DDPixelFormat::X8R8G8B8());
            EXPECT_EQ(s.CheckShown(0), "") << renderer;
            ASSERT_EQ(s.mScreen->Present(frame565), GFX_OK);
            EXPECT_EQ(s.mScreen->GetRoute(), renderer ? SdlRoute::RendererCopy : SdlRoute::WindowSurface);
            EXPECT_EQ(s.mScreen->GetShownFormat(), DDPixelFormat::R5G6B5());
            std::vector<uint32_t> shown;
            int width = 0;
            int height = 0;
            ASSERT_TRUE(s.mScreen->ReadBack(shown, width, height));
            ASSERT_EQ(shown.size(), pixels565.size());
            // Compared in 565: a renderer widens narrow channels its own way.
            for (size_t i = 0; i < shown.size(); i += 101) {
                const uint32_t p = shown[i];
                const uint32_t narrowed = (p >> 19 & 0x1F) << 11 | (p >> 10 & 0x3F) << 5 | (p >> 3 & 0x1F);
                ASSERT_EQ(narrowed, pixels565[i]) << renderer << " " << i;
            }
        }
        if (renderer)
            s.mScreen->Detach3DDevice(device.get());
    }
}

// Full screen on the dummy display (1024 x 768): the frame scaled 1.28 by
// either route, and the window's mouse mapped as the picture lies.
TEST(SdlPresentRoute, EveryRoutePlacesTheFrameAsTheWindowMapsTheMouse)
{
    RouteScreen s(WINDOW_KIND_FULLSCREEN);
    ASSERT_TRUE(s.mScreen);
    const PlatformPoint client = s.mWindow->GetClientSize();
    const PointerMapping fit = FramePlacement::Fit(800, 600, client.mX, client.mY).Pointer();
    ASSERT_FALSE(fit.IsIdentity());
    ASSERT_EQ(s.mScreen->Present(s.Frame()), GFX_OK);
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::WindowSurface);
    EXPECT_EQ(s.mWindow->GetPointerMapping(), fit);
    EXPECT_EQ(s.CheckShown(0), "");

    ASSERT_EQ(s.mScreen->PresentHeld(s.Held(), s.Frame()), GFX_OK);
    EXPECT_EQ(s.mScreen->GetRoute(), SdlRoute::RendererCopy);
    EXPECT_EQ(s.mWindow->GetPointerMapping(), fit);
    // SDL's own scaling may take the neighbour where a pixel's centre lies
    // on the border of two.
    EXPECT_EQ(s.CheckShown(1), "");
}
