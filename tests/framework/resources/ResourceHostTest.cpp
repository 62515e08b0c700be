/*
 * Checks that a resource host keeps one shared image per name and variant, even when two managers
 * ask for it from two threads. The threaded tests use TwoLoaders, whose host stops the first file
 * read until the second thread is counted as waiting, and then lets it continue. Most of the other
 * tests call AcquireSharedImage directly on one thread. The last test checks the file loader
 * itself through a factory that counts its calls.
 */
#include "ResourceTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "framework/resources/ImageFileLoad.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using Kolvi::ImageHandle;
using Kolvi::PlainResourceHost;
using Kolvi::ResourceManager;

namespace {

// Holds every file load until the test lets it go.
class BlockingHost : public PlainResourceHost {
public:
    // Guards mStarted and mReleased, which the loading thread and the test thread both use.
    std::mutex mMutex;
    // Serves both flags, so changes are announced with notify_all and each waiter tests its own
    // flag. A release that comes before the wait is therefore not lost.
    std::condition_variable mChanged;
    bool mStarted = false;
    bool mReleased = false;

    Kolvi::MemoryImage* LoadImageFile(const std::string& path, bool commitBits) override
    {
        {
            // The inner block ends the lock before the real load, so the file is not read with the
            // mutex held.
            std::unique_lock<std::mutex> lock(mMutex);
            mStarted = true;
            mChanged.notify_all();
            mChanged.wait(lock, [this] { return mReleased; });
        }
        return PlainResourceHost::LoadImageFile(path, commitBits);
    }

    void WaitUntilStarted()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mStarted; });
    }

    void Release()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReleased = true;
        mChanged.notify_all();
    }
};

using SharedImageTest = ResourceFolderTest;

// Two managers on one host that load the group of data/data.xml at once:
// the first holds the file read until the second has found the entry and is
// waiting for it.
struct TwoLoaders {
    // Declared before the managers, which hold its address, so that it is built first and
    // destroyed last.
    BlockingHost mHost;
    ResourceManager mLoader { &mHost };
    ResourceManager mOther { &mHost };

    // The image both records of id share, after both loads succeeded.
    Kolvi::MemoryImage* Load(const std::string& id)
    {
        EXPECT_TRUE(mLoader.ReadManifestFile("data/data.xml"));
        EXPECT_TRUE(mOther.ReadManifestFile("data/data.xml"));
        bool loaderResult = false;
        bool otherResult = false;
        std::thread loadingThread([&] { loaderResult = mLoader.LoadGroup("Game"); });
        // Ensures that the first thread is already inside the file read, and so owns the entry,
        // before the second starts.
        mHost.WaitUntilStarted();
        // The loop below ends only once a waiter is counted, so a second load that does not wait
        // makes the test hang instead of failing.
        std::thread secondThread([&] { otherResult = mOther.LoadGroup("Game"); });
        // The second acquirer finds the entry still empty and must wait for it.
        while (mHost.WaitingCount() == 0)
            std::this_thread::yield();
        mHost.Release();
        // The results are plain bools written by the threads, so both joins must come before they
        // are read.
        loadingThread.join();
        secondThread.join();

        EXPECT_TRUE(loaderResult) << mLoader.ErrorText();
        EXPECT_TRUE(otherResult) << mOther.ErrorText();
        Kolvi::MemoryImage* image = mLoader.RequireImage(id).GetSharedImage();
        EXPECT_EQ(image, mOther.RequireImage(id).GetSharedImage());
        return image;
    }
};

TEST_F(SharedImageTest, ASecondAcquirerWaitsForTheImageBeingLoaded)
{
    WritePng("slow.png", 4, 4);
    // The manifest gives no id, so finding the image as "slow" also depends on the id coming from
    // the file name.
    WriteManifest("<Resources id=\"Game\"><Image path=\"slow.png\" rows=\"2\"/></Resources>");
    TwoLoaders loaders;
    Kolvi::MemoryImage* image = loaders.Load("slow");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 4);
    EXPECT_EQ(image->mRows, 2);
}

TEST_F(SharedImageTest, TwoThreadsTakingAnImageThatNeedsAPaletteShareItPalettizedOnce)
{
    // Two colours, one of them translucent.
    WritePng("two.png", 4, 2, [](int x, int) { return x < 2 ? 0xFF102030u : 0x80FFFFFFu; });
    WriteManifest("<Resources id=\"Game\"><Image id=\"TWO\" path=\"two.png\" cols=\"2\"/></Resources>");
    TwoLoaders loaders;
    Kolvi::MemoryImage* image = loaders.Load("TWO");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(image->mPalette, nullptr);
    EXPECT_EQ(image->mPalette[0], 0xFF102030u);
    EXPECT_EQ(image->mPalette[1], 0x80FFFFFFu);
    // The image has two colours, so the third palette entry must still be zero.
    EXPECT_EQ(image->mPalette[2], 0u);
    // Eight indices for 4 by 2 pixels: in each row the two left pixels use entry 0 and the two
    // right ones entry 1.
    EXPECT_EQ(std::vector<uint8_t>(image->mPaletteIndices.get(), image->mPaletteIndices.get() + 8),
        (std::vector<uint8_t> { 0, 0, 1, 1, 0, 0, 1, 1 }));
    EXPECT_TRUE(image->mHasAlpha);
    EXPECT_EQ(image->mCols, 2);
}

TEST_F(SharedImageTest, NamesAndVariantsIgnoreCase)
{
    WritePng("a.png", 2, 2);
    PlainResourceHost host;
    bool isNew = false;
    ImageHandle first = host.AcquireSharedImage("a.png", "big", &isNew);
    EXPECT_TRUE(isNew);
    ImageHandle second = host.AcquireSharedImage("A.PNG", "BIG", &isNew);
    EXPECT_FALSE(isNew);
    // Everything here runs on one thread, so this returns only if the first acquisition has left
    // nothing to wait for.
    host.WaitForSharedImage(second);
    EXPECT_EQ(first.GetSharedImage(), second.GetSharedImage());
    ImageHandle third = host.AcquireSharedImage("a.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(third.GetSharedImage(), first.GetSharedImage());
    // The first two handles share this entry; the third has another variant and must not be
    // counted.
    EXPECT_EQ(first.mSharedImage->mUseCount.load(), 2);
}

TEST_F(SharedImageTest, AMissingFileStaysMissingWithoutWaiting)
{
    PlainResourceHost host;
    bool isNew = false;
    ImageHandle first = host.AcquireSharedImage("none.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first.GetSharedImage(), nullptr);
    // The failed entry is still held by first, so the same name is not new again, and the wait
    // below must return although there is no image.
    ImageHandle second = host.AcquireSharedImage("none.png", "", &isNew);
    EXPECT_FALSE(isNew);
    host.WaitForSharedImage(second);
    EXPECT_EQ(second.GetSharedImage(), nullptr);
    EXPECT_EQ(host.WaitingCount(), 0);
}

TEST_F(SharedImageTest, BangNamesGiveAnEmptyImage)
{
    PlainResourceHost host;
    // Passes null for the new-entry flag, which a caller may leave out.
    ImageHandle handle = host.AcquireSharedImage("!blank", "", nullptr);
    ASSERT_NE(handle.GetSharedImage(), nullptr);
    EXPECT_EQ(handle.GetSharedImage()->mWidth, 0);

    WriteManifest("<Resources id=\"G\"><Image path=\"!blank\" id=\"B\"/></Resources>");
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ReadManifestFile("data/data.xml"));
    EXPECT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();
    // The manager uses the same host, so its record must lead to the very image that handle
    // already holds.
    EXPECT_EQ(manager.RequireImage("B").GetSharedImage(), handle.GetSharedImage());
}

} // namespace

// The one image-file loader every host uses: the file's pixels go to the
// image the host makes, and nothing is made for a file that cannot be read.
TEST_F(SharedImageTest, TheImageLoaderMakesAnImageOnlyForAFileItReads)
{
    // Each pixel stores its own index, y * 3 + x, so the final loop notices swapped rows or
    // columns.
    WritePng("images/two.png", 3, 2, [](int x, int y) { return 0xFF000000u | static_cast<uint32_t>(y * 3 + x); });
    // A directory exists as a path but cannot be read as an image, which a mere existence check
    // would miss.
    std::filesystem::create_directory(mDir.File("folder"));
    int made = 0;
    const auto make = [&made]() -> Kolvi::MemoryImage* {
        ++made;
        return new Kolvi::MemoryImage();
    };
    for (const char* unreadable : { "images/none.png", "folder", "" })
        EXPECT_EQ(Kolvi::LoadImageFromFile(unreadable, false, make), nullptr) << unreadable;
    EXPECT_EQ(made, 0);

    // The loader returns a raw pointer that the test must free, hence the unique_ptr.
    std::unique_ptr<Kolvi::MemoryImage> image(Kolvi::LoadImageFromFile("images/two.png", true, make));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(image->mWidth, 3);
    EXPECT_EQ(image->mHeight, 2);
    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(bits[i], 0xFF000000u | i) << i;
}
