/*
 * Checks how the application turns image files into images: shared entries looked up by name and
 * variant, their release, and copies that are not shared. Most tests write a small PNG file into a
 * temporary folder, ask an application on a fake platform for it, and compare the handles, table
 * entries and pixels that come back. Two tests run real threads and hold the file read at a gate,
 * so that the order is fixed: one thread starts reading, another begins to wait, then the read
 * goes on. A colour conversion test stands apart from the rest.
 */
#include "AppTestSupport.h"

#include "framework/display/DDImage.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/resources/ResourceManager.h"
#include "framework/util/StringUtil.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Kolvi;
using namespace KolviTest;

// The first two cases show the rounding: the highest and lowest channels add up to twice the
// lightness, so 127 gives 0xFE + 0x00 = 254 and 128 gives 0xFF + 0x01 = 256. With saturation 0 the
// hue has no effect: hues 0 and 170 both give 200 = 0xC8 in the three channels.
TEST(HSLToRGB, GivesTheDocumentedColours)
{
    struct Case {
        int mHue, mSaturation, mLightness;
        uint32_t mColor;
    };
    for (const Case& c : { Case { 0, 255, 127, 0xFFFE0000u }, Case { 0, 255, 128, 0xFFFF0101u },
             Case { 0, 0, 200, 0xFFC8C8C8u }, Case { 170, 0, 200, 0xFFC8C8C8u },
             Case { 255, 0, 0, 0xFF000000u },
             // Sextants 1 to 5 at full saturation and half lightness; 85 and 255
             // overshoot their falling channel, which stops at 0.
             Case { 43, 255, 128, 0xFFF9FF01u }, Case { 85, 255, 128, 0xFF00FF01u },
             Case { 128, 255, 128, 0xFF01FFFFu }, Case { 171, 255, 128, 0xFF0601FFu },
             Case { 213, 255, 128, 0xFFFF01FFu }, Case { 255, 255, 128, 0xFFFF0103u } }) {
        EXPECT_EQ(KolviAppBase::HSLToRGB(c.mHue, c.mSaturation, c.mLightness), c.mColor)
            << c.mHue << " " << c.mSaturation << " " << c.mLightness;
    }
}

namespace {

// An application with a fake display, and a folder with one 3 x 2 PNG file.
struct SharedFixture : AppFixture {
    KolviTest::TempDir mDir;
    std::string mFile;

    SharedFixture()
    {
        ImageLib::Image png(3, 2);
        // The six pixels are opaque and all different, so a value tells which pixel it came from:
        // pixel 1 is 0xFF102030 and pixel 5 is 0xFF50A0F0.
        for (int i = 0; i < 6; ++i)
            png.mPixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x102030);
        mFile = mDir.File("picture.png");
        EXPECT_TRUE(ImageLib::WritePNG(mFile, &png));
    }
};

} // namespace

TEST(SharedImages, NamesDifferingOnlyInCaseShareAnImagePerVariant)
{
    SharedFixture f;
    bool isNew = false;
    ImageHandle first = f.mApp->AcquireSharedImage(f.mFile, "", &isNew);
    EXPECT_TRUE(isNew);
    ASSERT_NE(first.GetSharedImage(), nullptr);
    EXPECT_EQ(first.GetSharedImage()->mWidth, 3);
    EXPECT_EQ(first.GetSharedImage()->GetBits()[1], 0xFF102030u);
    EXPECT_NE(dynamic_cast<DDImage*>(first.GetSharedImage()), nullptr);

    std::string upper = f.mFile;
    // Puts the file name in capitals, from the character after the last slash; the folder part
    // keeps its spelling. The cast is needed because std::toupper is undefined for negative
    // values, which a plain char can hold.
    for (size_t i = upper.rfind('/') + 1; i < upper.size(); ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(upper[i])));
    // The table ignores the case (the file itself was read once, under its
    // own name).
    ImageHandle same = f.mApp->AcquireSharedImage(upper, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(same.GetSharedImage(), first.GetSharedImage());
    EXPECT_EQ(f.mApp->mSharedImageMap.count({ StringToUpper(upper), "" }), 1u);

    ImageHandle variant = f.mApp->AcquireSharedImage(f.mFile, "small", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(variant.GetSharedImage(), first.GetSharedImage());
    ImageHandle variantUpper = f.mApp->AcquireSharedImage(f.mFile, "SMALL", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(variantUpper.GetSharedImage(), variant.GetSharedImage());
    // The handles first and same hold this entry. The two variant handles count on an entry of
    // their own.
    EXPECT_EQ(first.mSharedImage->mUseCount, 2);
}

// A failed load still leaves its entry in the table. The second request finds that entry and
// reports isNew as false, so callers must check GetSharedImage() for null rather than rely on
// isNew.
TEST(SharedImages, AMissingFileGivesAnEntryWithoutAnImage)
{
    SharedFixture f;
    bool isNew = false;
    ImageHandle first = f.mApp->AcquireSharedImage(f.mDir.File("missing.png"), "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first.GetSharedImage(), nullptr);
    ImageHandle second = f.mApp->AcquireSharedImage(f.mDir.File("MISSING.PNG"), "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(second.GetSharedImage(), nullptr);
    EXPECT_EQ(second.mSharedImage, first.mSharedImage);
}

TEST(SharedImages, AnImageReleasedByItsLastHandleGoesAtTheNextUpdate)
{
    SharedFixture f;
    // Kept as a bare address to look up in mImageSet. It must not be dereferenced after
    // UpdateTick, because the image is gone by then.
    MemoryImage* image = nullptr;
    {
        ImageHandle handle = f.mApp->AcquireSharedImage(f.mFile, "", nullptr);
        image = handle.GetSharedImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(f.mApp->mImageSet.count(image), 1u);
    }
    EXPECT_TRUE(f.mApp->mCleanupSharedImages);
    EXPECT_EQ(f.mApp->mSharedImageMap.size(), 1u);
    EXPECT_EQ(f.mApp->mImageSet.count(image), 1u);
    f.mApp->UpdateTick();
    EXPECT_TRUE(f.mApp->mSharedImageMap.empty());
    EXPECT_EQ(f.mApp->mImageSet.count(image), 0u);
    EXPECT_FALSE(f.mApp->mCleanupSharedImages);
}

// The file behind the name exists and is 3 x 2, so a size of 0 x 0 shows that it was not read.
TEST(SharedImages, ABangNameGivesAnEmptyImageThatIsNotLoaded)
{
    SharedFixture f;
    bool isNew = false;
    ImageHandle handle = f.mApp->AcquireSharedImage("!" + f.mFile, "", &isNew);
    EXPECT_TRUE(isNew);
    auto* image = dynamic_cast<DDImage*>(handle.GetSharedImage());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 0);
    EXPECT_EQ(image->mHeight, 0);
    EXPECT_EQ(image->mApp, f.mApp);
}

namespace {

// Holds the first acquirer's file read until the test releases it, and tells
// when some acquirer has started waiting for an image.
struct SlowApp : TestApp {
    // Guards the three flags below. They go from false to true and stay there, so a thread that
    // checks late still sees what happened.
    std::mutex mGate;
    std::condition_variable mChanged;
    bool mReading = false;
    bool mWaiting = false;
    bool mRelease = false;

    // Reports the read, then blocks the calling thread until mRelease is set. The gate is unlocked
    // before the real load, so other threads can use the flags meanwhile. As mRelease stays set,
    // later loads pass straight through.
    DDImage* LoadImageFile(const std::string& path, bool commitBits) override
    {
        std::unique_lock<std::mutex> lock(mGate);
        mReading = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mRelease; });
        lock.unlock();
        return TestApp::LoadImageFile(path, commitBits);
    }
    // The lock must end before the base call, which blocks until the image is stored. Holding it
    // there would deadlock: ReleaseWhenWaiting could not take mGate to set mRelease, and the
    // loader would never get to store the image.
    void WaitForSharedImage(const ImageHandle& handle) override
    {
        {
            std::lock_guard<std::mutex> lock(mGate);
            mWaiting = true;
            mChanged.notify_all();
        }
        TestApp::WaitForSharedImage(handle);
    }
    void AwaitReading()
    {
        std::unique_lock<std::mutex> lock(mGate);
        mChanged.wait(lock, [this] { return mReading; });
    }
    // Lets the file read go on once someone waits for the image.
    void ReleaseWhenWaiting()
    {
        std::unique_lock<std::mutex> lock(mGate);
        mChanged.wait(lock, [this] { return mWaiting; });
        mRelease = true;
        mChanged.notify_all();
    }
};

} // namespace

TEST(SharedImages, ASecondAcquirerWaitsUntilTheImageIsStored)
{
    // The first acquirer's file read is held until the second acquirer has
    // its handle and has started waiting.
    ScopedFakePlatform platform(5000);
    KolviTest::TempDir dir;
    ImageLib::Image png(2, 2);
    const std::string file = dir.File("slow.png");
    ASSERT_TRUE(ImageLib::WritePNG(file, &png));
    SlowApp app;
    app.Init();

    ImageHandle first;
    std::thread loader([&] { first = app.AcquireSharedImage(file, "", nullptr); });
    app.AwaitReading();
    bool isNew = true;
    ImageHandle second = app.AcquireSharedImage(file, "", &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(second.GetSharedImage(), nullptr); // not stored yet
    // The main thread is about to block in WaitForSharedImage, so the release has to come from a
    // third thread.
    std::thread releaser([&] { app.ReleaseWhenWaiting(); });
    app.WaitForSharedImage(second);
    EXPECT_NE(second.GetSharedImage(), nullptr);
    releaser.join();
    loader.join();
    EXPECT_EQ(first.GetSharedImage(), second.GetSharedImage());
    app.mLoadingThreadCompleted = true;
}

TEST(SharedImages, TwoThreadsLoadingAnImageThatNeedsAPaletteGetItPalettizedOnce)
{
    // The loading thread reads the file while the main thread's manager, on
    // the same application, waits for the image and then only reads it.
    ScopedFakePlatform platform(5000);
    KolviTest::TempDir dir;
    ImageLib::Image png(4, 2);
    // Columns 0 and 1 are opaque 0xFF102030 and columns 2 and 3 are half-transparent white, in
    // both rows. The palette lists the colours in the order they first appear, so the indices are
    // 0, 0, 1, 1 for each row.
    for (int i = 0; i < 8; ++i)
        png.mPixels[i] = i % 4 < 2 ? 0xFF102030u : 0x80FFFFFFu;
    const std::string file = dir.File("two.png");
    ASSERT_TRUE(ImageLib::WritePNG(file, &png));
    const std::string manifest = dir.Write("data.xml",
        "<ResourceManifest><Resources id=\"Game\"><Image id=\"TWO\" path=\"" + file
            + "\" cols=\"2\"/></Resources></ResourceManifest>");
    SlowApp app;
    app.Init();
    ResourceManager loader(app.mResourceManager->GetHost());
    ResourceManager other(app.mResourceManager->GetHost());
    ASSERT_TRUE(loader.ReadManifestFile(manifest)) << loader.ErrorText();
    ASSERT_TRUE(other.ReadManifestFile(manifest)) << other.ErrorText();

    bool loaderResult = false;
    std::thread loading([&] { loaderResult = loader.LoadGroup("Game"); });
    app.AwaitReading();
    std::thread releaser([&] { app.ReleaseWhenWaiting(); });
    EXPECT_TRUE(other.LoadGroup("Game")) << other.ErrorText();
    releaser.join();
    loading.join();
    EXPECT_TRUE(loaderResult) << loader.ErrorText();

    MemoryImage* image = other.RequireImage("TWO").GetSharedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, loader.RequireImage("TWO").GetSharedImage());
    ASSERT_NE(image->mPalette, nullptr);
    EXPECT_EQ(image->mPalette[0], 0xFF102030u);
    EXPECT_EQ(image->mPalette[1], 0x80FFFFFFu);
    EXPECT_EQ(std::vector<uint8_t>(image->mPaletteIndices.get(), image->mPaletteIndices.get() + 8),
        (std::vector<uint8_t> { 0, 0, 1, 1, 0, 0, 1, 1 }));
    EXPECT_TRUE(image->mHasAlpha);
    EXPECT_EQ(image->mCols, 2);
    app.mLoadingThreadCompleted = true;
}

TEST(SharedImages, CopiesOfImagesAreDrawnIntoNewImagesWithTheCels)
{
    SharedFixture f;
    std::unique_ptr<DDImage> source(f.mApp->LoadImageFile(f.mFile, false));
    ASSERT_NE(source, nullptr);
    source->mCols = 3;
    // The copy is the source drawn onto an empty image, as any blit draws it.
    MemoryImage expected;
    expected.Create(3, 2);
    expected.Blit(source.get(), 0, 0, Rect(0, 0, 3, 2), Color::White, DRAWMODE_NORMAL);

    std::unique_ptr<DDImage> copy(f.mApp->DuplicateImage(source.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->mWidth, 3);
    EXPECT_EQ(copy->mHeight, 2);
    EXPECT_EQ(copy->mCols, 3);
    EXPECT_EQ(copy->mApp, f.mApp);
    EXPECT_EQ(std::vector<uint32_t>(copy->GetBits(), copy->GetBits() + 6),
        std::vector<uint32_t>(expected.GetBits(), expected.GetBits() + 6));

    // The rectangle starts at column 1 of row 1 and is two wide and one high. In an image 3 wide
    // that is offset 1 * 3 + 1 = 4, followed by 5.
    std::unique_ptr<DDImage> part(f.mApp->CopyImageRect(source.get(), Rect(1, 1, 2, 1)));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->mWidth, 2);
    EXPECT_EQ(part->mHeight, 1);
    EXPECT_EQ(part->GetBits()[0], expected.GetBits()[4]);
    EXPECT_EQ(part->GetBits()[1], expected.GetBits()[5]);
    // Without a DirectDraw display there is no screen to copy.
    EXPECT_EQ(f.mApp->CopyScreenImage(), nullptr);
}
