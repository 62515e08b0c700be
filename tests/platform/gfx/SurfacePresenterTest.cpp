/*
 * Tests how a frame in memory becomes window pixels without a renderer. FramePlacement decides
 * where the frame goes and which frame pixel a window pixel shows, ConvertPlacedRow turns one
 * placed row into 32-bit pixels, and SdlSurfacePresenter writes them to the window's surface. The
 * placement tests are plain arithmetic; the presenter tests run through a device or call the
 * presenter directly. Several of them write marks into the window's surface behind the presenter's
 * back, so that a surviving mark proves a pixel was not written.
 */
#include "GfxTestSupport.h"
#include "RouteCheck.h"

#include "platform/Platform.h"
#include "platform/gfx/PixelBits.h"
#include "platform/sdl/present/SdlDDScreen.h"
#include "platform/sdl/present/SdlSurfacePresenter.h"
#include "platform/system/SystemPlatform.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::PaintSurface;

// Frames in memory go to the window through its own surface, with no
// renderer: on SDL's dummy driver (set by the test main) the surface is
// real memory the test reads back.

namespace {

// The smaller of the two scales wins and the rest is split into equal bars. For 1366 x 768 the
// scales are 1.7075 and 1.28, so 800 x 600 becomes 1024 x 768 with (1366 - 1024) / 2 = 171 pixels
// on the left; for 1024 x 900 the bars are above and below, 66 pixels each.
TEST(FramePlacement, AFullScreenFrameFitsCentredBetweenBars)
{
    struct Case {
        int mWindowWidth;
        int mWindowHeight;
        int mX, mY, mWidth, mHeight;
    };
    const Case cases[] = {
        { 800, 600, 0, 0, 800, 600 },
        { 1024, 768, 0, 0, 1024, 768 },
        { 1280, 720, 160, 0, 960, 720 },
        { 1920, 1200, 160, 0, 1600, 1200 },
        { 1024, 900, 0, 66, 1024, 768 },
        { 1366, 768, 171, 0, 1024, 768 },
    };
    for (const Case& c : cases) {
        const FramePlacement place = FramePlacement::Fit(800, 600, c.mWindowWidth, c.mWindowHeight);
        EXPECT_EQ(place.mX, c.mX) << c.mWindowWidth << "x" << c.mWindowHeight;
        EXPECT_EQ(place.mY, c.mY) << c.mWindowWidth << "x" << c.mWindowHeight;
        EXPECT_EQ(place.mWidth, c.mWidth) << c.mWindowWidth << "x" << c.mWindowHeight;
        EXPECT_EQ(place.mHeight, c.mHeight) << c.mWindowWidth << "x" << c.mWindowHeight;
    }
    EXPECT_TRUE(FramePlacement::Fit(800, 600, 800, 600).IsUnscaled());
    EXPECT_FALSE(FramePlacement::Fit(800, 600, 1024, 768).IsUnscaled());
}

TEST(FramePlacement, EachWindowPixelShowsTheFramePixelNearestItsCentre)
{
    const FramePlacement place = FramePlacement::Fit(800, 600, 1024, 768);
    ASSERT_EQ(place.mColumns.size(), 1024u);
    for (int c = 0; c < 1024; ++c) {
        // The window pixel's centre, in frame pixels.
        const double centre = (c + 0.5) * 800.0 / 1024.0;
        // The cast truncates, which is rounding down here as the centre is positive. Column 2 has
        // its centre at 1.95 and shows frame column 1; column 3 is at 2.73 and shows 2. The table
        // is indexed from the left edge of the placed picture, not of the window.
        EXPECT_EQ(place.mColumns[static_cast<size_t>(c)], static_cast<int>(centre)) << c;
    }
    // 2x: every frame pixel twice.
    const FramePlacement twice = FramePlacement::Make(4, 3, 0, 0, 8, 6);
    EXPECT_EQ(twice.mColumns, (std::vector<int> { 0, 0, 1, 1, 2, 2, 3, 3 }));
    EXPECT_EQ(twice.mRows, (std::vector<int> { 0, 0, 1, 1, 2, 2 }));
}

TEST(FramePlacement, AChangedFrameRectangleCoversExactlyTheWindowPixelsThatShowIt)
{
    // The scale is 1.2, so a frame column covers one or two window columns. For the rectangle at
    // (10, 20) of one pixel, window column 12 has its centre at 10.4 in the frame while 11 and 13
    // fall outside; with the bar of 160 and row 24, the result is { 172, 24, 173, 25 }.
    const FramePlacement place = FramePlacement::Fit(800, 600, 1280, 720);
    const DDRect frameRects[] = { { 0, 0, 800, 600 }, { 10, 20, 11, 21 }, { 399, 0, 401, 600 }, { 5, 5, 5, 9 } };
    for (const DDRect& rect : frameRects) {
        const DDRect window = place.WindowRectOf(rect);
        for (int c = 0; c < place.mWidth; ++c) {
            const int source = place.mColumns[static_cast<size_t>(c)];
            const bool inside = source >= rect.mLeft && source < rect.mRight;
            const bool covered = place.mX + c >= window.mLeft && place.mX + c < window.mRight;
            // A rectangle empty in one direction must cover nothing in the other as well. { 5, 5,
            // 5, 9 } has rows but no columns, so the row loop below expects no row to be covered.
            EXPECT_EQ(inside && rect.mTop < rect.mBottom, covered) << c;
        }
        for (int r = 0; r < place.mHeight; ++r) {
            const int source = place.mRows[static_cast<size_t>(r)];
            const bool inside = source >= rect.mTop && source < rect.mBottom;
            const bool covered = place.mY + r >= window.mTop && place.mY + r < window.mBottom;
            EXPECT_EQ(inside && rect.mLeft < rect.mRight, covered) << r;
        }
    }
}

TEST(FramePlacement, PlacedRowsEqualThePerPixelConversionInEveryFormat)
{
    // A fixed seed gives the same pixels on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const DDPixelFormat formats[]
        = { DDPixelFormat::X8R8G8B8(), DDPixelFormat::R5G6B5(), DDPixelFormat::X1R5G5B5() };
    for (const DDPixelFormat& format : formats) {
        const int width = 37;
        const int height = 23;
        const int bytes = format.BytesPerPixel();
        // The 6 extra bytes catch code that takes the pitch for width times pixel size. With
        // 4-byte pixels the pitch is 154, not a multiple of 4, so some rows also start at an
        // unaligned address.
        const int pitch = width * bytes + 6;
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
        for (uint8_t& byte : pixels)
            byte = static_cast<uint8_t>(random());
        DDFrame frame;
        frame.mPixels = pixels.data();
        frame.mPitch = pitch;
        frame.mWidth = width;
        frame.mHeight = height;
        frame.mFormat = format;
        // The three places are the frame at its own size, one enlarged to fit a bigger window, and
        // one shrunk to 20 x 11 away from the corner. The offset of the last must not shift the
        // output, which starts at the picture's own column 0.
        for (const FramePlacement& place :
            { FramePlacement::Make(width, height, 0, 0, width, height), FramePlacement::Fit(width, height, 101, 47),
                FramePlacement::Make(width, height, 3, 2, 20, 11) }) {
            std::vector<uint32_t> row(static_cast<size_t>(place.mWidth));
            for (int r = 0; r < place.mHeight; ++r) {
                ConvertPlacedRow(frame, place, r, 0, place.mWidth, row.data());
                for (int c = 0; c < place.mWidth; ++c) {
                    const uint8_t* pixel = pixels.data()
                        + static_cast<size_t>(place.mRows[static_cast<size_t>(r)]) * pitch
                        + static_cast<size_t>(place.mColumns[static_cast<size_t>(c)]) * bytes;
                    // Copied bytewise because the pixel may be unaligned. Starting from zero keeps
                    // the upper half defined when a 16-bit pixel fills just two of the four bytes.
                    uint32_t raw = 0;
                    std::memcpy(&raw, pixel, static_cast<size_t>(bytes));
                    ASSERT_EQ(row[static_cast<size_t>(c)], DDPixelToArgb(raw, format))
                        << format.mBitCount << "-bit row " << r << " column " << c;
                    // The two single-pixel conversions must agree as well, in the top byte as much
                    // as in the colours.
                    ASSERT_EQ(row[static_cast<size_t>(c)], FramePixelToXrgb(pixel, format));
                }
            }
            // A part of a row, from column 2.
            if (place.mWidth > 5) {
                // The end column is exclusive, so 2 to 5 gives three pixels, and they are written
                // from the start of the output: part[0] equals row[2].
                std::vector<uint32_t> part(3);
                ConvertPlacedRow(frame, place, 0, 2, 5, part.data());
                ConvertPlacedRow(frame, place, 0, 0, place.mWidth, row.data());
                EXPECT_EQ(part, std::vector<uint32_t>(row.begin() + 2, row.begin() + 5));
            }
        }
    }
}

// A window of the dummy driver with a device whose primary it shows.
struct ShownWindow {
    // Members are destroyed from the last to the first, so the surfaces go before the device, the
    // device before its window and the window before the platform. Keep this order when adding a
    // member.
    std::unique_ptr<Platform> mPlatform = CreateSystemPlatform();
    std::unique_ptr<Window> mWindow;
    Held<DDDevice> mDevice;
    Held<DDSurface> mPrimary;
    Held<DDSurface> mDraw;
    // Borrowed from the device, which must outlive its use here.
    SdlDDScreen* mScreen = nullptr;

    // GoogleTest's fatal assertions cannot be used in a constructor, so a failed step returns
    // early or leaves a member null. Tests must assert Ready() before they use anything else.
    ShownWindow(int width, int height, const DDPixelFormat& format)
    {
        WindowSystem& windows = mPlatform->GetWindows();
        if (!windows.StartVideo())
            return;
        WindowDesc desc;
        desc.mWidth = width;
        desc.mHeight = height;
        mWindow = windows.CreateWindow(desc);
        DDAdapter& adapter = mPlatform->GetGraphics();
        // Has to be set before the device is created, since the surface descriptions below carry
        // no format of their own.
        adapter.GetConfig().mDesktopFormat = format;
        if (!mWindow || adapter.CreateEx(mDevice.Out()) != GFX_OK
            || mDevice->SetCooperativeLevel(mWindow.get(), COOPERATIVE_NORMAL) != GFX_OK)
            return;
        // Stays null if the device made another kind of screen, and Ready() then reports false.
        mScreen = dynamic_cast<SdlDDScreen*>(mDevice->GetScreen());
        DDSurfaceDesc primaryDesc;
        primaryDesc.mFlags = SURFACE_DESC_CAPS;
        primaryDesc.mCaps = SURFACE_CAPS_PRIMARY;
        mDevice->CreateSurface(primaryDesc, mPrimary.Out());
        DDSurfaceDesc drawDesc;
        drawDesc.mFlags = SURFACE_DESC_CAPS | SURFACE_DESC_WIDTH | SURFACE_DESC_HEIGHT;
        drawDesc.mWidth = width;
        drawDesc.mHeight = height;
        drawDesc.mCaps = SURFACE_CAPS_OFFSCREEN_PLAIN | SURFACE_CAPS_SYSTEM_MEMORY;
        mDevice->CreateSurface(drawDesc, mDraw.Out());
    }

    bool Ready() const { return mScreen != nullptr && mPrimary.Get() != nullptr && mDraw.Get() != nullptr; }
    SDL_Window* Sdl() const { return static_cast<SDL_Window*>(mWindow->NativeHandle()); }

    // Reads the whole window back for a single pixel, which is fine for a few samples but slow in
    // a loop over a full picture. Zero stands for a failed read or a point past the right or
    // bottom edge; it cannot pass for black, because shown pixels are expected with 0xFF in the
    // top byte.
    uint32_t Shown(int x, int y)
    {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        if (!mScreen->ReadBack(pixels, width, height) || x >= width || y >= height)
            return 0;
        return pixels[static_cast<size_t>(y) * width + x];
    }
};

TEST(SurfacePresenter, AFrameInMemoryIsShownWithoutARenderer)
{
    ShownWindow shown(320, 240, DDPixelFormat::X8R8G8B8());
    ASSERT_TRUE(shown.Ready());
    // As x * 3 stays below 1000, no two pixels have the same value, and a shifted or swapped pixel
    // would show. The one checked below, (5, 7), holds 15 + 7000 = 7015, or 0x1B67.
    PaintSurface(shown.mDraw.Get(), [](int x, int y) { return static_cast<uint32_t>(x * 3 + y * 1000); });
    ASSERT_EQ(shown.mPrimary->Blt(nullptr, shown.mDraw.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    // The screen is new, so an exact count also proves that creating the primary showed nothing.
    EXPECT_EQ(shown.mScreen->GetPresentCount(), 1);
    // No renderer, so no GL: the window's own surface took the frame.
    EXPECT_EQ(SDL_GetRenderer(shown.Sdl()), nullptr);
    EXPECT_EQ(shown.Shown(5, 7), 0xFF000000u | (5 * 3 + 7 * 1000));
}

TEST(SurfacePresenter, OnlyTheWrittenPartOfThePrimaryGoesToTheWindow)
{
    ShownWindow shown(64, 48, DDPixelFormat::X8R8G8B8());
    ASSERT_TRUE(shown.Ready());
    PaintSurface(shown.mDraw.Get(), [](int, int) { return 0x102030u; });
    // A whole frame goes first, so that the partial write further down is not the first thing this
    // window shows.
    ASSERT_EQ(shown.mPrimary->Blt(nullptr, shown.mDraw.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    EXPECT_EQ(shown.Shown(0, 0), 0xFF102030u);
    // A mark in the window itself: what the next frame does not send on
    // keeps it.
    SDL_Surface* surface = SDL_GetWindowSurface(shown.Sdl());
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xAB, 0xCD, 0xEF));
    PaintSurface(shown.mDraw.Get(), [](int, int) { return 0x708090u; });
    // The right and bottom edges are exclusive: the part covers x 10 to 13 and y 12 to 14. The
    // checks take its first and last pixels and then the neighbours on the right, on the left and
    // below, which must keep the mark.
    const DDRect part { 10, 12, 14, 15 };
    ASSERT_EQ(shown.mPrimary->Blt(&part, shown.mDraw.Get(), &part, BLIT_WAIT, nullptr), GFX_OK);
    EXPECT_EQ(shown.Shown(10, 12), 0xFF708090u);
    EXPECT_EQ(shown.Shown(13, 14), 0xFF708090u);
    EXPECT_EQ(shown.Shown(14, 14), 0xFFABCDEFu);
    EXPECT_EQ(shown.Shown(9, 12), 0xFFABCDEFu);
    EXPECT_EQ(shown.Shown(10, 15), 0xFFABCDEFu);
    // A whole write sends everything again.
    ASSERT_EQ(shown.mPrimary->Blt(nullptr, shown.mDraw.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    // This pixel was outside the part and held the mark until now, so its new colour proves that
    // the whole write reached it.
    EXPECT_EQ(shown.Shown(0, 0), 0xFF708090u);
}

TEST(SurfacePresenter, A565FrameShowsItsExactColours)
{
    ShownWindow shown(64, 48, DDPixelFormat::R5G6B5());
    ASSERT_TRUE(shown.Ready());
    // The factors spread the values over the three channels, and the mask keeps them to 16 bits:
    // at (63, 47) the sum is 67708, just over the limit.
    PaintSurface(shown.mDraw.Get(), [](int x, int y) { return static_cast<uint32_t>((x * 977 + y * 131) & 0xFFFF); });
    ASSERT_EQ(shown.mPrimary->Blt(nullptr, shown.mDraw.Get(), nullptr, BLIT_WAIT, nullptr), GFX_OK);
    for (int y = 0; y < 48; y += 5) {
        for (int x = 0; x < 64; x += 3) {
            const uint32_t raw = static_cast<uint32_t>((x * 977 + y * 131) & 0xFFFF);
            // The full 32-bit word is compared, so the way 5 and 6 bits are widened to 8 must
            // match DDPixelToArgb exactly and not just in the upper bits.
            ASSERT_EQ(shown.Shown(x, y), DDPixelToArgb(raw, DDPixelFormat::R5G6B5())) << x << "," << y;
        }
    }
}

// The pixel of the window's surface at (x, y), as 0xRRGGBB.
uint32_t SurfacePixel(SDL_Window* window, int x, int y)
{
    // The surface is fetched on each call, because SDL may replace it when the window changes. The
    // offset assumes 4 bytes a pixel, and the top byte is dropped as it carries no colour.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    uint32_t pixel = 0;
    std::memcpy(&pixel, static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch + x * 4, 4);
    return pixel & 0xFFFFFF;
}

// Writes one white pixel straight into the window's surface memory, without telling the presenter.
// If it is still white after a Present, that pixel was left alone.
void MarkSurface(SDL_Window* window, int x, int y)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const uint32_t white = 0xFFFFFF;
    std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch + x * 4, &white, 4);
}

TEST(SurfacePresenter, BarsArePaintedWithANewPlaceAndAgainWhenTheWindowIsExposed)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    ASSERT_TRUE(platform->GetWindows().StartVideo());
    WindowDesc desc;
    desc.mWidth = 1280;
    desc.mHeight = 720;
    std::unique_ptr<Window> window = platform->GetWindows().CreateWindow(desc);
    ASSERT_NE(window, nullptr);
    auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
    // SurfacePixel and MarkSurface rely on 32-bit pixels with red above green above blue, so the
    // format is confirmed before either is used.
    ASSERT_EQ(SDL_GetWindowSurface(sdl)->format->format, static_cast<uint32_t>(SDL_PIXELFORMAT_RGB888));
    const std::vector<uint32_t> grey(800 * 600, 0x808080);
    const DDFrame frame = KolviTest::XrgbFrame(grey, 800, 600, true);
    SdlSurfacePresenter presenter(sdl);
    // 800 x 600 fits 960 x 720 at x 160: bars left and right.
    MarkSurface(sdl, 20, 360);
    // The first Present has a new place, so the mark in the left bar must be painted over. The
    // picture covers x 160 to 1119, and the checks take the pixels on both sides of each edge.
    ASSERT_EQ(presenter.Present(frame, nullptr), GFX_OK);
    EXPECT_EQ(SurfacePixel(sdl, 20, 360), 0u);
    EXPECT_EQ(SurfacePixel(sdl, 159, 0), 0u);
    EXPECT_EQ(SurfacePixel(sdl, 160, 0), 0x808080u);
    EXPECT_EQ(SurfacePixel(sdl, 1119, 719), 0x808080u);
    EXPECT_EQ(SurfacePixel(sdl, 1120, 719), 0u);
    // A whole frame writes its place only: the bars stay as they are.
    MarkSurface(sdl, 20, 360);
    ASSERT_EQ(presenter.Present(frame, nullptr), GFX_OK);
    EXPECT_EQ(SurfacePixel(sdl, 20, 360), 0xFFFFFFu);
    // An exposed window lost its pixels: the next frame paints everything.
    SDL_Event exposed {};
    exposed.type = SDL_WINDOWEVENT;
    exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
    exposed.window.windowID = SDL_GetWindowID(sdl);
    SDL_PushEvent(&exposed);
    ASSERT_EQ(presenter.Present(frame, nullptr), GFX_OK);
    EXPECT_EQ(SurfacePixel(sdl, 20, 360), 0u);
    // Another window's exposure is not this one's.
    MarkSurface(sdl, 20, 360);
    // The same event is reused with an id that differs from this window's, so the white mark must
    // survive the next Present.
    exposed.window.windowID = SDL_GetWindowID(sdl) + 1;
    SDL_PushEvent(&exposed);
    ASSERT_EQ(presenter.Present(frame, nullptr), GFX_OK);
    EXPECT_EQ(SurfacePixel(sdl, 20, 360), 0xFFFFFFu);
    // SDL's event queue belongs to the process, so leftovers of the pushed events are removed
    // before another test could read them.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST(SurfacePresenter, AChangedPartOfAScaledFrameIsWrittenAtEveryKernelLevel)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    ASSERT_TRUE(platform->GetWindows().StartVideo());
    WindowDesc desc;
    desc.mWidth = 1366;
    desc.mHeight = 768;
    std::unique_ptr<Window> window = platform->GetWindows().CreateWindow(desc);
    ASSERT_NE(window, nullptr);
    auto* sdl = static_cast<SDL_Window*>(window->NativeHandle());
    std::vector<uint16_t> pixels(800 * 600);
    // The factor is odd, so 65536 successive indexes give 65536 different values. With 480000
    // pixels, the frame contains every 16-bit value and so every 5-6-5 colour.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint16_t>(i * 40503u);
    DDFrame frame;
    frame.mPixels = reinterpret_cast<const uint8_t*>(pixels.data());
    frame.mPitch = 1600;
    frame.mWidth = 800;
    frame.mHeight = 600;
    frame.mFormat = DDPixelFormat::R5G6B5();
    frame.mFullScreen = true;
    // Runs from the scalar kernel up to and including the best level this machine reports, so how
    // many levels are covered depends on the processor.
    for (int level = FRAMEKERNEL_SCALAR; level <= BestFrameKernelLevel(); ++level) {
        SdlSurfacePresenter presenter(sdl);
        presenter.SetKernelLevel(static_cast<FrameKernelLevel>(level));
        // A colour left over from before would show wherever the first Present misses a pixel. The
        // bars must turn black too, which is why the new presenter of each level has to paint them
        // afresh.
        SDL_FillRect(SDL_GetWindowSurface(sdl), nullptr, 0x123456);
        ASSERT_EQ(presenter.Present(frame, nullptr), GFX_OK);
        // A part whose edges fall between vectors, then the whole frame
        // changed under a smaller part: only that part is written.
        const DDRect part { 13, 7, 411, 9 };
        // Inverting changes every bit of every pixel, in the memory the frame already points to. A
        // pixel written outside the part would therefore show its new value and be caught.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>(~pixels[i]);
        ASSERT_EQ(presenter.Present(frame, &part), GFX_OK);
        const FramePlacement& place = presenter.GetPlacement();
        const DDRect shown = place.WindowRectOf(part);
        for (int y = 0; y < 768; y += 1) {
            for (int x = 0; x < 1366; ++x) {
                const bool inPlace = x >= place.mX && x < place.mX + place.mWidth;
                // Outside the picture the window must be black, so zero stays the expected value
                // for the bars.
                uint32_t want = 0;
                if (inPlace) {
                    const int sx = place.mColumns[static_cast<size_t>(x - place.mX)];
                    // y can index the rows directly because the picture fills the full height of
                    // 768 and starts at row 0; x has to lose the left bar first.
                    const int sy = place.mRows[static_cast<size_t>(y)];
                    const bool changed = x >= shown.mLeft && x < shown.mRight && y >= shown.mTop && y < shown.mBottom;
                    uint32_t raw = pixels[static_cast<size_t>(sy) * 800 + static_cast<size_t>(sx)];
                    // Pixels outside the changed part must still show the first frame, and
                    // inverting the current value again gives it back. The cast drops the upper 16
                    // bits that the inversion sets.
                    if (!changed)
                        raw = static_cast<uint16_t>(~raw);
                    want = DDPixelToArgb(raw, DDPixelFormat::R5G6B5()) & 0xFFFFFF;
                }
                ASSERT_EQ(SurfacePixel(sdl, x, y), want) << "level " << level << " at " << x << "," << y;
            }
        }
        // Restores the first frame, so that the next level starts from the same pixels.
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<uint16_t>(~pixels[i]);
    }
}

} // namespace
