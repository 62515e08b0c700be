/*
 * Draws a fixed set of generated images through Graphics onto a display's screen image and times
 * the drawing together with the presentation. SyntheticFrame installs a system platform, opens a
 * window, initialises a DDInterface in 3D or software mode, and only then builds the art and runs
 * DrawFrame and Redraw once per iteration. The art and the Graphics object depend on the display,
 * so they live in an inner scope that ends before the app does. A run without video, display or
 * accelerated renderer is skipped with a message, and the platform installed before is put back on
 * each way out.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Platform.h"
#include "platform/system/SystemPlatform.h"

#include <benchmark/benchmark.h>

#ifdef KOLVI_HAVE_SDL2
#include <SDL.h>
#endif

#include <cstring>
#include <memory>
#include <vector>

// The synthetic frame through Graphics and the screen image of an 800 x 600
// display: through Direct3D on a GL renderer (run under Xvfb with Mesa's
// llvmpipe, or on a real display) and through the software path of the same
// display in the same run. Each frame is drawn and presented.

using namespace Kolvi;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// Fills the pixels row by row, so (x, y) lands at y * width + x. The plain function pointer
// accepts the art lambdas below because they capture nothing.
std::vector<uint32_t> Pixels(int width, int height, uint32_t (*pixel)(int, int))
{
    std::vector<uint32_t> bits(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bits[static_cast<size_t>(y) * width + x] = pixel(x, y);
    }
    return bits;
}

// The frame's art, made once per run.
struct FrameArt {
    std::unique_ptr<DDImage> mBackground; // opaque, full screen
    std::unique_ptr<DDImage> mLayers[2]; // translucent, full screen
    std::unique_ptr<DDImage> mPiece; // 36 x 36, transparent corners
    std::unique_ptr<DDImage> mParticle; // 32 x 32, soft
    std::unique_ptr<DDImage> mGlyphs; // 16 x 6 glyphs of 8 x 12

    explicit FrameArt(DDInterface* display)
    {
        auto make = [display](int width, int height, uint32_t (*pixel)(int, int)) {
            auto image = std::make_unique<DDImage>(display);
            const std::vector<uint32_t> bits = Pixels(width, height, pixel);
            image->SetBits(bits.data(), width, height);
            return image;
        };
        // Each channel stays within its byte at this size: x / 4 and y / 3 reach 199, and (x + y)
        // / 6 reaches 233. A much larger image would spill into the next channel.
        mBackground = make(kWidth, kHeight, [](int x, int y) {
            return 0xFF000000u | static_cast<uint32_t>(x / 4 << 16 | y / 3 << 8 | (x + y) / 6);
        });
        // Alpha runs from 40 to 167 along the diagonals. The low bits of y are ORed into a blue of
        // 0xA0, which already has bit 5 set, so blue ramps from 0xA0 to 0xBF and repeats every 32
        // rows.
        mLayers[0] = make(kWidth, kHeight, [](int x, int y) {
            return static_cast<uint32_t>((x + y) % 256 / 2 + 40) << 24 | 0x2060A0u
                | static_cast<uint32_t>(y % 64);
        });
        // A checkerboard of 40-pixel squares that alternates between alpha 0x60 and 0x30.
        mLayers[1] = make(kWidth, kHeight, [](int x, int y) {
            return ((x / 40 + y / 40) % 2 == 0 ? 0x60000000u : 0x30000000u) | 0xA04020u;
        });
        // A disc of radius 17 around (18, 18). The corner (0, 0) has a squared distance of 648,
        // above 289, and is transparent; x * 7 reaches 245 and so fits its byte.
        mPiece = make(36, 36, [](int x, int y) {
            const int dx = x - 18;
            const int dy = y - 18;
            return dx * dx + dy * dy > 17 * 17
                ? 0u
                : 0xFF000000u | static_cast<uint32_t>(x * 7 << 16 | y * 7 << 8 | 0x80);
        });
        // Alpha falls with the squared distance from the centre: 255 in the middle, 191 at 8
        // pixels, 0 from 16 pixels outwards. The test for d >= 256 keeps 255 - d from going
        // negative.
        mParticle = make(32, 32, [](int x, int y) {
            const int dx = x - 16;
            const int dy = y - 16;
            const int d = dx * dx + dy * dy;
            const uint32_t alpha = d >= 256 ? 0 : static_cast<uint32_t>(255 - d);
            return alpha << 24 | 0xFFC060u;
        });
        mGlyphs = make(128, 72, [](int x, int y) { return (x * 5 + y * 3) % 7 < 3 ? 0xFFFFFFFFu : 0u; });
    }
};

// Positions and angles follow from the loop index and the frame number alone, so both display
// modes get the same calls for the same frame.
void DrawFrame(Graphics& g, FrameArt& art, int frame)
{
    g.SetDrawMode(0);
    g.SetColorizeImages(false);
    g.DrawImage(art.mBackground.get(), 0, 0);
    g.DrawImage(art.mLayers[0].get(), 0, 0);
    g.DrawImage(art.mLayers[1].get(), 0, 0);
    for (int i = 0; i < 150; ++i) {
        // The pieces move 3 pixels per frame and wrap at 760. The largest x of 759 plus the width
        // of 36 gives 795, so an unrotated piece stays on the screen.
        const float x = static_cast<float>((i * 97 + frame * 3) % (kWidth - 40));
        const float y = static_cast<float>((i * 61) % (kHeight - 40));
        g.DrawImageRotated(art.mPiece.get(), x, y, 0.05 * i + 0.01 * frame);
    }
    g.SetDrawMode(1);
    for (int i = 0; i < 200; ++i)
        g.DrawImage(art.mParticle.get(), (i * 131 + frame) % (kWidth - 32), (i * 53) % (kHeight - 32));
    g.SetDrawMode(0);
    for (int line = 0; line < 10; ++line) {
        for (int c = 0; c < 40; ++c) {
            // Cycles through the 96 cells of the sheet. Glyph 37 is column 5 of row 2, so its
            // source rectangle starts at (40, 24).
            const int glyph = (line * 40 + c) % 96;
            g.DrawImage(
                art.mGlyphs.get(), 20 + c * 9, 20 + line * 14, Rect(glyph % 16 * 8, glyph / 16 * 12, 8, 12));
        }
    }
    // The last step blends a translucent black over the whole screen, on top of everything drawn
    // before.
    g.SetColor(Color(0, 0, 0, 64));
    g.FillRect(0, 0, kWidth, kHeight);
}

// False when the window has no native handle or no renderer, when the query fails, or when SDL
// names its renderer "software". Without SDL2 it is false throughout, so the 3D case is skipped.
bool AcceleratedRenderer(Window* window)
{
#ifdef KOLVI_HAVE_SDL2
    auto* sdlWindow = static_cast<SDL_Window*>(window->NativeHandle());
    SDL_Renderer* renderer = sdlWindow != nullptr ? SDL_GetRenderer(sdlWindow) : nullptr;
    SDL_RendererInfo info;
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0
        && std::strcmp(info.name, "software") != 0;
#else
    (void)window;
    return false;
#endif
}

void SyntheticFrame(benchmark::State& state, bool threeD)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    // The program's own platform comes back afterwards: later cases use it.
    Platform* previous = GetInstalledPlatform();
    InstallPlatform(platform.get());
    if (!platform->GetWindows().StartVideo()) {
        InstallPlatform(previous);
        state.SkipWithError("no video");
        return;
    }
    {
        // This scope ends the app while the platform it was created under is still installed.
        auto app = std::make_unique<KolviAppBase>();
        app->mWidth = kWidth;
        app->mHeight = kHeight;
        WindowDesc desc;
        desc.mWidth = kWidth;
        desc.mHeight = kHeight;
        app->mHWnd = platform->GetWindows().CreateWindow(desc);
        auto* display = new DDInterface(app.get());
        app->mDDInterface = display;
        // Set before Init, which is where the display is brought up.
        display->mIs3D = threeD;
        // Without a window Init is not called, and -1 takes the place of its result.
        const int result = app->mHWnd ? display->Init(app->mHWnd.get(), true) : -1;
        if (result != DDInterface::RESULT_OK) {
            state.SkipWithError(threeD ? "no 3D device" : "display init failed");
        } else if (threeD && !AcceleratedRenderer(app->mHWnd.get())) {
            state.SkipWithError("no GL renderer (run under xvfb-run with Mesa)");
        } else {
            FrameArt art(display);
            Graphics g(display->GetScreenImage());
            int frame = 0;
            for (auto _ : state) {
                DrawFrame(g, art, frame++);
                if (!display->Redraw(nullptr))
                    state.SkipWithError("presentation failed");
            }
            state.counters["frames/s"]
                = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        }
    }
    InstallPlatform(previous);
}

} // namespace

// Wall-clock time is used because a renderer may work on threads of its own, which the CPU time of
// the benchmark thread leaves out.
BENCHMARK_CAPTURE(SyntheticFrame, Direct3D, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(SyntheticFrame, Software, false)->Unit(benchmark::kMillisecond)->UseRealTime();
