#include "support/XvfbRun.h"
#include "support/x11/XRawConnection.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// The Xvfb tests' server stays as it is for the whole test: an X server
// left by its last client resets by default, and a helper that opens its
// display again meanwhile (a second start of the video in one helper) is
// refused.

namespace {

TEST(XvfbServer, StaysAsItIsWhenItsLastClientLeaves)
{
    if (!KolviTest::HasXvfb())
        GTEST_SKIP() << "Xvfb is not installed";
    KolviTest::XvfbServer server("320x240x24");
    ASSERT_TRUE(server.IsRunning());
    const char mark[] = "KOLVI_TEST_MARK";
    {
        KolviTest::XRawConnection first(server.GetDisplay().c_str());
        ASSERT_TRUE(first.IsOpen());
        first.MarkRoot(mark);
    }
    // A reset drops the root window's properties. It follows each time the
    // last client leaves, so a few rounds see it whenever it comes.
    for (int round = 0; round < 5; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        KolviTest::XRawConnection again(server.GetDisplay().c_str());
        ASSERT_TRUE(again.IsOpen()) << "round " << round;
        EXPECT_TRUE(again.IsRootMarked(mark)) << "round " << round;
    }
}

} // namespace
