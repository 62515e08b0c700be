#include "AppTestSupport.h"

#include "framework/app/CursorThread.h"
#include "support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// A display at 100 Hz (a 10 ms period) that records how the cursor moves.
class MoveDisplay : public FakeDisplay {
public:
    std::vector<std::string> mMoves;
    int mDrawnX = 0;
    int mDrawnY = 0;

    void SetCursorPos(int x, int y) override { mMoves.push_back("move " + Point(x, y)); }
    void SetLatestCursorPos(int x, int y) override { mMoves.push_back("latest " + Point(x, y)); }
    int GetCursorDrawnX() override { return mDrawnX; }
    int GetCursorDrawnY() override { return mDrawnY; }

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// Waits for a condition another thread brings about, within a bound that
// only ends a wait that would never succeed.
template <typename Condition>
bool Eventually(Condition condition)
{
    return KolviTest::WaitFor(60, condition, std::chrono::milliseconds(1));
}

} // namespace

TEST(CursorThreadService, TheCursorIsMovedHereOnlyWhenNoPresentationIsAboutToDrawIt)
{
    // ms since the scheduled draw (negative: still to come), what the step does
    const std::vector<std::pair<int, std::string>> cases {
        { 0, "latest 10,20" },
        { 15, "latest 10,20" },
        { 16, "move 10,20" },
        { 500, "move 10,20" },
        { -40, "move 10,20" },
    };
    for (const auto& [since, expected] : cases) {
        MoveDisplay display;
        int lastX = 0;
        int lastY = 0;
        const uint32_t next = 70000;
        CursorThread::Move(display, 10, 20, false, next + static_cast<uint32_t>(since), next, lastX, lastY);
        EXPECT_EQ(display.mMoves, std::vector<std::string> { expected }) << since;
        const bool moved = expected[0] == 'm';
        EXPECT_EQ(lastX, moved ? 10 : 0) << since;
        EXPECT_EQ(lastY, moved ? 20 : 0) << since;
    }
}

TEST(CursorThreadService, AnUnmovedCursorIsLeftAlone)
{
    MoveDisplay display;
    int lastX = 10;
    int lastY = 20;
    CursorThread::Move(display, 10, 20, false, 1000, 0, lastX, lastY);
    EXPECT_TRUE(display.mMoves.empty());

    // Once a frame is shown, where the display drew the cursor is what
    // counts, not the position the last step left.
    display.mDrawnX = 30;
    display.mDrawnY = 40;
    CursorThread::Move(display, 30, 40, true, 1000, 0, lastX, lastY);
    EXPECT_TRUE(display.mMoves.empty());
    EXPECT_EQ(lastX, 30);
    EXPECT_EQ(lastY, 40);
    CursorThread::Move(display, 10, 20, true, 1000, 0, lastX, lastY);
    EXPECT_EQ(display.mMoves, std::vector<std::string> { "move 10,20" });
}

TEST(CursorThreadService, StepsRunUntilTheStopFlagAndTheLastPositionIsKeptBetweenThem)
{
    ScopedFakePlatform platform(5000);
    std::atomic<bool> stop { false };
    std::atomic<int> steps { 0 };
    std::atomic<int> lastSeen { -1 };
    CursorThread thread;
    ASSERT_TRUE(thread.Start(
        [&](int& lastX, int&) {
            lastSeen = lastX;
            lastX = ++steps;
        },
        stop));
    EXPECT_TRUE(thread.Running());
    EXPECT_FALSE(thread.Start([](int&, int&) { }, stop)); // at most one
    ASSERT_TRUE(Eventually([&]() { return steps >= 3; }));
    stop = true;
    thread.Wake();
    ASSERT_TRUE(Eventually([&]() { return !thread.Running(); }));
    EXPECT_EQ(lastSeen + 1, steps.load());

    // Above normal priority, the starting thread as well.
    ThreadPriorities& priorities = platform->GetThreadPriorities();
    EXPECT_EQ(priorities.GetThreadPriority(CurrentThreadId()), THREAD_PRIORITY_ABOVE_NORMAL);
    int raised = 0;
    for (const ThreadPriorities::Change& change : priorities.GetChanges())
        raised += change.mPriority == THREAD_PRIORITY_ABOVE_NORMAL ? 1 : 0;
    EXPECT_EQ(raised, 2);
}

TEST(CursorThreadService, AThreadThatEndedMayBeStartedAgain)
{
    ScopedFakePlatform platform(5000);
    std::atomic<bool> stop { true };
    std::atomic<int> steps { 0 };
    CursorThread thread;
    ASSERT_TRUE(thread.Start([&](int&, int&) { ++steps; }, stop));
    ASSERT_TRUE(Eventually([&]() { return !thread.Running(); }));
    EXPECT_EQ(steps, 0); // stopped before its first step

    stop = false;
    ASSERT_TRUE(thread.Start([&](int&, int&) { ++steps; }, stop));
    ASSERT_TRUE(Eventually([&]() { return steps >= 1; }));
    stop = true;
    thread.Wake();
}
