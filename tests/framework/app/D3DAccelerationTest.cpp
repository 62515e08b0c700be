/*
 * Runs an application against a fake platform and a fake Direct3D system, turns hardware 3D on and
 * off, and counts the live devices. A creation failure injected into the fake covers the fallback
 * to a display without 3D.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/fake/FakeDirect3D.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

using namespace Kolvi;

// Switching hardware 3D through the application: the display is built again
// with or without the device.
class D3DAccelerationTest : public ::testing::Test {
protected:
    ScopedFakePlatform mPlatform;
    FakeD3DSystem mFake;
    // Holds a pointer to mFake, so it must be declared after it and go before it.
    ScopedD3DSystem mScoped { &mFake };
    std::unique_ptr<KolviAppBase> mApp = std::make_unique<KolviAppBase>();

    ~D3DAccelerationTest() override
    {
        // The application goes first, while the fakes still exist, so error text left by its
        // teardown is cleared too.
        mApp.reset();
        gD3DErrorText.clear();
    }

    DDInterface& Display() { return *static_cast<DDInterface*>(mApp->mDDInterface); }
};

TEST_F(D3DAccelerationTest, SwitchingOnMakesTheDeviceAndOffReleasesIt)
{
    mApp->CreateMainWindow();
    ASSERT_NE(mApp->mDDInterface, nullptr);
    EXPECT_FALSE(mApp->IsHardware3DOn());
    EXPECT_EQ(mFake.GetLiveDevices(), 0);

    mApp->Set3DAcceleration(true, true);
    EXPECT_TRUE(mApp->IsHardware3DOn());
    EXPECT_TRUE(mApp->mUserChanged3DSetting);
    EXPECT_EQ(mFake.GetLiveDevices(), 1);
    // The widget manager must follow the rebuilt display, or it would keep the earlier screen
    // image.
    EXPECT_EQ(mApp->mWidgetManager->mImage, Display().GetScreenImage());
    EXPECT_TRUE(Display().GetScreenImage()->Check3D());

    mApp->Set3DAcceleration(false, true);
    EXPECT_FALSE(mApp->IsHardware3DOn());
    EXPECT_EQ(mFake.GetLiveDevices(), 0);
    EXPECT_FALSE(Display().GetScreenImage()->Check3D());
}

TEST_F(D3DAccelerationTest, ACardThatFailsComesBackWithoutThreeDAndNoError)
{
    mApp->CreateMainWindow();
    // Injected before the switch, so the failure meets the device creation that Set3DAcceleration
    // asks for.
    mFake.Inject(FAKE_D3D_CREATE_DEVICE, GFX_ERR_NO_3D);
    mApp->Set3DAcceleration(true, true);
    EXPECT_FALSE(mApp->IsHardware3DOn());
    EXPECT_EQ(mPlatform->GetFakeMessageBoxes().mShown.size(), 0u);
    EXPECT_NE(mApp->mWidgetManager->mImage, nullptr);
}
