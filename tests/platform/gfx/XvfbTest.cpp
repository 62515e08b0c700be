#include "ShowCheck.h"

#include "platform/Platform.h"
#include "platform/system/SystemPlatform.h"
#include "support/XvfbRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// Under a virtual X server the program's real window shows the primary
// surface. The test runs this program again on a virtual X server of its
// own in a helper mode that opens the window on X11 and checks the pixels;
// it is skipped where Xvfb is missing.

namespace {

const char kGfxHelperVariable[] = "KOLVI_GFX_XVFB_HELPER";

int RunGfxHelper()
{
    int code = 0;
    {
        std::unique_ptr<Kolvi::Platform> platform = Kolvi::CreateSystemPlatform();
        const Kolvi::DDPixelFormat formats[]
            = { Kolvi::DDPixelFormat::X8R8G8B8(), Kolvi::DDPixelFormat::R5G6B5() };
        for (const Kolvi::DDPixelFormat& format : formats) {
            const std::string problem = KolviTest::ShowPrimaryAndCompare(*platform, format, 320, 240);
            if (!problem.empty()) {
                std::fprintf(stderr, "%u-bit: %s\n", format.mBitCount, problem.c_str());
                code = 1;
            }
        }
    }
    return code;
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gGfxHelperMode(kGfxHelperVariable, RunGfxHelper);

} // namespace

TEST(Xvfb, TheWindowShowsThePrimarySurface)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kGfxHelperVariable, "1024x768x24"), 0);
}
