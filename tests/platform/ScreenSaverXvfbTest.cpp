#include "platform/posix/PosixClock.h"
#include "platform/sdl/windows/SdlWindowSystem.h"
#include "support/XvfbRun.h"
#include "support/x11/XProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// The window system reads the desktop's screen saver from the X server: its
// timeout, whether one is set up and whether it shows. The test runs this
// program again on a virtual X server of its own, where the helper changes
// the server's saver and compares; it is skipped where Xvfb is missing.

namespace {

using namespace Kolvi;

const char kSaverHelperVariable[] = "KOLVI_SAVER_XVFB_HELPER";

struct SaverCase {
    int mTimeout; // set on the server
    bool mStarted; // the server's saver started at once
    ScreenSaverState mExpected;
};

const SaverCase kSaverCases[] = {
    { 7, false, { true, false, 7 } },
    { 0, false, { false, false, 0 } },
    { 600, true, { true, true, 600 } },
    { 5, false, { true, false, 5 } },
};

int RunSaverHelper()
{
    PosixClock clock;
    SdlWindowSystem windows(clock);
    if (!windows.StartVideo())
        return 10;
    // SDL keeps the desktop's saver from starting until it is allowed.
    windows.SetScreenSaverAllowed(true);
    KolviTest::XProbe server;
    if (!server.IsOpen())
        return 11;
    int code = 0;
    for (const SaverCase& c : kSaverCases) {
        server.SetScreenSaver(c.mTimeout);
        server.ForceScreenSaver(c.mStarted);
        const ScreenSaverState state = windows.GetScreenSaverState();
        if (!(state.mActive == c.mExpected.mActive && state.mRunning == c.mExpected.mRunning
                && state.mTimeoutSeconds == c.mExpected.mTimeoutSeconds)) {
            std::fprintf(stderr, "timeout %d%s: active %d running %d timeout %d\n", c.mTimeout,
                c.mStarted ? ", started" : "", state.mActive, state.mRunning, state.mTimeoutSeconds);
            code = 1;
        }
    }
    return code;
}

// Runs before the tests: the helper mode never reaches them.
const KolviTest::HelperMode gSaverHelperMode(kSaverHelperVariable, RunSaverHelper);

} // namespace

TEST(ScreenSaverXvfb, TheXServersSaverIsReadWithItsTimeoutAndWhetherItShows)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_EQ(KolviTest::RunSelfUnderXvfb(kSaverHelperVariable, "640x480x24"), 0);
}

TEST(ScreenSaverXvfb, WithoutAnXServerTheSaverCountsAsOff)
{
    // This program runs on SDL's dummy driver: no X server is asked.
    PosixClock clock;
    SdlWindowSystem windows(clock);
    ASSERT_TRUE(windows.StartVideo());
    const ScreenSaverState state = windows.GetScreenSaverState();
    EXPECT_FALSE(state.mActive);
    EXPECT_FALSE(state.mRunning);
    EXPECT_EQ(state.mTimeoutSeconds, 0);
}
