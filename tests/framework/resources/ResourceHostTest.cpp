#include "ResourceTestSupport.h"

#include <condition_variable>
#include <mutex>
#include <thread>

using Kolvi::ImageHandle;
using Kolvi::PlainResourceHost;
using Kolvi::ResourceManager;

namespace {

// Holds every file load until the test lets it go.
class BlockingHost : public PlainResourceHost {
public:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mStarted = false;
    bool mReleased = false;

    Kolvi::MemoryImage* LoadImageFile(const std::string& path, bool commitBits) override
    {
        {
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

TEST_F(SharedImageTest, ASecondAcquirerWaitsForTheImageBeingLoaded)
{
    WritePng("slow.png", 4, 4);
    // Two managers loading one image at once is a test set-up only: without
    // "nopal" both would palettize the shared image at the same time.
    WriteManifest("<Resources id=\"Game\"><Image path=\"slow.png\" nopal=\"true\"/></Resources>");
    BlockingHost host;
    ResourceManager loader(&host);
    ResourceManager other(&host);
    ASSERT_TRUE(loader.ReadManifestFile("data/data.xml"));
    ASSERT_TRUE(other.ReadManifestFile("data/data.xml"));

    bool loaderResult = false;
    bool otherResult = false;
    std::thread loadingThread([&] { loaderResult = loader.LoadGroup("Game"); });
    host.WaitUntilStarted();
    std::thread secondThread([&] { otherResult = other.LoadGroup("Game"); });
    // The second acquirer finds the entry still empty and must wait for it.
    while (host.WaitingCount() == 0)
        std::this_thread::yield();
    host.Release();
    loadingThread.join();
    secondThread.join();

    EXPECT_TRUE(loaderResult) << loader.ErrorText();
    EXPECT_TRUE(otherResult) << other.ErrorText();
    Kolvi::MemoryImage* image = loader.RequireImage("slow").GetSharedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image, other.RequireImage("slow").GetSharedImage());
    EXPECT_EQ(image->mWidth, 4);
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
    host.WaitForSharedImage(second);
    EXPECT_EQ(first.GetSharedImage(), second.GetSharedImage());
    ImageHandle third = host.AcquireSharedImage("a.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_NE(third.GetSharedImage(), first.GetSharedImage());
    EXPECT_EQ(first.mSharedImage->mUseCount.load(), 2);
}

TEST_F(SharedImageTest, AMissingFileStaysMissingWithoutWaiting)
{
    PlainResourceHost host;
    bool isNew = false;
    ImageHandle first = host.AcquireSharedImage("none.png", "", &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first.GetSharedImage(), nullptr);
    ImageHandle second = host.AcquireSharedImage("none.png", "", &isNew);
    EXPECT_FALSE(isNew);
    host.WaitForSharedImage(second);
    EXPECT_EQ(second.GetSharedImage(), nullptr);
    EXPECT_EQ(host.WaitingCount(), 0);
}

TEST_F(SharedImageTest, BangNamesGiveAnEmptyImage)
{
    PlainResourceHost host;
    ImageHandle handle = host.AcquireSharedImage("!blank", "", nullptr);
    ASSERT_NE(handle.GetSharedImage(), nullptr);
    EXPECT_EQ(handle.GetSharedImage()->mWidth, 0);

    WriteManifest("<Resources id=\"G\"><Image path=\"!blank\" id=\"B\"/></Resources>");
    ResourceManager manager(&host);
    ASSERT_TRUE(manager.ReadManifestFile("data/data.xml"));
    EXPECT_TRUE(manager.LoadGroup("G")) << manager.ErrorText();
    EXPECT_EQ(manager.RequireImage("B").GetSharedImage(), handle.GetSharedImage());
}

} // namespace
