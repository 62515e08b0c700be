#include "DisplayTestSupport.h"

#include "framework/graphics/MemoryImage.h"

#include <atomic>
#include <thread>

using namespace Kolvi;
using KolviTest::DisplayTest;

// The cursor thread moves the cursor on the primary surface while the main
// thread presents frames. Its writes are shown by the main thread at its next
// pump, never by the cursor thread itself.
TEST_F(DisplayTest, CursorThreadMovesAreShownByTheMainThread)
{
    ASSERT_EQ(InitDisplay(true), DDInterface::RESULT_OK);
    MemoryImage cursor;
    cursor.Create(16, 16);
    ASSERT_TRUE(mDisplay->SetCursorImage(&cursor));
    ASSERT_TRUE(mDisplay->Redraw(nullptr));
    FakeWindowSystem& windows = mPlatform->GetFakeWindows();
    Message message;

    // Both at once: presentations and moves interleave as they may.
    std::atomic<bool> done { false };
    std::thread mover([&]() {
        for (int i = 0; i < 300; ++i)
            mDisplay->SetCursorPos(100 + i, 100 + (i % 7));
        done = true;
    });
    while (!done) {
        mDisplay->Redraw(nullptr);
        windows.PeekMessage(message);
    }
    mover.join();

    // Moves between presentations go straight to the primary surface.
    const int wakes = windows.GetWakeCount();
    const int shown = Screen()->GetPresentCount();
    std::thread later([&]() {
        for (int i = 0; i < 20; ++i)
            mDisplay->SetCursorPos(500 + i, 300);
    });
    later.join();
    EXPECT_EQ(mDisplay->GetCursorDrawnX(), 519);
    EXPECT_EQ(mDisplay->GetCursorDrawnY(), 300);
    EXPECT_GT(windows.GetWakeCount(), wakes);
    EXPECT_EQ(Screen()->GetPresentCount(), shown); // nothing shown off the main thread
    windows.PeekMessage(message);
    EXPECT_EQ(Screen()->GetPresentCount(), shown + 1);
    EXPECT_EQ(Screen()->GetOffThreadPresents(), 0);
    mDisplay->SetCursorImage(nullptr);
}
