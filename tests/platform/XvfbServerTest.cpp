#include "support/ProcessList.h"
#include "support/WaitFor.h"
#include "support/XvfbRun.h"
#include "support/x11/XRawConnection.h"

#include <gtest/gtest.h>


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
    // A reset drops the root window's properties. It follows at once when
    // the server has let its last client go, which closes the client's
    // connection there: each round looks once the server holds fewer
    // descriptors than while the client was there.
    int connected = -1;
    {
        KolviTest::XRawConnection first(server.GetDisplay().c_str());
        ASSERT_TRUE(first.IsOpen());
        first.MarkRoot(mark);
        connected = KolviTest::OpenDescriptors(server.Pid());
    }
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(KolviTest::WaitFor(60, [&]() { return KolviTest::OpenDescriptors(server.Pid()) < connected; }))
            << "round " << round;
        KolviTest::XRawConnection again(server.GetDisplay().c_str());
        ASSERT_TRUE(again.IsOpen()) << "round " << round;
        EXPECT_TRUE(again.IsRootMarked(mark)) << "round " << round;
    }
}

} // namespace
