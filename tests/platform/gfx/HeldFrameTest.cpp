#include "GfxTestSupport.h"

#include <memory>
#include <utility>

using namespace Kolvi;
using KolviTest::Held;
using KolviTest::PaintSurface;
using KolviTest::ReadPixel;

// The surfaces' side of held frames, with a stand-in 3D device on the fake
// adapter: its pixels are one colour that only a read-back puts in memory,
// and a copy to the screen surfaces makes a held frame. The recording screen
// cannot show held frames: it gets the memory, with the held pixels in it.

namespace {

void FillRect(const DDSurfaceMemory& memory, const DDRect& rect, uint32_t color)
{
    for (int y = rect.mTop; y < rect.mBottom; ++y) {
        for (int x = rect.mLeft; x < rect.mRight; ++x)
            std::memcpy(memory.mPixels + static_cast<size_t>(y) * memory.mPitch + x * 4, &color, 4);
    }
}

class TestHeldFrame : public DDHeldFrame {
public:
    explicit TestHeldFrame(int* writes)
        : mWrites(writes)
    {
    }
    bool WriteTo(const DDSurfaceMemory& memory) override
    {
        ++*mWrites;
        for (const auto& [rect, color] : mRects)
            FillRect(memory, rect, color);
        return true;
    }
    bool Within(const DDRect& area) const override
    {
        for (const auto& kept : mRects) {
            const DDRect& rect = kept.first;
            if (rect.mLeft < area.mLeft || rect.mTop < area.mTop || rect.mRight > area.mRight
                || rect.mBottom > area.mBottom)
                return false;
        }
        return true;
    }
    std::vector<std::pair<DDRect, uint32_t>> mRects;

private:
    int* mWrites;
};

class TestDevice : public DDSurfaceSync {
public:
    uint32_t mColor = 0x00C08040;
    bool mNewer = true;
    int mReadBacks = 0;
    int mCopies = 0;
    int mHeldWrites = 0;

    void BeforeMemoryAccess(const DDSurfaceMemory& memory) override
    {
        if (!mNewer)
            return;
        FillRect(memory, { 0, 0, memory.mWidth, memory.mHeight }, mColor);
        ++mReadBacks;
        mNewer = false;
    }
    void AfterMemoryWrite() override { }
    bool CopyToHeldFrame(
        std::shared_ptr<DDHeldFrame>& held, const DDSurfaceMemory&, const DDRect&, const DDRect& to) override
    {
        if (!mNewer)
            return false;
        ++mCopies;
        if (!held)
            held = std::make_shared<TestHeldFrame>(&mHeldWrites);
        static_cast<TestHeldFrame*>(held.get())->mRects.emplace_back(to, mColor);
        return true;
    }
};

class HeldFrameTest : public KolviTest::GfxTest {
protected:
    TestDevice mSync;
    Held<DDSurface> mPrimary;
    Held<DDSurface> mBack;
    Held<DDSurface> mTarget;
    Held<DDSurface> mPlain;

    void Make(bool windowed)
    {
        MakeDevice(windowed, 64, 48);
        if (!windowed) {
            ASSERT_EQ(mDevice->SetDisplayMode(64, 48, 32), GFX_OK);
        }
        ASSERT_EQ(MakePrimary(mPrimary, !windowed), GFX_OK);
        if (!windowed) {
            ASSERT_EQ(mPrimary->GetAttachedSurface(SURFACE_CAPS_BACK_BUFFER, mBack.Out()), GFX_OK);
        }
        const DDPixelFormat format = DDPixelFormat::X8R8G8B8();
        ASSERT_EQ(MakeSurface(mTarget, 32, 16, &format), GFX_OK);
        ASSERT_EQ(MakeSurface(mPlain, 32, 16, &format), GFX_OK);
        PaintSurface(mPlain.Get(), [](int, int) { return 0x00112233u; });
        mTarget->SetSync(&mSync);
    }

    void TearDown() override
    {
        if (mTarget.Get() != nullptr)
            mTarget->SetSync(nullptr);
    }
};

} // namespace

TEST_F(HeldFrameTest, ACopyToTheWindowedPrimaryTakesNoReadBackAndShowsTheDevicePixels)
{
    Make(true);
    const int presents = Screen()->GetPresentCount();
    DDBltFx fx;
    const DDRect dest { 10, 20, 42, 36 };
    ASSERT_EQ(mPrimary->Blt(&dest, mTarget.Get(), nullptr, BLIT_WAIT, &fx), GFX_OK);
    EXPECT_EQ(mSync.mCopies, 1);
    EXPECT_EQ(mSync.mReadBacks, 0);
    EXPECT_EQ(mSync.mHeldWrites, 1); // the recording screen shows memory
    EXPECT_EQ(Screen()->GetPresentCount(), presents + 1);
    const std::vector<uint32_t>& shown = Screen()->GetPixels();
    ASSERT_EQ(shown.size(), 64u * 48u);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 10 && x < 42 && y >= 20 && y < 36;
            ASSERT_EQ(shown[static_cast<size_t>(y) * 64 + x], inside ? 0xFFC08040u : 0xFF000000u)
                << x << "," << y;
        }
    }
    EXPECT_EQ(ReadPixel(mPrimary.Get(), 10, 20), 0x00C08040u);
    EXPECT_EQ(mSync.mHeldWrites, 1);
    // The device's memory was never needed.
    EXPECT_EQ(mSync.mReadBacks, 0);
}

TEST_F(HeldFrameTest, TheBackBufferKeepsItsHeldFrameUntilTheFlipShowsIt)
{
    Make(false);
    DDBltFx fx;
    const DDRect dest { 0, 0, 32, 16 };
    ASSERT_EQ(mBack->Blt(&dest, mTarget.Get(), nullptr, BLIT_WAIT, &fx), GFX_OK);
    EXPECT_EQ(mSync.mCopies, 1);
    EXPECT_EQ(mSync.mHeldWrites, 0);
    ASSERT_EQ(mPrimary->Flip(nullptr, FLIP_WAIT), GFX_OK);
    EXPECT_EQ(mSync.mHeldWrites, 1);
    EXPECT_EQ(Screen()->GetPixels()[0], 0xFFC08040u);
    EXPECT_EQ(Screen()->GetPixels()[32], 0xFF000000u);
    // The old front buffer came back without held pixels.
    EXPECT_EQ(ReadPixel(mBack.Get(), 0, 0), 0u);
    EXPECT_EQ(mSync.mHeldWrites, 1);
    EXPECT_EQ(mSync.mReadBacks, 0);
}

// What a later blit onto a back buffer with held pixels does with them:
// dropped unread when it covers them all, written first otherwise.
TEST_F(HeldFrameTest, ABlitOverAllTheHeldPixelsDropsThemUnread)
{
    struct Case {
        DDRect mDest;
        uint32_t mFlags;
        int mHeldWrites;
        uint32_t mCorner; // pixel (4, 4) afterwards
    };
    const Case cases[] = {
        { { 0, 0, 32, 16 }, BLIT_WAIT, 0, 0x00112233u },
        { { 2, 2, 34, 18 }, BLIT_WAIT, 1, 0x00112233u },
        { { 8, 8, 40, 24 }, BLIT_WAIT, 1, 0x00C08040u },
        { { 0, 0, 32, 16 }, BLIT_WAIT | BLIT_KEY_SRC, 1, 0x00C08040u },
    };
    Make(false);
    DDColorKey key { 0x00112233u, 0x00112233u };
    ASSERT_EQ(mPlain->SetColorKey(COLOR_KEY_SRC_BLT, &key), GFX_OK);
    for (const Case& c : cases) {
        mSync.mNewer = true;
        mSync.mHeldWrites = 0;
        DDBltFx fx;
        const DDRect held { 0, 0, 32, 16 };
        ASSERT_EQ(mBack->Blt(&held, mTarget.Get(), nullptr, BLIT_WAIT, &fx), GFX_OK);
        ASSERT_EQ(mBack->Blt(&c.mDest, mPlain.Get(), nullptr, c.mFlags, &fx), GFX_OK);
        EXPECT_EQ(mSync.mHeldWrites, c.mHeldWrites) << c.mDest.mLeft << "," << c.mDest.mTop;
        EXPECT_EQ(ReadPixel(mBack.Get(), 4, 4), c.mCorner) << c.mDest.mLeft << "," << c.mDest.mTop;
    }
}

// Only a plain, whole copy of a device's newer pixels onto a shown surface
// becomes held; everything else reads the device back as before.
TEST_F(HeldFrameTest, OtherBlitsReadTheDeviceBack)
{
    struct Case {
        const char* mName;
        DDRect mSource;
        DDRect mDest;
        uint32_t mFlags;
        bool mToPlain; // onto an offscreen surface rather than the primary
        bool mNewer; // the device drew since its last read-back
    };
    const Case cases[] = {
        { "keyed", { 0, 0, 32, 16 }, { 0, 0, 32, 16 }, BLIT_WAIT | BLIT_KEY_SRC, false, true },
        { "stretched", { 0, 0, 16, 16 }, { 0, 0, 32, 16 }, BLIT_WAIT, false, true },
        { "offscreen", { 0, 0, 32, 16 }, { 0, 0, 32, 16 }, BLIT_WAIT, true, true },
        { "memory as new", { 0, 0, 32, 16 }, { 0, 0, 32, 16 }, BLIT_WAIT, false, false },
    };
    Make(true);
    DDColorKey key { 0x00FFFFFFu, 0x00FFFFFFu };
    ASSERT_EQ(mTarget->SetColorKey(COLOR_KEY_SRC_BLT, &key), GFX_OK);
    for (const Case& c : cases) {
        mSync.mNewer = c.mNewer;
        mSync.mReadBacks = 0;
        mSync.mCopies = 0;
        DDBltFx fx;
        DDSurface* dest = c.mToPlain ? mPlain.Get() : mPrimary.Get();
        ASSERT_EQ(dest->Blt(&c.mDest, mTarget.Get(), &c.mSource, c.mFlags, &fx), GFX_OK) << c.mName;
        EXPECT_EQ(mSync.mCopies, 0) << c.mName;
        EXPECT_EQ(mSync.mReadBacks, c.mNewer ? 1 : 0) << c.mName;
        EXPECT_EQ(ReadPixel(dest, 20, 4), 0x00C08040u) << c.mName;
    }
}
