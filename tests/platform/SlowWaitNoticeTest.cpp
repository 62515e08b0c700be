#include "platform/SlowWaitNotice.h"

#include "support/ProcessList.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

using Kolvi::SlowWaitNotice;

// A wait that ends in time leaves nothing on stderr, and the notice goes at
// once (a watch that slept its hour out would hold this test to its
// deadline); one that outlasts the bound gets the line, once.
TEST(SlowWaitNotice, SaysItsLineOnceAndOnlyWhenTheWaitOutlastsItsBound)
{
    ::testing::internal::CaptureStderr();
    {
        SlowWaitNotice quick("Waiting for the quick one...", std::chrono::hours(1));
        EXPECT_FALSE(quick.WasSaid());
    }
    {
        SlowWaitNotice slow("Waiting for the X display \":599\" to answer...", std::chrono::milliseconds(20));
        EXPECT_TRUE(KolviTest::WaitFor(10, [&]() { return slow.WasSaid(); }));
        // Its watch has ended: it says nothing more.
        EXPECT_TRUE(KolviTest::WaitFor(10, []() { return !KolviTest::RunsThread(getpid(), "wait notice"); }));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Waiting for the X display \":599\" to answer...\n");
}
