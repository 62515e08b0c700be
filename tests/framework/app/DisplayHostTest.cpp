/*
 * Tests the application in its role as host of a DDInterface, on a fake platform and a fake
 * Direct3D. The display reads its size from the application and is then attached through
 * mDDInterface, after which images and screen copies go through the application. The last test
 * runs D3DTester while a demo is being recorded and decodes the resulting stream bit by bit.
 * Displays belong to the tests, so the application's pointer is cleared before they are destroyed.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/D3DTester.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/fake/FakeDirect3D.h"
#include "platform/fake/FakePlatform.h"
#include "platform/gfx/DDSurface.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Kolvi;

// The application as the host of its display: the display's images take the
// display's format through it, and the 3D test's verdict goes into the demo
// it records.

namespace {

class DisplayHostTest : public ::testing::Test {
protected:
    // The order of these members matters: the platform and the fake Direct3D are in place before
    // the application is created.
    ScopedFakePlatform mPlatform;
    FakeD3DSystem mFake;
    ScopedD3DSystem mScoped { &mFake };
    std::unique_ptr<KolviAppBase> mApp = std::make_unique<KolviAppBase>();
    std::unique_ptr<Window> mWindow;

    DisplayHostTest()
    {
        mApp->mWidth = 800;
        mApp->mHeight = 600;
        WindowDesc desc;
        desc.mWidth = 800;
        desc.mHeight = 600;
        mWindow = mPlatform->GetWindows().CreateWindow(desc);
    }
    ~DisplayHostTest() override
    {
        // Members are destroyed in reverse order, which would take the window first. The explicit
        // reset ends the application while its window still exists.
        mApp.reset();
        // This text is global and would otherwise carry over into later tests.
        gD3DErrorText.clear();
    }

    // The desktop settings have to be changed before the display's Init, which reads them.
    DDAdapterConfig& Config() { return mPlatform->GetGraphics().GetConfig(); }
};

// Runs the test in a folder of its own (the 3D test reads its card lists
// from the working folder) and goes back afterwards.
class InFolder {
public:
    // The old folder is stored before the switch, so the destructor can go back even when an
    // assertion leaves the test early.
    explicit InFolder(const std::string& folder)
        : mOld(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~InFolder() { std::filesystem::current_path(mOld); }

private:
    std::filesystem::path mOld;
};

} // namespace

TEST_F(DisplayHostTest, ImagesOfTheApplicationBuildAgainstTheDisplaysFormat)
{
    Config().mDesktopFormat = DDPixelFormat::R5G6B5();
    auto display = std::make_unique<DDInterface>(mApp.get());
    mApp->mDDInterface = display.get();
    // Before the first Init the default 32-bit format stands in.
    EXPECT_EQ(mApp->GetNativeDisplay()->mRGBBitCount, 32u);
    ASSERT_EQ(display->Init(mWindow.get(), true), DDInterface::RESULT_OK);
    // After Init the application returns the display itself, here with the 565 mask for red in the
    // top five bits.
    EXPECT_EQ(mApp->GetNativeDisplay(), static_cast<const NativeDisplay*>(display.get()));
    EXPECT_EQ(mApp->GetNativeDisplay()->mRedMask, 0xF800u);
    mApp->mDDInterface = nullptr; // the test owns the display
}

TEST_F(DisplayHostTest, TheApplicationCopiesTheFrameDrawnSoFar)
{
    Config().mDesktopFormat = DDPixelFormat::R5G6B5();
    mApp->mWidth = 64;
    mApp->mHeight = 48;
    WindowDesc desc;
    desc.mWidth = 64;
    desc.mHeight = 48;
    std::unique_ptr<Window> window = mPlatform->GetWindows().CreateWindow(desc);
    auto display = std::make_unique<DDInterface>(mApp.get());
    ASSERT_EQ(display->Init(window.get(), true), DDInterface::RESULT_OK);
    mApp->mDDInterface = display.get();
    DDImage* screen = display->GetScreenImage();
    screen->FillRect(Rect(0, 0, 64, 48), Color(0, 0, 255), DRAWMODE_NORMAL);
    screen->FillRect(Rect(10, 5, 4, 4), Color(255, 0, 0), DRAWMODE_NORMAL);
    DDSurface* drawSurface = display->mDrawSurface;
    std::unique_ptr<DDImage> copy(mApp->CopyScreenImage());
    // Detached before the first check on the copy, since a failed ASSERT returns at once and would
    // leave the application pointing at a destroyed display.
    mApp->mDDInterface = nullptr;
    ASSERT_NE(copy, nullptr);
    // The display has its surface back, and the copy holds only pixels.
    EXPECT_EQ(display->mDrawSurface, drawSurface);
    EXPECT_EQ(copy->mSurface, nullptr);
    EXPECT_EQ(copy->mWidth, 64);
    EXPECT_EQ(copy->mHeight, 48);
    // On a 565 surface blue 255 keeps five bits, and 31 << 3 = 0xF8 comes back.
    EXPECT_EQ(copy->mBits[0], 0xFF0000F8u);
    // Row 5, column 10 is the top left pixel of the red square.
    EXPECT_EQ(copy->mBits[5 * 64 + 10], 0xFFF80000u);
    EXPECT_EQ(screen->mSurface, drawSurface);
}

TEST_F(DisplayHostTest, RecordingWritesTheThreeDVerdictIntoTheDemoStream)
{
    KolviTest::TempDir folder;
    InFolder inFolder(folder.Path());
    mApp->mRegistryKey = "Vorns\\";
    mFake.GetConfig().mRasterize = true;
    Config().mDesktopWidth = 800;
    Config().mDesktopHeight = 600;
    Config().mDesktopFormat = DDPixelFormat::X8R8G8B8();
    Config().mVideoMemory = 12u << 20;
    Config().mIdentifier.mDescription = "NVIDIA GeForce2 MX";
    Config().mIdentifier.mDriver = "nv4_disp.dll";
    for (int i = 0; i < 16; ++i)
        Config().mIdentifier.mDeviceGuid[i] = static_cast<uint8_t>(i * 7);

    mApp->mRecordingDemo = true;
    {
        // The tester lives in its own scope, so it is finished and destroyed before recording is
        // switched off.
        D3DTester tester(mApp.get(), &mPlatform->GetGraphics());
        // The card's 12 MB lie between the limits 6 and 14, so the test gives a warning and no
        // failure reason.
        tester.SetVidMemoryConstraints(6, 14);
        tester.TestD3D(mWindow.get(), nullptr);
    }
    mApp->mRecordingDemo = false;
    Buffer& demo = mApp->mDemoBuffer;
    demo.RewindRead();
    std::vector<std::string> payloads;
    while (!demo.AtEnd() && payloads.size() < 3) {
        // Each entry is a 4-bit delta, a 1-bit flag, a 5-bit command, a 32-bit length and then
        // that many bytes. They must be read in this order because the stream has no other
        // markers.
        demo.ReadBits(4, false); // update delta
        ASSERT_EQ(demo.ReadBits(1, false), 0);
        ASSERT_EQ(demo.ReadBits(5, false), DemoSyncData);
        const int length = demo.ReadInt32();
        std::string bytes(static_cast<size_t>(length), '\0');
        demo.ReadBytes(reinterpret_cast<uint8_t*>(bytes.data()), length);
        payloads.push_back(bytes);
    }
    ASSERT_EQ(payloads.size(), 3u);
    // The lengths are given explicitly because a plain literal would end at its first zero byte.
    EXPECT_EQ(payloads[0], std::string("\0\0", 2)); // no failure reason
    // A text is stored as a two-byte length, low byte first, and its characters: 0x11 is 17, the
    // length of this message.
    EXPECT_EQ(payloads[1], std::string("\x11\x00", 2) + "Low video memory.");
    EXPECT_EQ(payloads[2], std::string("\x01", 1)); // fresh
}
