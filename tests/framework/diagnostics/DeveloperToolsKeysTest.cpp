/*
 * Presses debug keys on an application built over a fake platform and checks the message boxes,
 * the profiling state and the key table that result. The fixture installs the tools, creates the
 * main window and resets the diagnostics' globals, which outlive a single test. The tests call the
 * key handler directly, so a modifier such as Alt has to be set by hand in the widget manager's
 * key table.
 */
#include "framework/app/KolviAppBase.h"
#include "framework/diagnostics/DeveloperToolsInstall.h"
#include "framework/diagnostics/ModVal.h"
#include "framework/diagnostics/Profiler.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Kolvi;

namespace {

constexpr int kKeyR = 0x52;
constexpr int kF2 = 0x71;

// The application with the diagnostics' tools installed and the keys on.
class ToolKeysTest : public ::testing::Test {
protected:
    // Declared before mApp, so it is built first and destroyed last: the application lives
    // entirely within the fake platform.
    ScopedFakePlatform mPlatform;
    std::unique_ptr<KolviAppBase> mApp = std::make_unique<KolviAppBase>();

    ToolKeysTest()
    {
        InstallDeveloperTools();
        mApp->CreateMainWindow();
        gModValFiles.clear();
        gModValStamp = 0;
        // The fake clock stands still: no measurement of the processor's rate.
        gCpuTicksPerSecond = 1000000;
    }
    ~ToolKeysTest() override
    {
        RemoveDeveloperTools();
        mApp.reset();
        gProfiling = false;
        StartProfiling(true);
        gModValFiles.clear();
        gModValStamp = 0;
        gCpuTicksPerSecond = 0;
    }
    std::vector<FakeMessageBoxes::Shown>& Boxes() { return mPlatform->GetFakeMessageBoxes().mShown; }
};

} // namespace

TEST_F(ToolKeysTest, F2StartsAndStopsTheProfilerWithItsReport)
{
    EXPECT_FALSE(mApp->DebugKeyDown(kF2));
    EXPECT_TRUE(IsProfiling());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(mApp->DebugKeyDown(kF2));
    EXPECT_FALSE(IsProfiling());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mCaption, "Perf Results");
    // rfind with start position 0 can match only at the beginning, so this tests for a prefix.
    EXPECT_EQ(Boxes()[0].mText.rfind("Total Time: ", 0), 0u);
    EXPECT_EQ(Boxes()[0].mText.back(), '\n');
}

TEST_F(ToolKeysTest, AltRWithNothingRegisteredWarnsAndClearsTheKeyTable)
{
    bool* keys = mApp->mWidgetManager->mKeyDown;
    keys[VK_MENU] = true;
    // A second held key shows that the whole table is cleared, not just Alt. The last press below
    // relies on that: Alt is up again by then.
    keys[static_cast<int>('Q')] = true;
    EXPECT_FALSE(mApp->DebugKeyDown(kKeyR));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].mText, "WARNING: No file changes detected.  Files parsed: \r\n  none");
    EXPECT_EQ(Boxes()[0].mCaption, "MODVAL WARNING!");
    for (int key = 0; key < WidgetManager::KEY_TABLE_SIZE; ++key)
        EXPECT_FALSE(keys[key]) << key;
    EXPECT_TRUE(mPlatform->GetFakeProcess().mPlayedSounds.empty());

    // R without Alt does nothing.
    EXPECT_FALSE(mApp->DebugKeyDown(kKeyR));
    EXPECT_EQ(Boxes().size(), 1u);
}
