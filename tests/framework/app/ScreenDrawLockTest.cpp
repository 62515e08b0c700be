#include "AppTestSupport.h"

#include "tests/framework/display/DisplayFixture.h"
#include "tests/framework/widgets/RecordingWidget.h"
#include "tests/framework/widgets/TestWidgetHost.h"

#include "framework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Kolvi;
using KolviTest::EventLog;
using KolviTest::HeldElsewhere;
using KolviTest::RecordingWidget;

namespace {

// An application whose display lock is the given display's.
class LockingHost : public KolviTest::TestWidgetHost {
public:
    explicit LockingHost(CriticalSection* lock)
        : mLock(lock)
    {
    }
    CriticalSection* GetDisplayLock() override { return mLock; }

private:
    CriticalSection* mLock;
};

} // namespace

// The screen's surface stays locked for the whole draw: widgets, the game's
// cursor and the overlays all find it locked once, and it is unlocked after.
TEST(ScreenDrawLock, TheDisplayScreenIsLockedOnceForTheWholeDraw)
{
    DisplayFixture display;
    DDImage* screen = display.mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    EventLog log;
    KolviTest::TestWidgetHost host;
    WidgetManager manager(&host);
    manager.SetSize(64, 48);
    manager.mImage = screen;
    RecordingWidget a(&log, "a", 0, 0, 20, 20);
    manager.AddWidget(&a);

    std::vector<int> seen;
    a.mOnDraw = [&](Graphics* g) {
        seen.push_back(screen->mLockCount);
        g->SetColor(Color(255, 0, 0));
        g->FillRect(0, 0, 4, 4);
        seen.push_back(screen->mLockCount); // the fill left the outer lock in place
        a.QueueOverlay(0);
    };
    a.mOnDrawOverlay = [&](Graphics*) { seen.push_back(screen->mLockCount); };
    host.mOnDrawGameCursor = [&](Graphics*) { seen.push_back(screen->mLockCount); };

    EXPECT_TRUE(manager.DrawScreen());
    manager.RemoveAllWidgets(false, true);
    EXPECT_EQ(seen, (std::vector<int> { 1, 1, 1, 1 }));
    EXPECT_EQ(screen->mLockCount, 0);
    EXPECT_EQ(SurfacePixel(screen->GetSurface(), 1, 1) & 0xFFFFFF, 0xFE0000u);
}

// The cursor thread draws the cursor under the display lock; the game's
// cursor drawn with the frame is drawn under it too.
TEST(ScreenDrawLock, TheGameCursorIsDrawnUnderTheDisplayLock)
{
    DisplayFixture display;
    LockingHost host(&display.mDisplay->GetCritSect());
    EventLog log;
    WidgetManager manager(&host);
    manager.SetSize(64, 48);
    manager.mImage = display.mDisplay->GetScreenImage();
    RecordingWidget a(&log, "a", 0, 0, 20, 20);
    manager.AddWidget(&a);

    bool heldForWidget = true;
    bool heldForCursor = false;
    a.mOnDraw = [&](Graphics*) { heldForWidget = HeldElsewhere(display.mDisplay->GetCritSect()); };
    host.mOnDrawGameCursor
        = [&](Graphics*) { heldForCursor = HeldElsewhere(display.mDisplay->GetCritSect()); };

    EXPECT_TRUE(manager.DrawScreen());
    manager.RemoveAllWidgets(false, true);
    EXPECT_TRUE(heldForCursor);
    EXPECT_FALSE(heldForWidget); // widgets draw without it
    EXPECT_FALSE(HeldElsewhere(display.mDisplay->GetCritSect()));
}
