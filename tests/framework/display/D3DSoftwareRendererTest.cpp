#include "TestDisplayHost.h"

#include "framework/display/D3DTester.h"
#include "framework/display/DDInterface.h"
#include "platform/Platform.h"
#include "platform/system/SystemPlatform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;

// SDL's software renderer (the dummy video driver of the tests) cannot add a
// texture to the target at full weight: the 3D test fails there and the
// display stays without 3D, even when the application asks for it.
TEST(D3DSoftwareRenderer, TheAdditiveTestFailsAndThreeDStaysOff)
{
    std::unique_ptr<Platform> platform = CreateSystemPlatform();
    InstallPlatform(platform.get());
    ASSERT_TRUE(platform->GetWindows().StartVideo());
    {
        auto app = std::make_unique<KolviTest::TestDisplayHost>();
        app->mWidth = 320;
        app->mHeight = 240;
        app->mAutoEnable3D = true; // no settings key: nothing is stored
        WindowDesc desc;
        desc.mWidth = 320;
        desc.mHeight = 240;
        app->mHWnd = platform->GetWindows().CreateWindow(desc);
        ASSERT_TRUE(app->mHWnd);
        auto display = std::make_unique<DDInterface>(app.get());
        app->mDDInterface = display.get();
        ASSERT_EQ(display->Init(app->mHWnd.get(), true), DDInterface::RESULT_OK);
        ASSERT_NE(display->mD3DTester, nullptr);
        EXPECT_EQ(
            display->mD3DTester->mFailureReason, "DXError - DrawPrimitive: D3DERR_UNSUPPORTEDFACTORVALUE");
        EXPECT_FALSE(display->mIs3D);
        EXPECT_TRUE(display->mD3DTester->mFreshResult);
        EXPECT_TRUE(display->Redraw(nullptr));
    }
    InstallPlatform(nullptr);
}
