#include "AppTestSupport.h"
#include "framework/imagefiles/ImageLib.h"
#include "framework/resources/ResourceHost.h"
#include "framework/resources/ResourceManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Kolvi;
using namespace KolviTest;

namespace {

class LoggingSounds : public SoundManager {
public:
    std::vector<std::string> mLog;
    bool LoadSound(int id, const std::string& name) override
    {
        mLog.push_back("load " + std::to_string(id) + " " + name);
        return true;
    }
    bool SetBaseVolume(int id, double volume) override
    {
        mLog.push_back("volume " + std::to_string(id) + " " + std::to_string(volume));
        return true;
    }
};

// Shared images kept in the application's table, read through the resource
// host the application gives its manager.
class SharingApp : public TestApp {
public:
    std::vector<std::string> mAcquired;

    // The table entry is created on first request, and a null image marks it as not yet loaded. A
    // later request for the same name and variant reuses the image without running prepare again;
    // after a failed load the image stays null, so the next request tries once more.
    ImageHandle AcquireSharedImage(
        const std::string& name, const std::string& variant, bool* isNew, const SharedImagePrepare& prepare) override
    {
        mAcquired.push_back(name);
        SharedImage& entry = mSharedImageMap[{ name, variant }];
        const bool made = entry.mImage == nullptr;
        if (made) {
            entry.mHost = this;
            entry.mImage = mResourceManager->GetHost()->LoadImageFile(name, false);
            if (entry.mImage != nullptr && prepare)
                prepare(*entry.mImage);
        }
        if (isNew != nullptr)
            *isNew = made;
        return ImageHandle(&entry);
    }
};

// Makes a temporary folder the working folder for its lifetime. The old path is captured by the
// member initializer, before the constructor body changes it, and is restored before mDir is
// destroyed.
class InFolder {
public:
    TempDir mDir;
    std::filesystem::path mOld = std::filesystem::current_path();

    InFolder() { std::filesystem::current_path(mDir.Path()); }
    ~InFolder() { std::filesystem::current_path(mOld); }
};

} // namespace

TEST(AppResources, TheApplicationMakesItsManagerWithItselfAsHost)
{
    ScopedFakePlatform platform;
    TestApp app;
    ASSERT_NE(app.mResourceManager, nullptr);
    ResourceHost* host = app.mResourceManager->GetHost();
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetImageHost(), static_cast<ImageHost*>(&app));
    EXPECT_EQ(host->GetSoundManager(), nullptr); // made by Init
    app.Init();
    EXPECT_EQ(host->GetSoundManager(), app.mSoundManager);
    EXPECT_FALSE(host->IsHardware3DOn());
    app.mFakeDisplay->mIs3D = true;
    // The same host pointer gives a new answer once the display changes, so it must ask each time
    // and not keep a copy.
    EXPECT_TRUE(host->IsHardware3DOn());
}

TEST(AppResources, AManifestLoadsThroughTheApplication)
{
    ScopedFakePlatform platform;
    InFolder folder;
    ImageLib::Image pixels(3, 2);
    // Pixel i holds the base colour plus i, so the last of the six, index 5, is 0xFF102035.
    // Checking that one shows that size and pixel order survived the file.
    for (int i = 0; i < 6; ++i)
        pixels.mPixels[i] = 0xFF102030u + static_cast<uint32_t>(i);
    std::filesystem::create_directories("images");
    ASSERT_TRUE(ImageLib::WritePNG("images/a.png", &pixels));
    folder.mDir.Write("data/data.xml",
        "<ResourceManifest>\n"
        "<Resources id=\"Game\">\n"
        "<SetDefaults path=\"images\" idprefix=\"IMAGE_\"/>\n"
        "<Image id=\"A\" path=\"a.png\" nopal=\"true\"/>\n"
        "<SetDefaults path=\"sounds\" idprefix=\"SOUND_\"/>\n"
        "<Sound id=\"POP\" path=\"pop\" volume=\"0.5\"/>\n"
        "</Resources>\n"
        "</ResourceManifest>\n");

    // The log can be read only inside the block below, since the application frees this object
    // when it goes.
    auto* sounds = new LoggingSounds();
    {
        SharingApp app;
        app.mSoundManager = sounds; // owned by the application
        ResourceManager& resources = *app.mResourceManager;
        ASSERT_TRUE(resources.ReadManifestFile("data/data.xml")) << resources.ErrorText();
        ASSERT_TRUE(resources.LoadGroup("Game")) << resources.ErrorText();

        ImageHandle image = resources.RequireImage("IMAGE_A");
        MemoryImage* loaded = image.GetSharedImage();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->mWidth, 3);
        EXPECT_EQ(loaded->mHeight, 2);
        EXPECT_EQ(loaded->GetBits()[5], 0xFF102035u);
        EXPECT_EQ(app.mImageSet.count(loaded), 1u); // hosted by the application
        EXPECT_EQ(app.mAcquired, (std::vector<std::string> { "images/a.png" }));
        EXPECT_EQ(resources.RequireSound("SOUND_POP"), 0);
        // The volume must follow the load of the same id. The defaults turn the path pop into
        // sounds/pop, and std::to_string writes 0.5 with six decimals.
        EXPECT_EQ(sounds->mLog, (std::vector<std::string> { "load 0 sounds/pop", "volume 0 0.500000" }));
    }
    EXPECT_EQ(gAppBase, nullptr);
}
