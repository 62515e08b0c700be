#include "DisplayFixture.h"

#include "framework/display/DDImage3D.h"
#include "framework/geometry/Matrix3.h"
#include "framework/graphics/Graphics.h"
#include "platform/gfx/DDFaults.h"

#include <gtest/gtest.h>

using namespace Kolvi;

namespace {

struct FormatCase {
    const char* mName;
    DDPixelFormat mFormat;
    uint32_t mKept; // the bits of each 8-bit channel the format keeps
};

const FormatCase kFormats[] = { { "32", DDPixelFormat::X8R8G8B8(), 0xFFFFFFu },
    { "565", DDPixelFormat::R5G6B5(), 0xF8FCF8u }, { "555", DDPixelFormat::X1R5G5B5(), 0xF8F8F8u } };

// The opaque pixel a surface of the format gives back for p.
uint32_t RoundTrip(uint32_t p, const FormatCase& format)
{
    return 0xFF000000u | (p & format.mKept);
}

// Records the fills the dispatcher asks for instead of drawing them.
class FillRecordingImage : public DDImage {
public:
    using DDImage::DDImage;
    std::vector<Rect> mFills;
    void FillRect(const Rect& rect, const Color&, int) override { mFills.push_back(rect); }
};

} // namespace

TEST(DDImage, ATranslucentImageNeverGetsASurface)
{
    DisplayFixture f;
    auto image = f.Image({ 0xFF102030, 0x80FFFFFF, 0xFF000000, 0x00000000 }, 2, 2);
    EXPECT_FALSE(image->CreateSurface());
    EXPECT_EQ(image->GetSurface(), nullptr);
    EXPECT_FALSE(image->LockSurface());
    // Fills, lines and blits go to the pixel copy.
    image->FillRect(Rect(0, 0, 1, 1), Color(255, 0, 0), DRAWMODE_NORMAL);
    image->DrawLine(0, 1, 1, 0, Color(0, 0, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFFFF0000u);
}

TEST(DDImage, AnOpaqueImageIsConvertedToTheDisplayFormat)
{
    const uint32_t expected[] = { 0x00123456u, 0x11AAu, 0x08CAu };
    for (size_t i = 0; i < 3; ++i) {
        DisplayFixture f(kFormats[i].mFormat);
        auto image = f.Filled(0xFF123456, 3, 2);
        ASSERT_TRUE(image->CreateSurface()) << kFormats[i].mName;
        EXPECT_TRUE(image->mWantSurface);
        EXPECT_EQ(SurfacePixel(image->mSurface, 2, 1), expected[i]) << kFormats[i].mName;
        DDColorKey key;
        EXPECT_TRUE(GfxFailed(image->mSurface->GetColorKey(COLOR_KEY_SRC_BLT, key)));
    }
}

TEST(DDImage, TheKeyIsTheFirstTransparentPixelUnlessAVisiblePixelUsesIt)
{
    struct Case {
        const char* mName;
        DDPixelFormat mFormat;
        std::vector<uint32_t> mPixels;
        uint32_t mKey;
    };
    const Case cases[] = {
        { "32 free", DDPixelFormat::X8R8G8B8(), { 0xFF000000, 0x00FF00FF, 0x00123456, 0xFFFFFFFF },
            0x00FF00FFu },
        { "32 taken", DDPixelFormat::X8R8G8B8(), { 0xFFFF00FF, 0x00FF00FF, 0xFF000000, 0xFF000001 }, 2u },
        { "565 free", DDPixelFormat::R5G6B5(), { 0xFF000000, 0x00FF00FF, 0xFFFFFFFF, 0xFFFFFFFF }, 0xF81Fu },
        // 0xFFF800F8 converts to the same 565 value as the transparent pixel.
        { "565 taken", DDPixelFormat::R5G6B5(), { 0xFFF800F8, 0x00FF00FF, 0xFF000000, 0xFF000000 }, 1u },
    };
    for (const Case& c : cases) {
        DisplayFixture f(c.mFormat);
        auto image = f.Image(c.mPixels, 2, 2);
        ASSERT_TRUE(image->CreateSurface()) << c.mName;
        DDColorKey key;
        ASSERT_FALSE(GfxFailed(image->mSurface->GetColorKey(COLOR_KEY_SRC_BLT, key))) << c.mName;
        EXPECT_EQ(key.mLow, c.mKey) << c.mName;
        EXPECT_EQ(key.mHigh, c.mKey) << c.mName;
        EXPECT_EQ(SurfacePixel(image->mSurface, 1, 0), c.mKey) << c.mName;
        EXPECT_NE(SurfacePixel(image->mSurface, 0, 0), c.mKey) << c.mName;
    }
}

TEST(DDImage, TransparentPixelsOfAKeyedImageStayTransparentInAHardwareBlit)
{
    DisplayFixture f(DDPixelFormat::R5G6B5());
    auto sprite = f.Image({ 0xFFF800F8, 0x00FF00FF, 0xFF0000FF, 0x00000000 }, 2, 2);
    ASSERT_TRUE(sprite->CreateSurface());
    auto dest = f.Filled(0xFF00FF00, 4, 4);
    ASSERT_TRUE(dest->CreateSurface());
    f.mAdapter->SetRecording(true);
    Graphics g(dest.get());
    g.DrawImage(sprite.get(), 1, 1);
    const std::vector<std::string> calls = f.mAdapter->TakeRecording();
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(calls.back().find("KEYSRC"), std::string::npos) << calls.back();
    EXPECT_EQ(SurfacePixel(dest->mSurface, 1, 1), 0xF81Fu);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 2, 1), 0x07E0u); // transparent: green stays
    EXPECT_EQ(SurfacePixel(dest->mSurface, 1, 2), 0x001Fu);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 2, 2), 0x07E0u);
    EXPECT_EQ(SurfacePixel(dest->mSurface, 0, 0), 0x07E0u);
    // The destination's surface is now the only copy of its pixels.
    EXPECT_EQ(dest->mBits, nullptr);
}

TEST(DDImage, A565ReadBackDropsTheLowBitsAndIsOpaque)
{
    DisplayFixture f(DDPixelFormat::R5G6B5());
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 64; ++i)
        pixels.push_back(0xFF000000u | (i * 0x041C27u & 0xFFFFFFu));
    pixels[0] = 0xFFFF0000u;
    auto image = f.Image(pixels, 8, 8);
    ASSERT_TRUE(image->CreateSurface());
    image->DeleteAllNonSurfaceData();
    ASSERT_EQ(image->mBits, nullptr);
    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0xFFF80000u); // red 31 reads back as 248
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t p = bits[i];
        EXPECT_EQ(p >> 24, 255u);
        EXPECT_EQ((p >> 16) & 7u, 0u);
        EXPECT_EQ((p >> 8) & 3u, 0u);
        EXPECT_EQ(p & 7u, 0u);
        EXPECT_EQ(p, 0xFF000000u | (pixels[i] & 0xF8FCF8u)) << i;
    }
    EXPECT_EQ(bits[64], MemoryImage::BITS_GUARD_WORD);
}

TEST(DDImage, AKeyedSurfaceReadsBackWithItsTransparency)
{
    for (const FormatCase& format : kFormats) {
        DisplayFixture f(format.mFormat);
        auto image = f.Image({ 0x00000000, 0xFF00FF00, 0xFFFFFFFF, 0x00ABCDEF }, 2, 2);
        ASSERT_TRUE(image->CreateSurface());
        image->DeleteAllNonSurfaceData();
        const uint32_t* bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[0], 0x00000000u) << format.mName;
        EXPECT_EQ(bits[1], RoundTrip(0xFF00FF00u, format)) << format.mName;
        EXPECT_EQ(bits[2], RoundTrip(0xFFFFFFFFu, format)) << format.mName;
        EXPECT_EQ(bits[3], 0x00000000u) << format.mName;
    }
}

TEST(DDImage, AnImagePurgedToAKeyedSurfaceKeepsItsTransparencyAcrossADisplayReset)
{
    DisplayFixture f(DDPixelFormat::R5G6B5());
    auto image = f.Image({ 0x00000000, 0xFFF80000, 0xFF0000F8, 0x00000000 }, 2, 2);
    image->mWantSurface = true;
    image->PurgeBits();
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_TRUE(image->mPurged);

    // What the application does around a reset of the display.
    image->DeleteNativeData();
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    ASSERT_EQ(f.mDisplay->Init(f.mWindow.get(), true), 0);
    image->ReInit();
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_TRUE(image->mHasTrans);

    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0x00000000u);
    EXPECT_EQ(bits[1], 0xFFF80000u);
    EXPECT_EQ(bits[2], 0xFF0000F8u);
    EXPECT_EQ(bits[3], 0x00000000u);
}

TEST(DDImage, TwoLocksAndTwoUnlocksUnlockOnceAtTheSecond)
{
    DisplayFixture f;
    auto image = f.Filled(0xFF808080, 4, 4);
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 2);
    ASSERT_NE(image->mLockedSurfaceDesc.mBits, nullptr);
    EXPECT_EQ(image->mLockedSurfaceDesc.mBitsPerPixel, 32);
    EXPECT_GT(image->mLockedSurfaceDesc.mPitch, 4 * 4);

    DDSurfaceDesc desc;
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mLockCount, 1);
    // Still locked by this thread: a second lock is refused.
    EXPECT_EQ(image->mSurface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_ERR_SURFACE_BUSY);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_EQ(image->mLockCount, 0);
    ASSERT_EQ(image->mSurface->Lock(nullptr, desc, SURFACE_LOCK_WAIT), GFX_OK);
    image->mSurface->Unlock(nullptr);
    // A stray unlock does not count below zero.
    EXPECT_FALSE(image->UnlockSurface());
    EXPECT_EQ(image->mLockCount, 0);
}

TEST(DDImage, AFailedLockLeavesTheCountAlone)
{
    DisplayFixture f;
    auto image = f.Filled(0xFF808080, 4, 4);
    ASSERT_TRUE(image->CreateSurface());
    f.mAdapter->GetFaults().Inject(DDCALL_LOCK, GFX_ERR_SURFACE_LOST);
    EXPECT_FALSE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 0);
    // A surface that cannot be locked gives no pixels.
    image->DeleteAllNonSurfaceData();
    EXPECT_EQ(image->GetBits(), nullptr);
}

TEST(DDImage, AStraightLineOnTheSurfaceBecomesAOnePixelFill)
{
    DisplayFixture f;
    FillRecordingImage image(f.mDisplay.get());
    const std::vector<uint32_t> pixels(16 * 16, 0xFF000000u);
    image.SetBits(pixels.data(), 16, 16);
    image.DrawLine(3.7, 5, 10.2, 5, Color::White, DRAWMODE_NORMAL);
    image.DrawLine(4.5, 9.8, 4.5, 2.2, Color::White, DRAWMODE_NORMAL);
    ASSERT_EQ(image.mFills.size(), 2u);
    EXPECT_EQ(image.mFills[0], Rect(3, 5, 8, 1));
    EXPECT_EQ(image.mFills[1], Rect(4, 2, 1, 8));
}

TEST(DDImage, SurfaceDrawingKeepsThePixelCopyWhenNoSurfaceHoldsThePixels)
{
    DisplayFixture f;
    auto image = f.Filled(0xFF112233, 4, 4);
    f.mAdapter->GetFaults().Inject(DDCALL_CREATE_SURFACE, GFX_ERR_OUT_OF_MEMORY);
    image->FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0), DRAWMODE_NORMAL);
    image->DrawLine(0, 0, 3, 2, Color(255, 0, 0), DRAWMODE_NORMAL);
    Graphics(image.get()).DrawImage(f.Filled(0xFFFFFFFF, 2, 2).get(), 0, 0);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[15], 0xFF112233u);
}

TEST(DDImage, SurfaceDrawingMakesTheSurfaceTheOnlyCopy)
{
    for (const FormatCase& format : kFormats) {
        DisplayFixture f(format.mFormat);
        auto image = f.Filled(0xFF000000, 4, 4);
        image->FillRect(Rect(1, 1, 2, 2), Color(255, 255, 255), DRAWMODE_NORMAL);
        ASSERT_NE(image->mSurface, nullptr) << format.mName;
        EXPECT_EQ(image->mBits, nullptr) << format.mName;
        const uint32_t* bits = image->GetBits();
        ASSERT_NE(bits, nullptr);
        EXPECT_EQ(bits[0], 0xFF000000u) << format.mName;
        EXPECT_GT(bits[5] & 0xFFFFFFu, 0xF0F0F0u) << format.mName; // filled near white
    }
}

TEST(DDImage, ChangingThePixelCopyDropsTheSurfaceWithoutReadingIt)
{
    DisplayFixture f;
    auto image = f.Filled(0xFF000000, 4, 4);
    ASSERT_TRUE(image->CreateSurface());
    image->Clear();
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits[0], 0u);
    // Without a surface the alpha analysis runs again: now all transparent.
    image->AnalyzeAlpha();
    EXPECT_TRUE(image->mHasTrans);
    // With a surface the flags stay as they were when it was made.
    auto opaque = f.Filled(0xFF000000, 2, 2);
    ASSERT_TRUE(opaque->CreateSurface());
    opaque->mBits[0] = 0;
    opaque->mNeedAlphaScan = true;
    opaque->AnalyzeAlpha();
    EXPECT_FALSE(opaque->mHasTrans);
}

TEST(DDImage, CreateSetsTheSizeAndDropsEverything)
{
    DisplayFixture f;
    auto image = f.Filled(0xFF000000, 4, 4);
    ASSERT_TRUE(image->CreateSurface());
    image->Create(3, 2);
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->mHeight, 2);
}

TEST(DDImage, SetVideoMemoryMovesTheNextSurfaceOnlyWhenTheValueChanges)
{
    DisplayFixture f;
    auto image = f.Filled(0xFF445566, 4, 4);
    ASSERT_TRUE(image->CreateSurface());
    DDSurface* first = image->mSurface;
    image->SetVideoMemory(false);
    EXPECT_EQ(image->mSurface, first);
    image->DeleteAllNonSurfaceData();
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF445566u);
    ASSERT_TRUE(image->CreateSurface());
    EXPECT_NE(image->mSurface->GetCaps() & SURFACE_CAPS_VIDEO_MEMORY, 0u);
}

TEST(DDImage, PalettizingReleasesTheSurface)
{
    DisplayFixture f;
    auto image = f.Image({ 0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF }, 2, 2);
    ASSERT_TRUE(image->CreateSurface());
    image->DeleteAllNonSurfaceData();
    EXPECT_TRUE(image->Palettize());
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mPalette, nullptr);
    // A palette image makes its surface from its pixels again.
    ASSERT_TRUE(image->CreateSurface());
    EXPECT_EQ(SurfacePixel(image->mSurface, 1, 0), 0x00FFFFFFu);
}

TEST(DDImage, AnAttachedSurfaceIsLeftAloneByTheDroppingOperations)
{
    DisplayFixture f;
    DDImage* screen = f.mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->mSurfaceAttached);
    EXPECT_EQ(screen->mWidth, 64);
    EXPECT_EQ(screen->mHeight, 48);
    DDSurface* surface = screen->mSurface;
    screen->DeleteNativeData();
    screen->DeleteExtraBuffers();
    screen->PurgeBits();
    EXPECT_EQ(screen->mSurface, surface);
}

TEST(DDImage, AnUnreadableSurfaceGivesNullAndItsUsersDrawNothing)
{
    DisplayFixture f;
    auto source = f.Filled(0xFFFFFFFF, 4, 4);
    ASSERT_TRUE(source->CreateSurface());
    source->DeleteAllNonSurfaceData();
    source->mVideoMemoryOnly = true;
    EXPECT_EQ(source->GetBits(), nullptr);

    MemoryImage memory;
    std::vector<uint32_t> black(16, 0xFF000000u);
    memory.SetBits(black.data(), 4, 4);
    Graphics g(&memory);
    g.DrawImage(source.get(), 0, 0);
    g.DrawImageStretched(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2));
    g.DrawImageRotated(source.get(), 0.0f, 0.0f, 0.5, nullptr);
    EXPECT_EQ(memory.GetBits()[5], 0xFF000000u);
    EXPECT_FALSE(source->Palettize());
    source->Clear();
}

TEST(DDImage, OnlyTheAcceleratedDrawSurfaceCountsAsThreeD)
{
    DisplayFixture f;
    MemoryImage memory;
    EXPECT_FALSE(IsDDImage3D(&memory));
    DDImage* screen = f.mDisplay->GetScreenImage();
    EXPECT_FALSE(IsDDImage3D(screen));
    f.mDisplay->mIs3D = true;
    EXPECT_TRUE(screen->Check3D());
    EXPECT_TRUE(IsDDImage3D(screen));
    EXPECT_FALSE(screen->LockSurface());
    EXPECT_FALSE(screen->UnlockSurface());
    auto other = f.Filled(0xFF000000, 2, 2);
    ASSERT_TRUE(other->CreateSurface());
    EXPECT_FALSE(other->Check3D());
    f.mDisplay->mIs3D = false;
}

TEST(DDImage, RegistersWithItsDisplayAndItsHost)
{
    DisplayFixture f;
    DDImage* raw = nullptr;
    {
        auto image = f.Filled(0xFF000000, 2, 2);
        raw = image.get();
        EXPECT_EQ(f.mDisplay->mDDImageSet.count(raw), 1u);
        EXPECT_EQ(f.mApp->mImageSet.count(raw), 1u);
        EXPECT_EQ(image->mApp, f.mApp.get());
    }
    EXPECT_EQ(f.mDisplay->mDDImageSet.count(raw), 0u);
    EXPECT_EQ(f.mApp->mImageSet.count(raw), 0u);
}

TEST(DDImage, MatrixAndTriangleDrawingGoesOntoTheSurfaceInItsFormat)
{
    for (const FormatCase& format : kFormats) {
        DisplayFixture f(format.mFormat);
        auto dest = f.Filled(0xFF000000, 16, 16);
        auto red = f.Filled(0xFFFF0000, 4, 4);
        Matrix3 identity;
        identity.LoadIdentity();
        // Centred on (8, 8): covers 6..9.
        dest->BlitMatrix(red.get(), 8, 8, identity, Rect(0, 0, 16, 16), Color::White, DRAWMODE_NORMAL,
            Rect(0, 0, 4, 4), false);
        ASSERT_NE(dest->mSurface, nullptr) << format.mName;
        EXPECT_EQ(dest->mBits, nullptr) << format.mName;
        const uint32_t* bits = dest->GetBits();
        EXPECT_EQ(bits[8 * 16 + 8], 0xFFF80000u | (0xFF0000u & format.mKept)) << format.mName;
        EXPECT_EQ(bits[0], 0xFF000000u) << format.mName;

        const TriVertex triangle[1][3]
            = { { { 0, 0, 0, 0, 0xFF0000FFu }, { 8, 0, 0, 0, 0xFF0000FFu }, { 0, 8, 0, 0, 0xFF0000FFu } } };
        dest->BlitTriangles(
            nullptr, triangle, 1, Rect(0, 0, 16, 16), Color::White, DRAWMODE_NORMAL, 0, 0, false);
        EXPECT_EQ(dest->mBits, nullptr);
        EXPECT_EQ(dest->GetBits()[1 * 16 + 1], 0xFF000000u | (0x0000FFu & format.mKept)) << format.mName;
    }
}

namespace {

// Records what reaches the 3D side.
struct Recording3D : DDImage3D {
    std::vector<std::string> mCalls;
    Recording3D() { DDImage3D::Set(this); }
    ~Recording3D() override { DDImage3D::Set(nullptr); }

    void FillRect(DDImage&, const Rect&, const Color&, int) override { mCalls.push_back("FillRect"); }
    void DrawLine(DDImage&, double, double, double, double, const Color&, int) override
    {
        mCalls.push_back("DrawLine");
    }
    void FillPolygon(DDImage&, const Point*, int, const Rect*, const Color&, int, int, int) override
    {
        mCalls.push_back("FillPolygon");
    }
    void Blt(DDImage&, Image*, float x, float y, const Rect&, const Color&, int, bool linear) override
    {
        mCalls.push_back("Blt " + std::to_string(static_cast<int>(x)) + " "
            + std::to_string(static_cast<int>(y)) + (linear ? " linear" : ""));
    }
    void BltF(DDImage&, Image*, float, float, const Rect&, const Rect&, const Color&, int) override
    {
        mCalls.push_back("BltF");
    }
    void BltTwoTextures(DDImage&, Image*, float, float, const Rect&, const Color&, int, bool, Image*, float,
        float, float, float, int) override
    {
        mCalls.push_back("BltTwoTextures");
    }
};

} // namespace

TEST(DDImage, OnTheThreeDScreenOnlyAPlainWhiteBlitOfASurfaceImageStaysADirectDrawBlit)
{
    DisplayFixture f;
    Recording3D recorder;
    DDImage* screen = f.mDisplay->GetScreenImage();
    auto sprite = f.Filled(0xFF00FF00, 4, 4);
    ASSERT_TRUE(sprite->CreateSurface());
    f.mDisplay->mIs3D = true;
    f.mAdapter->SetRecording(true);

    screen->Blit(sprite.get(), 2, 3, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    const std::vector<std::string> blits = f.mAdapter->TakeRecording();
    ASSERT_EQ(blits.size(), 1u);
    EXPECT_EQ(blits[0].rfind("Blt ", 0), 0u) << blits[0];
    EXPECT_TRUE(recorder.mCalls.empty());

    screen->Blit(sprite.get(), 2, 3, Rect(0, 0, 4, 4), Color(255, 255, 255, 254), DRAWMODE_NORMAL);
    screen->Blit(sprite.get(), 2, 3, Rect(0, 0, 4, 4), Color::White, DRAWMODE_ADDITIVE);
    auto memoryOnly = f.Filled(0xFF00FF00, 4, 4);
    screen->Blit(memoryOnly.get(), 1, 1, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(f.mAdapter->TakeRecording().empty());
    EXPECT_EQ(recorder.mCalls, (std::vector<std::string> { "Blt 2 3", "Blt 2 3", "Blt 1 1" }));

    recorder.mCalls.clear();
    screen->FillRect(Rect(0, 0, 4, 4), Color::Black, DRAWMODE_NORMAL);
    screen->DrawLine(0, 0, 5, 5, Color::Black, DRAWMODE_NORMAL);
    EXPECT_TRUE(screen->FillPolygon(nullptr, 0, Rect(0, 0, 4, 4), Color::Black, DRAWMODE_NORMAL, 0, 0));
    // The sub-pixel blit: whole, cut by the clip, or clipped away.
    screen->BlitSubpixel(sprite.get(), 1.5f, 2.5f, Rect(0, 0, 4, 4), Rect(0, 0, 64, 48), Color::White, 0);
    screen->BlitSubpixel(sprite.get(), 1.5f, 2.5f, Rect(0, 0, 4, 4), Rect(0, 0, 3, 48), Color::White, 0);
    screen->BlitSubpixel(sprite.get(), 1.5f, 2.5f, Rect(0, 0, 4, 4), Rect(20, 20, 3, 3), Color::White, 0);
    screen->BlitTwoTextures(
        sprite.get(), 0, 0, Rect(0, 0, 4, 4), Color::White, 0, sprite.get(), 0, 0, 1, 1, 0);
    EXPECT_EQ(recorder.mCalls,
        (std::vector<std::string> {
            "FillRect", "DrawLine", "FillPolygon", "Blt 1 2 linear", "BltF", "BltTwoTextures" }));
    f.mDisplay->mIs3D = false;
    EXPECT_FALSE(screen->FillPolygon(nullptr, 0, Rect(0, 0, 4, 4), Color::Black, DRAWMODE_NORMAL, 0, 0));
}

TEST(DDImage, WithoutADisplayAnImageDrawsInMemory)
{
    DisplayFixture f;
    DDImage image(nullptr, f.mApp.get());
    const std::vector<uint32_t> black(8 * 8, 0xFF000000u);
    image.SetBits(black.data(), 8, 8);
    EXPECT_FALSE(image.CreateSurface());
    image.FillRect(Rect(0, 0, 2, 2), Color(255, 0, 0), DRAWMODE_NORMAL);
    EXPECT_EQ(image.GetBits()[0], 0xFFFF0000u);
    MemoryImage white;
    const std::vector<uint32_t> whites(4, 0xFFFFFFFFu);
    white.SetBits(whites.data(), 2, 2);
    image.BlitStretched(
        &white, Rect(4, 4, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, true);
    EXPECT_EQ(image.GetBits()[7 * 8 + 7] & 0xF0F0F0u, 0xF0F0F0u);
    image.BlitRotated(
        &white, 2, 4, Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL, 0.0, 0, 0);
    EXPECT_EQ(image.mSurface, nullptr);
    EXPECT_NE(image.mBits, nullptr);
    EXPECT_EQ(image.mApp, f.mApp.get());
}
