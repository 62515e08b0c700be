// A synthetic game frame drawn through Graphics and DDImage onto the 800 x 600
// screen surface of a display (fake adapter, windowed, 32-bit or 565): an
// opaque background, two full-screen translucent layers, 150 rotated 36 x 36
// pieces, 200 additive 32 x 32 particles (half of them colourised), 10 lines
// of image-font text and one fade fill. The counter median_ms is the median
// thread CPU time of one frame (median_wall_ms its wall time); presenting the
// frame is not part of it.
#include "SyntheticFrameTime.h"

#include "framework/app/KolviAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/fonts/ImageFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/Random.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDAdapter.h"
#include "frame/FrameTiming.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Kolvi::Color;
using Kolvi::DDImage;
using Kolvi::Rect;

// Random positions are taken modulo the screen size less the sprite size, so PIECE and PARTICLE
// must stay smaller than both screen sides; an equal size would divide by zero.
constexpr int SCREEN_W = 800;
constexpr int SCREEN_H = 600;
constexpr int PIECES = 150;
constexpr int PIECE = 36;
constexpr int PARTICLES = 200;
constexpr int PARTICLE = 32;
constexpr int TEXT_LINES = 10;

// The fixed seed gives the same picture on every run. The generator fills the low 24 bits and
// alphaBits is ORed on top: 0xFF000000 makes opaque pixels, while 0 leaves the alpha for Ball and
// Layer to fill in.
std::vector<uint32_t> Noise(size_t count, uint32_t seed, uint32_t alphaBits)
{
    Kolvi::MersenneTwister random;
    random.Seed(seed);
    std::vector<uint32_t> pixels(count);
    for (uint32_t& p : pixels)
        p = alphaBits | (static_cast<uint32_t>(random.Next()) & 0xFFFFFF);
    return pixels;
}

// A ball with a soft rim, clear around it.
std::vector<uint32_t> Ball(int size, uint32_t seed)
{
    std::vector<uint32_t> pixels = Noise(static_cast<size_t>(size) * size, seed, 0);
    // For a size of 36 the radius is 16.92 and the rim 3.6: alpha is 255 up to a distance of
    // 13.32, falls in a straight line and reaches 0 at 16.92.
    double radius = size * 0.47, rim = size * 0.1;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The added 0.5 measures from the pixel's centre, which keeps the ball symmetric for
            // even sizes.
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0);
            uint32_t alpha = d <= radius - rim
                ? 255
                : (d >= radius ? 0 : static_cast<uint32_t>(255 * (radius - d) / rim));
            uint32_t& p = pixels[static_cast<size_t>(y) * size + x];
            p = alpha == 0 ? 0 : (alpha << 24) | (p & 0xFFFFFF);
        }
    }
    return pixels;
}

// A glow: opaque, bright in the middle and black at the edges.
std::vector<uint32_t> Glow(int size)
{
    std::vector<uint32_t> pixels(static_cast<size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // The distance is scaled so that 1 is the middle of an edge. Halfway out, 255 * 0.5 *
            // 0.5 gives v = 63 and the pixel 0xFF3F3F1F. Black adds nothing in additive mode, so
            // the opaque corners do not show.
            double d = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) / (size / 2.0);
            uint32_t v = d >= 1 ? 0 : static_cast<uint32_t>(255 * (1 - d) * (1 - d));
            pixels[static_cast<size_t>(y) * size + x] = 0xFF000000u | (v << 16) | (v << 8) | (v / 2);
        }
    }
    return pixels;
}

// Full-screen layers: one translucent everywhere (a haze), one with clear
// holes and translucent bands (clouds).
std::vector<uint32_t> Layer(bool holes)
{
    std::vector<uint32_t> pixels = Noise(static_cast<size_t>(SCREEN_W) * SCREEN_H, holes ? 5 : 6, 0);
    for (int y = 0; y < SCREEN_H; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) {
            uint32_t& p = pixels[static_cast<size_t>(y) * SCREEN_W + x];
            // Clouds are cut into cells of 40 x 30, every third one along a row clear: x = 0, y =
            // 0 gives alpha 0, x = 40, y = 0 gives 100. Their other pixels range from 60 to 179,
            // and the haze from 40 to 129.
            uint32_t alpha
                = holes ? ((x / 40 + y / 30) % 3 == 0 ? 0 : 60 + (x + y) % 120) : 40 + (x * 3 + y) % 90;
            p = alpha == 0 ? 0 : (alpha << 24) | (p & 0xFFFFFF);
        }
    }
    return pixels;
}

// 95 glyphs of 10 x 24 side by side, each an opaque box with a translucent edge.
std::vector<uint32_t> GlyphSheet()
{
    std::vector<uint32_t> pixels(95 * 10 * 24, 0);
    for (int y = 2; y < 22; ++y) {
        for (int x = 0; x < 950; ++x) {
            // Columns 0 and 9 of a cell stay clear, as do the two top and two bottom rows, so
            // neighbouring glyphs never touch.
            int col = x % 10;
            if (col == 0 || col == 9)
                continue;
            bool edge = col == 1 || col == 8 || y == 2 || y == 21;
            pixels[static_cast<size_t>(y) * 950 + x] = edge ? 0x80FFFFFFu : 0xFFFFFFFFu;
        }
    }
    return pixels;
}

class Frame {
public:
    explicit Frame(const Kolvi::DDPixelFormat& format)
    {
        // The adapter is given its desktop format, and the display its adapter and image factory,
        // before Init runs. A failed Init does not stop the constructor; it is only recorded in
        // mReady.
        mAdapter = Kolvi::CreateFakeDDAdapter(&mPlatform->GetFakeWindows());
        mAdapter->GetConfig().mDesktopFormat = format;
        mApp = std::make_unique<Kolvi::KolviAppBase>();
        mApp->mWidth = SCREEN_W;
        mApp->mHeight = SCREEN_H;
        Kolvi::WindowDesc desc;
        desc.mWidth = SCREEN_W;
        desc.mHeight = SCREEN_H;
        mWindow = mPlatform->GetFakeWindows().CreateWindow(desc);
        mDisplay = std::make_unique<Kolvi::DDInterface>(mApp.get());
        mDisplay->mAdapter = mAdapter.get();
        mDisplay->mSurfaceImageFactory = Kolvi::MakeAttachedDDImage;
        mReady = mDisplay->Init(mWindow.get(), true) == 0;

        mBackground
            = Image(Noise(static_cast<size_t>(SCREEN_W) * SCREEN_H, 1, 0xFF000000u), SCREEN_W, SCREEN_H);
        mHaze = Image(Layer(false), SCREEN_W, SCREEN_H);
        mClouds = Image(Layer(true), SCREEN_W, SCREEN_H);
        mPiece = Image(Ball(PIECE, 2), PIECE, PIECE);
        mParticle = Image(Glow(PARTICLE), PARTICLE, PARTICLE);
        mSheet = Image(GlyphSheet(), 950, 24);

        auto path = std::filesystem::temp_directory_path() / "kolvi_frame_font.txt";
        {
            // The inner scope closes the stream, so the whole file is written out before ImageFont
            // reads it.
            std::ofstream widths(path);
            widths << "6 20\n";
            // Codes 33 to 126 are the 94 printable ASCII characters after the space. Their width
            // of 10 has to match the cells of GlyphSheet.
            for (int c = 33; c < 127; ++c)
                widths << static_cast<char>(c) << " 10\n";
        }
        mFont = std::make_unique<Kolvi::ImageFont>(mSheet.get(), path.string());
        // The file is gone from here on, so the font must have read all it needs in its
        // constructor.
        std::filesystem::remove(path);

        Kolvi::MersenneTwister random;
        random.Seed(3);
        for (int i = 0; i < PIECES; ++i) {
            // x runs from 0 to 763, which keeps the unturned piece on the screen. A Next() of 2^30
            // gives half a turn. Braced initialisers are evaluated left to right, so the same seed
            // always gives the same layout.
            mPieces.push_back({ static_cast<float>(random.Next() % (SCREEN_W - PIECE)),
                static_cast<float>(random.Next() % (SCREEN_H - PIECE)),
                random.Next() / 2147483648.0 * 2 * std::numbers::pi });
        }
        for (int i = 0; i < PARTICLES; ++i)
            mParticles.push_back(
                { random.Next() % (SCREEN_W - PARTICLE), random.Next() % (SCREEN_H - PARTICLE) });
    }

    // The font was built on the sheet and the images on the display, so users go before what they
    // use. mAdapter and mPlatform follow through member destruction, the platform last.
    ~Frame()
    {
        mFont.reset();
        mBackground.reset();
        mHaze.reset();
        mClouds.reset();
        mPiece.reset();
        mParticle.reset();
        mSheet.reset();
        mDisplay.reset();
        mWindow.reset();
        mApp.reset();
    }

    bool Ready() const { return mReady && mFont->IsLoaded(); }

    // Paints from back to front, because the translucent layers blend with what is already there.
    // The opaque background covers the whole screen first, so nothing of the previous frame, its
    // fade included, builds up.
    void Draw()
    {
        Kolvi::Graphics g(mDisplay->GetScreenImage());
        g.DrawImage(mBackground.get(), 0, 0);
        g.DrawImage(mHaze.get(), 0, 0);
        g.DrawImage(mClouds.get(), 0, 0);
        for (const Piece& piece : mPieces)
            g.DrawImageRotated(mPiece.get(), piece.mX, piece.mY, piece.mAngle);
        g.SetDrawMode(Kolvi::DRAWMODE_ADDITIVE);
        for (size_t i = 0; i < mParticles.size(); ++i) {
            // The flag flips from one particle to the next, so the two kinds of draw alternate
            // instead of running in two blocks.
            g.SetColorizeImages(i % 2 == 1);
            g.SetColor(Color(255, 160, 60, 200));
            g.DrawImage(mParticle.get(), mParticles[i].first, mParticles[i].second);
        }
        // Both settings are put back here, or the text and the fade would be drawn additively as
        // well.
        g.SetColorizeImages(false);
        g.SetDrawMode(Kolvi::DRAWMODE_NORMAL);
        g.SetFont(mFont.get());
        g.SetColor(Color(255, 220, 90));
        for (int line = 0; line < TEXT_LINES; ++line)
            g.DrawString("Chains of vorns roll towards the eye: 12345 points!", 24, 60 + line * 48);
        g.SetColor(Color(0, 0, 0, 96));
        g.FillRect(0, 0, SCREEN_W, SCREEN_H);
    }

private:
    struct Piece {
        float mX;
        float mY;
        double mAngle;
    };

    std::unique_ptr<DDImage> Image(const std::vector<uint32_t>& pixels, int width, int height)
    {
        auto image = std::make_unique<DDImage>(mDisplay.get());
        image->SetBits(pixels.data(), width, height);
        return image;
    }

    // Declared first because the constructor takes the adapter and the window from it, and because
    // it must outlive them.
    Kolvi::ScopedFakePlatform mPlatform { 1000 };
    std::unique_ptr<Kolvi::DDAdapter> mAdapter;
    std::unique_ptr<Kolvi::KolviAppBase> mApp;
    std::unique_ptr<Kolvi::Window> mWindow;
    std::unique_ptr<Kolvi::DDInterface> mDisplay;
    bool mReady = false;
    std::unique_ptr<DDImage> mBackground, mHaze, mClouds, mPiece, mParticle, mSheet;
    std::unique_ptr<Kolvi::ImageFont> mFont;
    std::vector<Piece> mPieces;
    std::vector<std::pair<int, int>> mParticles;
};

void RunFrame(benchmark::State& state, const Kolvi::DDPixelFormat& format)
{
    Frame frame(format);
    if (!frame.Ready()) {
        state.SkipWithError("the display or the font did not come up");
        return;
    }
    frame.Draw(); // derived data and surfaces are made once, as in a game
    std::vector<double> cpu, wall;
    for (auto _ : state) {
        // The CPU reading encloses the start of the wall clock, and the wall time includes storing
        // the CPU sample. Both extras are tiny beside a frame.
        double cpuStart = ThreadMilliseconds();
        auto wallStart = std::chrono::steady_clock::now();
        frame.Draw();
        cpu.push_back(ThreadMilliseconds() - cpuStart);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count());
    }
    // A median is hardly moved by a few slow frames, unlike a mean.
    state.counters["median_ms"] = Median(cpu);
    state.counters["median_wall_ms"] = Median(wall);
    // min_element returns end() for an empty vector, which must not be dereferenced.
    state.counters["min_ms"] = cpu.empty() ? 0 : *std::min_element(cpu.begin(), cpu.end());
}

void BM_Frame_32(benchmark::State& state)
{
    RunFrame(state, Kolvi::DDPixelFormat::X8R8G8B8());
    // The library may call this function several times with growing iteration counts, and the last
    // call's median stays. If RunFrame gave up early, the lookup creates the counter and stores 0.
    KolviBench::gSyntheticFrameMs = state.counters["median_ms"];
}
void BM_Frame_565(benchmark::State& state)
{
    RunFrame(state, Kolvi::DDPixelFormat::R5G6B5());
}
// At least one second of running gives the median many frames to work from.
BENCHMARK(BM_Frame_32)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Frame_565)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
