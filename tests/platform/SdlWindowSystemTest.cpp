/*
 * Tests the SDL window layer mostly by pushing events into SDL's own queue and reading Windows
 * messages back from SdlWindowSystem. The SdlWindows fixture starts video before each test, makes
 * a window and pumps until a wanted message comes. After those tests come message boxes, the
 * clipboard, signals and the session bus guard, each with its own objects. What would disturb or
 * end the test process, such as a signal, runs in a child process.
 */
#include "platform/sdl/windows/SdlWindowSystem.h"

#include "ChildProcess.h"
#include "EnvironmentOverride.h"
#include "platform/Win32Codes.h"
#include "platform/posix/PosixClock.h"
#include "platform/sdl/windows/SdlClipboard.h"
#include "platform/sdl/windows/SdlMessageBoxes.h"
#include "platform/sdl/windows/SdlSessionBus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Kolvi;

namespace {

// The tests' main selects SDL's dummy video driver: everything runs headless.
class SdlWindows : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can take video as
    // started.
    void SetUp() override { ASSERT_TRUE(mWindows.StartVideo()); }

    // Other tests rely on these numbers: the client size 800 x 600 and the place 64, 64. The
    // result may be null, which callers check before they use it.
    std::unique_ptr<Window> MakeWindow()
    {
        WindowDesc desc;
        desc.mKind = WINDOW_KIND_FRAMED;
        desc.mTitle = "Vorns";
        desc.mX = 64;
        desc.mY = 64;
        desc.mWidth = 800;
        desc.mHeight = 600;
        return mWindows.CreateWindow(desc);
    }

    // Pumps until a message of the kind arrives; waits at most about 10 s.
    bool PumpUntil(uint32_t wanted, Message& got)
    {
        // Each wait may end early on any event, so 100 rounds of 100 ms are the longest time, not
        // the usual one.
        for (int round = 0; round < 100; ++round) {
            // The queue is emptied before each wait, so a message that is already there is found
            // at once. Messages of other kinds are thrown away and overwrite got: a test that
            // wants two kinds must ask for them in the order they arrive.
            while (mWindows.PeekMessage(got)) {
                if (got.mMessage == wanted)
                    return true;
            }
            mWindows.WaitMessage(100);
        }
        return false;
    }

    // Must stay above mWindows, whose initialiser takes it: members are built in the order of
    // their declaration and destroyed in reverse, so the clock is there for the window system's
    // whole life.
    PosixClock mClock;
    SdlWindowSystem mWindows { mClock };
};

} // namespace

TEST_F(SdlWindows, WindowIsCreatedAndEventsArePumped)
{
    std::unique_ptr<Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_NE(window->Id(), 0u);
    EXPECT_NE(window->NativeHandle(), nullptr);
    EXPECT_EQ(window->GetClientSize(), (PlatformPoint { 800, 600 }));
    window->Show(SHOW_NORMAL);

    SDL_Event key {};
    key.type = SDL_KEYDOWN;
    key.key.windowID = window->Id();
    key.key.keysym.sym = SDLK_a;
    key.key.keysym.scancode = SDL_SCANCODE_A;
    // SDL copies the event into its queue and returns 1 when it was added, so the local may change
    // or go away afterwards.
    ASSERT_EQ(SDL_PushEvent(&key), 1);
    Message message;
    ASSERT_TRUE(PumpUntil(WM_KEYDOWN, message));
    EXPECT_EQ(message.mWindow, window->Id());
    EXPECT_EQ(message.mWParam, 65u);
    uint32_t tick = 0;
    EXPECT_TRUE(mWindows.GetLastInputTime(tick));

    SDL_Event motion {};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.windowID = window->Id();
    motion.motion.x = 30;
    motion.motion.y = 40;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    ASSERT_TRUE(PumpUntil(WM_MOUSEMOVE, message));
    // The position follows the messages taken from the pump; the real pointer is never moved in
    // this test.
    EXPECT_EQ(mWindows.GetLastMousePosition(), (PlatformPoint { 30, 40 }));
    EXPECT_TRUE(mWindows.IsMouseOverClient(*window));
}

// A window whose picture is shown scaled (full screen, 800 x 600 at x
// 160-1119 of 1280 x 720): every mouse position the window system gives is
// the picture's, a bar giving the picture's nearest edge; whether the
// pointer is over the window is still the window's own pixels.
TEST_F(SdlWindows, MousePositionsAreMappedOntoThePictureTheWindowShows)
{
    WindowDesc desc;
    desc.mTitle = "Vorns";
    desc.mWidth = 1280;
    desc.mHeight = 720;
    std::unique_ptr<Window> window = mWindows.CreateWindow(desc);
    ASSERT_NE(window, nullptr);
    // The scale is 960 / 800 = 720 / 600 = 1.2, with a bar of 160 pixels on each side.
    PointerMapping mapping;
    mapping.mPictureWidth = 800;
    mapping.mPictureHeight = 600;
    mapping.mX = 160;
    mapping.mY = 0;
    mapping.mWidth = 960;
    mapping.mHeight = 720;
    window->SetPointerMapping(mapping);

    struct Move {
        int mX;
        int mY;
        PlatformPoint mPicture;
    };
    // Window 641, 361 gives (641 - 160) / 1.2 = 400.8 and 361 / 1.2 = 300.8, to the nearest 401,
    // 301. At x 100 the pointer is in the left bar, so x is 0, while y is 700 / 1.2 = 583.3. The
    // third is 630 / 1.2 = 525 and 5 / 1.2 = 4.2.
    for (const Move move :
        { Move { 641, 361, { 401, 301 } }, Move { 100, 700, { 0, 583 } }, Move { 790, 5, { 525, 4 } } }) {
        SDL_Event motion {};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.windowID = window->Id();
        motion.motion.x = move.mX;
        motion.motion.y = move.mY;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
        Message message;
        ASSERT_TRUE(PumpUntil(WM_MOUSEMOVE, message));
        EXPECT_EQ((PlatformPoint { LParamX(message.mLParam), LParamY(message.mLParam) }), move.mPicture)
            << move.mX;
        EXPECT_EQ(mWindows.GetLastMousePosition(), move.mPicture) << move.mX;
        // Also true for x 100: the bar belongs to the window although not to the picture.
        EXPECT_TRUE(mWindows.IsMouseOverClient(*window)) << move.mX;
    }

    SDL_Event button {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = window->Id();
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = SDL_PRESSED;
    button.button.clicks = 1;
    // In the right bar, which begins at 1120, so x becomes the last picture column 799; y is 719 /
    // 1.2 = 599.2.
    button.button.x = 1279;
    button.button.y = 719;
    ASSERT_EQ(SDL_PushEvent(&button), 1);
    Message message;
    ASSERT_TRUE(PumpUntil(WM_LBUTTONDOWN, message));
    EXPECT_EQ(
        (PlatformPoint { LParamX(message.mLParam), LParamY(message.mLParam) }), (PlatformPoint { 799, 599 }));
    // The wheel comes where the pointer is.
    SDL_Event wheel {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.windowID = window->Id();
    wheel.wheel.y = 1;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    // The stored position is already the picture's and must not be mapped again: 799 would turn
    // into (799 - 160) / 1.2 = 532.5.
    ASSERT_TRUE(PumpUntil(WM_MOUSEWHEEL, message));
    EXPECT_EQ(
        (PlatformPoint { LParamX(message.mLParam), LParamY(message.mLParam) }), (PlatformPoint { 799, 599 }));
    // Past the window's own pixels (a drag holding the capture) the pointer
    // is not over it, though the picture's edge is where it points.
    button.type = SDL_MOUSEBUTTONUP;
    button.button.state = SDL_RELEASED;
    // Only x changes; y is still 719 from the press, inside the window. The mapped position
    // therefore stays 799, 599 and can't tell this case from the one before, so the window's own
    // pixels must be kept as well.
    button.button.x = 1400;
    ASSERT_EQ(SDL_PushEvent(&button), 1);
    ASSERT_TRUE(PumpUntil(WM_LBUTTONUP, message));
    EXPECT_EQ(mWindows.GetLastMousePosition(), (PlatformPoint { 799, 599 }));
    EXPECT_FALSE(mWindows.IsMouseOverClient(*window));
}

TEST_F(SdlWindows, QuitClosesTheMainWindow)
{
    std::unique_ptr<Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    // A quit event names no window, so the close message has to find the window made above by
    // itself.
    SDL_Event quit {};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    Message message;
    ASSERT_TRUE(PumpUntil(WM_CLOSE, message));
    EXPECT_EQ(message.mWindow, window->Id());
}

TEST_F(SdlWindows, PostFromAnotherThreadWakesThePump)
{
    std::unique_ptr<Window> hidden
        = mWindows.CreateWindow({ WINDOW_KIND_MESSAGE_ONLY, "Vorns", 0, 0, 0, 0, false });
    ASSERT_NE(hidden, nullptr);
    // A message-only window has an id to post to but no SDL window behind it.
    EXPECT_EQ(hidden->NativeHandle(), nullptr);
    const uint32_t notify = mWindows.RegisterMessage("NotifyVorns");
    // The main thread may already be waiting when this posts, so posting has to wake it. The
    // lambda holds references to locals, and the join below keeps them valid until the thread is
    // done.
    std::thread poster([&]() { mWindows.PostMessage({ hidden->Id(), notify, 1, 2 }); });
    Message message;
    ASSERT_TRUE(PumpUntil(notify, message));
    poster.join();
    EXPECT_EQ(message, (Message { hidden->Id(), notify, 1, 2 }));
}

TEST_F(SdlWindows, BroadcastReachesEveryWindow)
{
    std::unique_ptr<Window> main = MakeWindow();
    std::unique_ptr<Window> hidden
        = mWindows.CreateWindow({ WINDOW_KIND_MESSAGE_ONLY, "", 0, 0, 0, 0, false });
    ASSERT_NE(main, nullptr);
    mWindows.PostToAllWindows(WM_CLOSE, 0, 0);
    std::vector<WindowId> reached;
    Message message;
    // No waiting is needed, since the messages are in the queue once PostToAllWindows returns.
    while (mWindows.PeekMessage(message)) {
        if (message.mMessage == WM_CLOSE)
            reached.push_back(message.mWindow);
    }
    // The order of delivery is left open. Comparing sorted lists still catches a window that was
    // missed or reached twice.
    std::sort(reached.begin(), reached.end());
    std::vector<WindowId> expected = { main->Id(), hidden->Id() };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(reached, expected);
}

TEST_F(SdlWindows, RegisteredMessagesHaveStableNumbersInTheirRange)
{
    const uint32_t a = mWindows.RegisterMessage("NotifyVorns");
    const uint32_t b = mWindows.RegisterMessage("NotifyOther");
    EXPECT_GE(a, WM_REGISTERED_FIRST);
    EXPECT_NE(a, b);
    EXPECT_EQ(mWindows.RegisterMessage("NotifyVorns"), a);
}

TEST_F(SdlWindows, TimerDeliversItsId)
{
    std::unique_ptr<Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    // The first number is the id, which comes back as the WPARAM, and the second the interval in
    // milliseconds.
    window->SetTimer(100, 10);
    Message message;
    ASSERT_TRUE(PumpUntil(WM_TIMER, message));
    EXPECT_EQ(message.mWindow, window->Id());
    EXPECT_EQ(message.mWParam, 100u);
    window->KillTimer(100);
}

// Timers made while SDL's timer thread is awake (a 1 ms timer keeps it
// so) each deliver their own id; under the thread checker their records'
// hand-over to that thread is checked as well.
TEST_F(SdlWindows, TimersMadeWhileTheTimerThreadIsAwakeDeliverTheirIds)
{
    std::unique_ptr<Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    constexpr uint32_t kTimers = 64;
    window->SetTimer(1, 1);
    // One more than the number of timers, so that ids index it directly; entry 0 stays false and
    // the count reaches 64 only when every id has come.
    std::vector<bool> delivered(kTimers + 1, false);
    for (uint32_t id = 2; id <= kTimers; ++id)
        window->SetTimer(id, 1);
    Message message;
    // Ends as soon as all the ids have been seen, or after 1000 rounds of at most 10 ms waiting.
    for (int round = 0; round < 1000 && std::count(delivered.begin(), delivered.end(), true) < kTimers;
         ++round) {
        while (mWindows.PeekMessage(message)) {
            // The range check must come before the indexing, as the id is taken from the message.
            if (message.mMessage == WM_TIMER && message.mWParam >= 1 && message.mWParam <= kTimers)
                delivered[message.mWParam] = true;
        }
        mWindows.WaitMessage(10);
    }
    for (uint32_t id = 1; id <= kTimers; ++id) {
        EXPECT_TRUE(delivered[id]) << "timer " << id;
        window->KillTimer(id);
    }
}

TEST_F(SdlWindows, AltF4DefaultsToClose)
{
    std::unique_ptr<Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    // The default handling only posts WM_CLOSE and returns 0; the window is still there, and its
    // owner decides what to do with the message.
    EXPECT_EQ(mWindows.DefaultProc({ window->Id(), WM_SYSKEYDOWN, VK_F4, 1 | KEY_LPARAM_ALT_HELD }), 0);
    Message message;
    ASSERT_TRUE(mWindows.PeekMessage(message));
    EXPECT_EQ(message, (Message { window->Id(), WM_CLOSE, 0, 0 }));
    // Other keys have no default effect.
    mWindows.DefaultProc({ window->Id(), WM_SYSKEYDOWN, VK_RETURN, 1 | KEY_LPARAM_ALT_HELD });
    // F4 without Alt comes as WM_KEYDOWN, so the key code alone must not close the window.
    mWindows.DefaultProc({ window->Id(), WM_KEYDOWN, VK_F4, 1 });
    while (mWindows.PeekMessage(message))
        EXPECT_NE(message.mMessage, WM_CLOSE);
}

TEST_F(SdlWindows, DesktopFactsAreAvailableHeadless)
{
    const PlatformRect work = mWindows.GetWorkArea();
    EXPECT_GT(work.mWidth, 0);
    EXPECT_GT(work.mHeight, 0);
    const PlatformPoint full = mWindows.GetFullScreenClientSize();
    EXPECT_EQ(full.mX, work.mWidth);
    // The width must match the work area, but the height may be smaller.
    EXPECT_LE(full.mY, work.mHeight);
    EXPECT_EQ(mWindows.GetFrameSize(WINDOW_KIND_FULLSCREEN), FrameSize {});
    EXPECT_FALSE(mWindows.GetScreenSaverState().mActive);
}

TEST_F(SdlWindows, HeadlessCursorsAreNullWhichIsNoError)
{
    std::unique_ptr<Window> window = MakeWindow();
    std::unique_ptr<Cursor> arrow = mWindows.CreateSystemCursor(SYSTEM_CURSOR_ARROW);
    // Either outcome is accepted, and the calls below must cope with a null cursor.
    if (arrow != nullptr) {
        EXPECT_EQ(arrow->mSystemCursor, SYSTEM_CURSOR_ARROW);
    }
    mWindows.SetCursor(arrow.get());
    EXPECT_EQ(mWindows.GetCursor(), arrow.get());
    mWindows.SetCursor(nullptr);
    EXPECT_EQ(mWindows.GetCursor(), nullptr);
    // One bit per pixel: 32 pixels are 4 bytes a row, times 32 rows.
    std::vector<uint8_t> andMask(32 * 4, 0xFF);
    std::vector<uint8_t> xorMask(32 * 4, 0x00);
    std::unique_ptr<Cursor> hand
        = mWindows.CreateMonochromeCursor(andMask.data(), xorMask.data(), 32, 32, 11, 4);
    if (hand != nullptr) {
        EXPECT_EQ(hand->mHotX, 11);
        mWindows.SetCursor(hand.get());
        // Destroying the cursor in use must also clear it as the current one, or GetCursor would
        // return a pointer to a freed object.
        hand.reset();
        EXPECT_EQ(mWindows.GetCursor(), nullptr);
    }
    // A width of 30 does not fill whole mask bytes and is refused with null.
    EXPECT_EQ(mWindows.CreateMonochromeCursor(andMask.data(), xorMask.data(), 30, 32, 0, 0), nullptr);
    mWindows.CaptureMouse(true);
    mWindows.CaptureMouse(false);
}

TEST_F(SdlWindows, PositionsAreTheClientAreasPlaces)
{
    std::unique_ptr<Window> window = MakeWindow();
    ASSERT_NE(window, nullptr);
    // The place asked for in the description is that of the client area, without any frame added.
    EXPECT_EQ(window->GetNormalClientPosition(), (PlatformPoint { 64, 64 }));
    window->SetClientPosition(100, 120);
    EXPECT_EQ(window->GetNormalClientPosition(), (PlatformPoint { 100, 120 }));
    int x = 0;
    int y = 0;
    // Asks SDL itself, so that a position merely remembered by the window object would not pass.
    SDL_GetWindowPosition(static_cast<SDL_Window*>(window->NativeHandle()), &x, &y);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 120);
}

TEST(SdlMessageBox, HeadlessBoxReturnsItsDefaultWithoutBlocking)
{
    SdlMessageBoxes boxes;
    EXPECT_TRUE(SdlMessageBoxes::IsHeadless());
    ::testing::internal::CaptureStderr();
    // With no display to show a box, Show answers with the default button: the first one, or the
    // second with MB_DEFBUTTON2, which turns the same question from IDYES to IDNO.
    EXPECT_EQ(boxes.Show("This application requires DirectX to run.", "You need DirectX",
                  MB_OK | MB_ICONERROR, nullptr),
        IDOK);
    EXPECT_EQ(boxes.Show("Keep it?", "Confirm", MB_YESNO | MB_ICONQUESTION, nullptr), IDYES);
    EXPECT_EQ(boxes.Show("Keep it?", "Confirm", MB_YESNO | MB_DEFBUTTON2, nullptr), IDNO);
    const std::string logged = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(logged.find("You need DirectX: This application requires DirectX to run."), std::string::npos);
}

TEST(SdlMessageBox, AnswererReplacesTheBox)
{
    SdlMessageBoxes boxes;
    std::string seen;
    // IDNO is not what a headless box would return for MB_YESNO, so getting it shows that this
    // function was asked. It writes to seen by reference, so seen must outlive its use.
    boxes.SetAnswerer([&](const std::string& text, const std::string&, uint32_t) {
        seen = text;
        return IDNO;
    });
    EXPECT_EQ(boxes.Show("Question", "Caption", MB_YESNO, nullptr), IDNO);
    EXPECT_EQ(seen, "Question");
}

TEST(SdlClipboardTest, TextRoundTripsInWindows1252)
{
    SdlClipboard clipboard;
    std::string text;
    // Before SDL video starts the clipboard is our own.
    ASSERT_TRUE(clipboard.SetText("caf\xE9"));
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "caf\xE9");

    PosixClock clock;
    SdlWindowSystem windows(clock);
    ASSERT_TRUE(windows.StartVideo());
    // SDL's clipboard holds UTF-8, so from here the text is converted both ways. The byte 0x80 is
    // the euro sign in Windows-1252 but a control character in Latin-1, so treating the bytes as
    // Latin-1 on one side only would lose it. The same clipboard object must serve before and
    // after the start of video.
    ASSERT_TRUE(clipboard.SetText("\x80 5 \xE9t\xE9"));
    ASSERT_TRUE(clipboard.GetText(text));
    EXPECT_EQ(text, "\x80 5 \xE9t\xE9");
}

TEST(SdlHangup, ClosesTheMainWindowLikeATerminationRequest)
{
    // Signals and how they are handled belong to the whole process, so a child takes them, and its
    // exit code 0 is the pass.
    EXPECT_EQ(KolviTest::RunChildHelper("hangup", {}), 0);
    EXPECT_EQ(KolviTest::RunChildHelper("hangup-ignored", {}), 0);
}

TEST(SdlTermination, ClosesTheMainWindowOnceAndStaysRequested)
{
    EXPECT_EQ(KolviTest::RunChildHelper("terminate", {}), 0);
    EXPECT_EQ(KolviTest::RunChildHelper("interrupt-ignored", {}), 0);
}

// Until a main loop reads the pump, nothing would turn a termination
// request into the program's end: the request ends the process by its
// signal, as it ends any program, wherever the start waits.
TEST(SdlTermination, BeforeAMainLoopReadsTheRequestItEndsTheProcessByItsSignal)
{
    // In this style the child starts the test program afresh instead of going on from a bare fork,
    // which is unreliable once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An ignored signal stays ignored in programs started from there, as SIGHUP does under nohup;
    // the block therefore sets the default action first. It must do so before the window system is
    // built, or it would undo any handler installed there.
    for (const int signalNumber : { SIGHUP, SIGINT, SIGTERM }) {
        // KilledBySignal rejects an ordinary exit, so codes 3 and 4 both fail; they only tell
        // whether the window had been made. The empty pattern accepts any output on stderr.
        EXPECT_EXIT(
            {
                // As from a terminal, whatever this test was started from.
                signal(signalNumber, SIG_DFL);
                PosixClock clock;
                SdlWindowSystem windows(clock);
                WindowDesc desc;
                desc.mWidth = 64;
                desc.mHeight = 48;
                const std::unique_ptr<Window> window = windows.CreateWindow(desc);
                // The default action ends the process before raise returns;
                // what follows is reached only where the request was
                // recorded and left.
                raise(signalNumber);
                std::exit(window ? 3 : 4);
            },
            ::testing::KilledBySignal(signalNumber), "")
            << strsignal(signalNumber);
    }
}

TEST(SdlTermination, EndsTheWaitForABoxsChildProcess)
{
#if defined(__SANITIZE_THREAD__)
    // Under ThreadSanitizer the request does not reach the watch before the
    // helper's 20 s alarm; the Release and AddressSanitizer runs cover it.
    GTEST_SKIP() << "not part of the ThreadSanitizer pass";
#endif
    EXPECT_EQ(KolviTest::RunChildHelper("box-child", {}), 0);
}

TEST(SdlVideo, WithoutADisplayToReachVideoDoesNotStartUnseen)
{
    EXPECT_EQ(KolviTest::RunChildHelper("no-display", {}), 0);
}

TEST(SdlMessageBox, AFatalErrorIsSaidOnStderrOnceWhenHeadless)
{
    SdlMessageBoxes boxes;
    ::testing::internal::CaptureStderr();
    boxes.ShowFatal("Demo file not found: kolviapp.dmo", "FATAL ERROR", nullptr);
    // Compares all of stderr, so a second copy of the line or any other output would fail.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "FATAL ERROR: Demo file not found: kolviapp.dmo\n");
}

// Where no session bus runs, SDL's start does not launch one.
TEST(SessionBusAutolaunch, AnAddressThatFailsAtOnceStandsInOnlyWhereNoBusCanBeFound)
{
    struct Case {
        const char* mAddress;
        const char* mRuntimeDir;
        // Whether a user bus was found in the runtime directory; the function is told and needs no
        // real socket for this table.
        bool mUserBus;
        // An empty string means that the environment is to be left as it is.
        const char* mExpected;
    };
    // A set address always wins, and so does a user bus that exists. Otherwise the result names a
    // socket in the runtime directory that isn't there, so connecting fails at once. An empty
    // address counts as unset, and a missing or relative directory gives way to /nonexistent.
    const Case cases[] = {
        { "unix:path=/run/user/1000/bus", "/run/user/1000", true, "" },
        { "unix:abstract=/tmp/dbus-x", nullptr, false, "" },
        { nullptr, "/run/user/1000", true, "" },
        { nullptr, "/run/user/1000", false, "unix:path=/run/user/1000/bus" },
        { "", "/tmp/rt", false, "unix:path=/tmp/rt/bus" },
        { nullptr, nullptr, false, "unix:path=/nonexistent/bus" },
        { nullptr, "relative", false, "unix:path=/nonexistent/bus" },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Kolvi::NoAutolaunchAddress(c.mAddress, c.mRuntimeDir, c.mUserBus), c.mExpected)
            << (c.mAddress ? c.mAddress : "(unset)") << " " << (c.mRuntimeDir ? c.mRuntimeDir : "(unset)");
    }
}

TEST(SessionBusAutolaunch, TheGuardLeavesTheEnvironmentAsItFoundIt)
{
    const std::string runtime = ::testing::TempDir() + "kolvi-no-bus";
    // The directory is real but holds no bus socket, so the guard finds no bus to use.
    std::filesystem::create_directories(runtime);
    KolviTest::EnvironmentOverride dir("XDG_RUNTIME_DIR", runtime);
    {
        KolviTest::EnvironmentOverride address("DBUS_SESSION_BUS_ADDRESS", "");
        // An empty variable still exists; removing it lets the check after the guard tell an unset
        // variable from an empty one.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        {
            // The guard sets the variable while it lives and takes it back at the end of its
            // scope, so the inner braces decide when the next check is valid.
            Kolvi::SessionBusAutolaunchGuard guard;
            EXPECT_TRUE(guard.Active());
            // Must be an ASSERT, as the next line builds a string from the pointer and may not do
            // so from null.
            ASSERT_NE(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
            EXPECT_EQ(std::string(getenv("DBUS_SESSION_BUS_ADDRESS")), "unix:path=" + runtime + "/bus");
        }
        EXPECT_EQ(getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
    }
    {
        KolviTest::EnvironmentOverride address("DBUS_SESSION_BUS_ADDRESS", "unix:path=/somewhere/bus");
        {
            Kolvi::SessionBusAutolaunchGuard guard;
            // With an address already set the guard has nothing to do, and its end must not remove
            // or change that address.
            EXPECT_FALSE(guard.Active());
        }
        EXPECT_EQ(std::string(getenv("DBUS_SESSION_BUS_ADDRESS")), "unix:path=/somewhere/bus");
    }
    std::filesystem::remove_all(runtime);
}
