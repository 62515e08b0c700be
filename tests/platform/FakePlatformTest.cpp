/*
 * Checks the fake platform that other tests rely on in place of the real system. Each test creates
 * a FakePlatform of its own, or a ScopedFakePlatform where code must reach it through GetPlatform.
 * It then drives the interface as a program would and reads the outcome from the fake's records,
 * such as call lists, shown boxes, exit codes and posted messages. Availability switches and
 * queued answers set up the cases that a real system would not give on demand.
 */
#include "platform/fake/FakePlatform.h"
#include "platform/Win32Codes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

using namespace Kolvi;
using ::testing::ElementsAre;

TEST(FakePlatformTest, InstallsForItsLifetimeAndPutsBackThePrevious)
{
    // Read with GetInstalledPlatform because GetPlatform ends the program when nothing is
    // installed, and here there may be nothing.
    Platform* before = GetInstalledPlatform();
    {
        ScopedFakePlatform fake(0xFFFFFF00u);
        EXPECT_EQ(&GetPlatform(), &fake.Get());
        // The constructor's argument is the clock's starting time. 0xFFFFFF00 is 256 ticks before
        // a 32-bit counter wraps, which lets tests cross that point.
        EXPECT_EQ(GetPlatform().GetClock().MultimediaTime(), 0xFFFFFF00u);
        {
            ScopedFakePlatform inner;
            EXPECT_EQ(&GetPlatform(), &inner.Get());
        }
        // Scopes nest like a stack: the end of the inner one brings back the outer one, not the
        // platform from before both.
        EXPECT_EQ(&GetPlatform(), &fake.Get());
    }
    EXPECT_EQ(GetInstalledPlatform(), before);
}

TEST(FakePlatformTest, ScriptedMessagesComeOutInOrderAndCallsAreRecorded)
{
    FakePlatform platform;
    FakeWindowSystem& windows = platform.GetFakeWindows();
    std::unique_ptr<Window> window
        = windows.CreateWindow({ WINDOW_KIND_FRAMED, "Vorns", 10, 20, 800, 600, false });
    ASSERT_NE(window, nullptr);
    // The y coordinate travels as a 16-bit half of the parameter, so -3 is stored as 0xFFFD and
    // LParamY has to extend its sign.
    windows.Script({ window->Id(), WM_MOUSEMOVE, 0, MakeLParam(5, -3) });
    windows.Script({ window->Id(), WM_TIMER, 100, 0 });
    Message m;
    ASSERT_TRUE(windows.PeekMessage(m));
    EXPECT_EQ(m.mMessage, WM_MOUSEMOVE);
    EXPECT_EQ(LParamY(m.mLParam), -3);
    ASSERT_TRUE(windows.PeekMessage(m));
    EXPECT_EQ(m.mWParam, 100u);
    // With the script used up PeekMessage reports nothing instead of waiting.
    EXPECT_FALSE(windows.PeekMessage(m));

    window->SetClientPosition(112, 84);
    window->Show(SHOW_NORMAL);
    window->SetTimer(100, 10);
    windows.CaptureMouse(true);
    // Destroying the window is recorded as well, so it has to go before the list is compared.
    window.reset();
    // ElementsAre compares the whole list in order. Scripting and peeking at messages leave no
    // entry in it.
    EXPECT_THAT(windows.GetCalls(),
        ElementsAre("CreateWindow framed 10 20 800x600 Vorns", "SetClientPosition 1 112 84", "Show 1 normal",
            "SetTimer 1 100 10", "Capture 1", "Destroy 1"));
}

TEST(FakePlatformTest, WindowsCanBeMadeUnavailable)
{
    FakePlatform platform;
    FakeWindowSystem& windows = platform.GetFakeWindows();
    windows.mVideoAvailable = false;
    EXPECT_FALSE(windows.StartVideo());
    EXPECT_EQ(windows.CreateWindow({ WINDOW_KIND_FRAMED, "", 0, 0, 800, 600, false }), nullptr);
    // A message-only window needs no display, so it can still be made with video switched off.
    EXPECT_NE(windows.CreateWindow({ WINDOW_KIND_MESSAGE_ONLY, "", 0, 0, 0, 0, false }), nullptr);
    windows.mCursorsAvailable = false;
    EXPECT_EQ(windows.CreateSystemCursor(SYSTEM_CURSOR_WAIT), nullptr);
}

TEST(FakePlatformTest, CursorsRememberWhatTheyAre)
{
    FakePlatform platform;
    FakeWindowSystem& windows = platform.GetFakeWindows();
    std::unique_ptr<Cursor> beam = windows.CreateSystemCursor(SYSTEM_CURSOR_IBEAM);
    ASSERT_NE(beam, nullptr);
    // The window system gets a plain pointer and beam keeps the ownership.
    windows.SetCursor(beam.get());
    EXPECT_EQ(windows.GetCursor()->mSystemCursor, SYSTEM_CURSOR_IBEAM);
    EXPECT_TRUE(windows.mCursorShown);
    // Destroying the cursor in use also clears it from the window system, so GetCursor does not
    // return a dangling pointer.
    beam.reset();
    EXPECT_EQ(windows.GetCursor(), nullptr);
    windows.SetCursor(nullptr);
    EXPECT_FALSE(windows.mCursorShown);
}

TEST(FakePlatformTest, MessageBoxesAnswerFromTheScriptThenByDefault)
{
    FakePlatform platform;
    FakeMessageBoxes& boxes = platform.GetFakeMessageBoxes();
    // One answer serves one box. The second question finds the queue empty and gets the default,
    // IDYES for MB_YESNO, and the MB_OK box gets IDOK.
    boxes.QueueAnswer(IDNO);
    EXPECT_EQ(boxes.Show("Keep?", " Hardware Acceleration Confirmation", MB_YESNO | MB_ICONQUESTION, nullptr),
        IDNO);
    EXPECT_EQ(boxes.Show("Keep?", "Again", MB_YESNO | MB_ICONQUESTION, nullptr), IDYES);
    EXPECT_EQ(boxes.Show("Oops", "FATAL ERROR", MB_OK | MB_ICONERROR, nullptr), IDOK);
    ASSERT_EQ(boxes.mShown.size(), 3u);
    EXPECT_EQ(boxes.mShown[0].mCaption, " Hardware Acceleration Confirmation");
    EXPECT_EQ(boxes.mShown[2].mFlags, MB_OK | MB_ICONERROR);
}

TEST(FakePlatformTest, ExitIsSeenWithoutEndingTheTest)
{
    FakePlatform platform;
    // Exit must not return to its caller, so the fake throws FakeExit where a real process would
    // end. The exit code is recorded before the throw.
    EXPECT_THROW(platform.GetProcess().Exit(0), FakeExit);
    EXPECT_EQ(platform.GetFakeProcess().mExitCodes, (std::vector<int> { 0 }));
    platform.GetProcess().DebugOutput("Seconds       = 1\r\n");
    EXPECT_EQ(platform.GetFakeProcess().mDebugLines.back(), "Seconds       = 1\r\n");
}

TEST(FakePlatformTest, SettingsHonourTheEmptyKey)
{
    FakePlatform platform;
    SettingsStore& settings = platform.GetSettings();
    SettingValue value;
    EXPECT_FALSE(settings.WriteValue("", "MusicVolume", MakeDwordSetting(85)));
    EXPECT_FALSE(settings.ReadValue("", "MusicVolume", value));
    EXPECT_TRUE(settings.WriteValue("Vorns", "MusicVolume", MakeDwordSetting(85)));
    ASSERT_TRUE(settings.ReadValue("Vorns", "MusicVolume", value));
    EXPECT_EQ(value.mType, REG_DWORD);
    // The number is kept as four bytes, lowest first: 85 is 85, 0, 0, 0.
    EXPECT_EQ(value.mData, (std::vector<uint8_t> { 85, 0, 0, 0 }));
}

TEST(FakePlatformTest, SingleInstanceNotifiesTheOwner)
{
    FakePlatform platform;
    FakeSingleInstance& instances = platform.GetFakeSingleInstance();
    int notified = 0;
    // The result stays in a local, so the first claim is still alive when the second one is made.
    InstanceClaim first = instances.Claim("VornsMutex", [&]() { ++notified; });
    EXPECT_EQ(first.mOutcome, CLAIM_OWNED);
    EXPECT_EQ(instances.Claim("VornsMutex", nullptr).mOutcome, CLAIM_TAKEN);
    EXPECT_TRUE(instances.NotifyRunning("VornsMutex"));
    // The owner's callback has already run when NotifyRunning returns, so the count can be read at
    // once.
    EXPECT_EQ(notified, 1);
    // Names put in this set count as held by some other instance: claiming them fails and
    // notifying them succeeds, with no callback here to run.
    instances.mOtherInstances.insert("OtherMutex");
    EXPECT_EQ(instances.Claim("OtherMutex", nullptr).mOutcome, CLAIM_TAKEN);
    EXPECT_TRUE(instances.NotifyRunning("OtherMutex"));
    EXPECT_FALSE(instances.NotifyRunning("NobodyMutex"));
}

TEST(FakePlatformTest, ThreadPrioritiesAreRecorded)
{
    FakePlatform platform;
    ThreadPriorities& priorities = platform.GetThreadPriorities();
    EXPECT_EQ(priorities.GetThreadPriority(CurrentThreadId()), THREAD_PRIORITY_NORMAL);
    priorities.SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    EXPECT_EQ(priorities.GetThreadPriority(CurrentThreadId()), THREAD_PRIORITY_ABOVE_NORMAL);
    uint32_t workerId = 0;
    Thread worker;
    worker.Start("cursor", [&]() {
        workerId = CurrentThreadId();
        priorities.SetCurrentThreadPriority(THREAD_PRIORITY_ABOVE_NORMAL);
    });
    // Join comes before workerId is read. Without it the two threads would race on the variable.
    worker.Join();
    EXPECT_NE(workerId, CurrentThreadId());
    EXPECT_EQ(priorities.GetChanges().size(), 2u);
    // The worker starts after this thread's own change, so its entry is the second one.
    EXPECT_EQ(priorities.GetChanges()[1].mThreadId, workerId);
}

TEST(FakePlatformTest, AltF4PostsCloseThroughTheDefaultProcedure)
{
    FakePlatform platform;
    FakeWindowSystem& windows = platform.GetFakeWindows();
    // The Alt bit in the parameter is what makes this F4 a request to close. No window with id 3
    // was created, and the fake simply posts WM_CLOSE to the id it was given.
    windows.DefaultProc({ 3, WM_SYSKEYDOWN, VK_F4, 1 | KEY_LPARAM_ALT_HELD });
    EXPECT_EQ(windows.GetPosted(), (std::vector<Message> { { 3, WM_CLOSE, 0, 0 } }));
}

TEST(FakePlatformTest, AtomicReplacesWorkOnTheDiskAndNamesResolveOnlyFromTheTable)
{
    ScopedFakePlatform fake;
    KolviTest::TempDir temp;
    const std::string path = temp.Write("data.bin", "old");
    EXPECT_TRUE(ReplaceFile(path, "new"));
    EXPECT_EQ(KolviTest::ReadFileBytes(path), "new");

    uint32_t address = 0;
    EXPECT_TRUE(fake->GetSockets().LookUp("127.0.0.1", address));
    EXPECT_EQ(address, 0x7F000001u);
    // Even localhost is unknown until it is added, so a test's result does not depend on the
    // machine's own name lookup.
    EXPECT_FALSE(fake->GetSockets().LookUp("localhost", address));
    fake->GetFakeNameResolver().Add("server.test", 0x7F000001u);
    // Cleared so that the value checked below can only come from this lookup and not from the one
    // above.
    address = 0;
    EXPECT_TRUE(fake->GetSockets().LookUp("server.test", address));
    EXPECT_EQ(address, 0x7F000001u);
}
