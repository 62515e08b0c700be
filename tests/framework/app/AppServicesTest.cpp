/*
 * Covers the application's dealings with the world around it: crash details, the screensaver log,
 * message boxes, web addresses, the clipboard and the window icon. Each test drives the
 * application through a fixture whose platform is fake, so clock, windows and boxes can be set and
 * inspected. Tests that write files switch to a temporary working folder, because the log is
 * opened by a bare name. Some state is global or read by later steps, so tests set the flags they
 * depend on themselves.
 */
#include "AppTestSupport.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Runs the test in a temporary working folder.
class InTempFolder {
public:
    InTempFolder()
        : mPrevious(std::filesystem::current_path())
    {
        std::filesystem::current_path(mFolder.Path());
    }
    // The working folder is put back before mFolder is destroyed, so the folder is no longer in
    // use when its own cleanup runs.
    ~InTempFolder() { std::filesystem::current_path(mPrevious); }
    std::string Read(const std::string& name) const { return ReadFileBytes(mFolder.File(name)); }
    void Write(const std::string& name, const std::string& bytes) const { mFolder.Write(name, bytes); }

private:
    TempDir mFolder;
    std::filesystem::path mPrevious;
};

} // namespace

TEST(AppServices, CrashInfoLines)
{
    AppFixture f;
    f.mApp->mProductName = "P";
    f.mApp->mProductVersion = "V";
    // One millisecond short of six seconds: the elapsed time is cut down to whole seconds, not
    // rounded, and shows as 00:00:05.
    f.mApp->mTimeLoaded = f.Now() - 5999;
    f.mApp->mIsWindowed = true;
    // The thread id is printed as upper-case hexadecimal without a prefix.
    f.mApp->mPrimaryThreadId = 0x1A2B;
    EXPECT_EQ(f.mApp->GetCrashInfoText(),
        "Product: P\r\nVersion: V\r\nTime Loaded: 00:00:05\r\nFullscreen: No\r\nPrimary ThreadId: 1A2B\r\n");
    f.mApp->mIsWindowed = false;
    // 7384 seconds, which must split into 2 hours, 3 minutes and 4 seconds, each padded to two
    // digits.
    f.mApp->mTimeLoaded = f.Now() - (2 * 3600 + 3 * 60 + 4) * 1000;
    EXPECT_EQ(f.mApp->GetCrashInfoText(),
        "Product: P\r\nVersion: V\r\nTime Loaded: 02:03:04\r\nFullscreen: Yes\r\nPrimary ThreadId: 1A2B\r\n");
}

TEST(AppServices, TheFirstScreensaverLogLineStartsTheFileAndLaterOnesAppend)
{
    AppFixture f;
    InTempFolder folder;
    folder.Write("ScrError.txt", "from an earlier run\n");
    LocalTime time;
    time.mHour = 9;
    time.mMinute = 5;
    time.mSecond = 7;
    f.Clock().SetLocalTime(time);
    // While this global is set, the next log line replaces the file; writing that line clears it,
    // so later ones append. It outlives any one application, so each test that reads the log sets
    // it first.
    gScreensaverLogFresh = true;

    f.mApp->AppendScreensaverLog("first");
    EXPECT_EQ(folder.Read("ScrError.txt"), "first 09:05:07 5000\n");
    // Only the millisecond count moves, from 5000 to 5010; the local time is set separately and
    // stays at 09:05:07.
    f.Clock().Advance(10);
    f.mApp->AppendScreensaverLog("second");
    EXPECT_EQ(folder.Read("ScrError.txt"), "first 09:05:07 5000\nsecond 09:05:07 5010\n");
}

TEST(AppServices, MessageBoxesInScreensaverModeBecomeLogLines)
{
    AppFixture f;
    InTempFolder folder;
    gScreensaverLogFresh = true;
    f.mApp->mIsScreenSaver = true;
    // The caller gets IDOK although the box offers Cancel too, since nobody is asked.
    EXPECT_EQ(f.mApp->ShowMessageBox("no display", "Title", MB_OKCANCEL), IDOK);
    f.mApp->ShowFatalError("fatal");
    const std::string log = folder.Read("ScrError.txt");
    EXPECT_EQ(log.rfind("no display ", 0), 0u);
    // The newline in front shows that the second message starts its own line after the first
    // instead of replacing it.
    EXPECT_NE(log.find("\nfatal "), std::string::npos);
    EXPECT_TRUE(f.mPlatform->GetFakeMessageBoxes().mShown.empty());
}

TEST(AppServices, TheSameUrlOpenedTwiceWhilePendingLaunchesOnce)
{
    AppFixture f;
    EXPECT_TRUE(f.mApp->OpenURL("http://example.com/news", false));
    // The repeat reports success without launching anything, because the same address is still
    // pending.
    EXPECT_TRUE(f.mApp->OpenURL("http://example.com/news", false));
    EXPECT_EQ(f.mPlatform->GetFakeUrlOpener().mLaunched.size(), 1u);
    EXPECT_TRUE(f.mApp->mIsOpeningURL);
    EXPECT_EQ(f.mApp->mOpeningURLTime, f.Now());
    // Only the same address is held back; a different one launches even while the first is
    // pending.
    EXPECT_TRUE(f.mApp->OpenURL("https://example.com/other", false));
    EXPECT_EQ(f.mPlatform->GetFakeUrlOpener().mLaunched.size(), 2u);
}

TEST(AppServices, OnlyWebAddressesAreOpened)
{
    AppFixture f;
    // The cases are a file scheme, a leading dash, a space inside an http address, a script scheme
    // and an empty string.
    for (const char* url :
        { "file:///etc/passwd", "-x http://a.b", "http://a.b/ c", "javascript:alert(1)", "" }) {
        // The second argument asks for a shutdown once the address has opened, which makes the
        // mShutdown check below meaningful.
        EXPECT_FALSE(f.mApp->OpenURL(url, true)) << url;
        EXPECT_FALSE(f.mApp->mIsOpeningURL) << url;
    }
    EXPECT_TRUE(f.mPlatform->GetFakeUrlOpener().mLaunched.empty());
    EXPECT_FALSE(f.mApp->mShutdown); // a failure never closes
}

TEST(AppServices, AUrlStillPendingAfterTwelveSecondsWhileActiveHasFailed)
{
    AppFixture f;
    f.mApp->mRunning = true;
    f.mApp->mActive = true;
    f.mApp->mLastTimerTime = f.Now();
    f.mApp->mLastBigDelayTime = f.Now();
    ASSERT_TRUE(f.mApp->OpenURL("http://example.com/", true));
    const uint32_t opened = f.Now();
    uint32_t endedAt = 0;
    // The cap of 200 steps, 20 seconds on the fake clock, ends the loop even if the flag never
    // clears.
    for (int i = 0; i < 200 && f.mApp->mIsOpeningURL; ++i) {
        f.Clock().Advance(100);
        f.Send(WM_TIMER, 100);
        f.mApp->ProcessQueuedMessages(false);
        if (!f.mApp->mIsOpeningURL)
            endedAt = f.Now();
    }
    EXPECT_FALSE(f.mApp->mIsOpeningURL);
    // The limit has to be passed, not just reached: at 12000 ms the address is still pending, and
    // the next 100 ms step ends it.
    EXPECT_EQ(endedAt - opened, 12100u);
    EXPECT_FALSE(f.mApp->mShutdown); // failed, so no shutdown
}

TEST(AppServices, TheClipboardGoesThroughThePlatformAndTheDemoStream)
{
    AppFixture f;
    FakeClipboard& clipboard = f.mPlatform->GetFakeClipboard();
    f.mApp->CopyToClipboard("copied");
    EXPECT_EQ(clipboard.mText, "copied");
    EXPECT_EQ(f.mApp->GetClipboard(), "copied");

    // Recording writes the text into the demo stream.
    f.mApp->mRecordingDemo = true;
    const int before = f.mApp->mDemoBuffer.GetDataLength();
    EXPECT_EQ(f.mApp->GetClipboard(), "copied");
    EXPECT_GT(f.mApp->mDemoBuffer.GetDataLength(), before);
    f.mApp->mRecordingDemo = false;

    // A demo being played leaves the user's clipboard alone.
    f.mApp->mPlayingDemo = true;
    f.mApp->mDemoCloseSeen = true;
    f.mApp->CopyToClipboard("demo");
    EXPECT_EQ(clipboard.mText, "copied");
    // The empty answer shows that playback does not fall back to the platform's text, which is
    // still "copied".
    EXPECT_EQ(f.mApp->GetClipboard(), "");
    f.mApp->mPlayingDemo = false;
}

TEST(AppServices, AResourceErrorIsShownAsAFatalError)
{
    AppFixture f;
    f.mApp->ReportResourceError(false);
    ASSERT_EQ(f.mPlatform->GetFakeMessageBoxes().mShown.size(), 1u);
    EXPECT_EQ(f.mPlatform->GetFakeMessageBoxes().mShown[0].mCaption, "FATAL ERROR");
}

// The icon goes on the window on the screen and on every window made after
// it (a mode switch makes the window anew), not on the message-only one.
TEST(AppServices, TheWindowIconGoesOnTheMainWindowAndEveryWindowMadeAfterIt)
{
    AppFixture f;
    MemoryImage icon;
    // Width and height differ so that swapping them would show, and each pixel gets its own value
    // so that any reordering would too.
    icon.Create(32, 16);
    for (int i = 0; i < 32 * 16; ++i)
        icon.GetBits()[i] = 0xFF000000u | static_cast<uint32_t>(i);
    const std::vector<uint32_t> pixels(icon.GetBits(), icon.GetBits() + 32 * 16);
    f.mApp->SetWindowIcon(&icon);
    // The main window is looked up anew on each call, since a mode switch gives it another id. A
    // failed ASSERT leaves only this lambda, and the trace says which step it belonged to.
    const auto carries = [&f, &pixels](const std::string& which) {
        SCOPED_TRACE(which);
        const FakeWindow* window = f.Windows().FindWindow(f.MainWindow());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->mIcon.mWidth, 32);
        EXPECT_EQ(window->mIcon.mHeight, 16);
        EXPECT_EQ(window->mIcon.mPixels, pixels);
    };
    carries("the window on the screen");
    const WindowId before = f.MainWindow();
    f.mApp->SetWindowedMode(!f.mApp->mIsWindowed);
    ASSERT_NE(f.MainWindow(), before);
    ASSERT_EQ(f.Windows().mIconsAtMaking.size(), 2u);
    // The icon must already be there when the new window is made, not put on afterwards.
    EXPECT_EQ(f.Windows().mIconsAtMaking.back().mPixels, pixels);
    carries("the window made anew");
    const FakeWindow* hidden = f.Windows().FindWindow(f.mApp->mInvisHWnd->Id());
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->mIcon.mPixels.empty());
    f.mApp->SetWindowIcon(nullptr); // nothing to set: the icon stays
    carries("after an empty icon");
}

TEST(AppServices, AFatalErrorShownByAnotherThreadLeavesTheMainThreadsClockAlone)
{
    AppFixture f;
    f.mApp->mIsPhysWindowed = false;
    // Marker values that a clock reset would overwrite, so that it cannot go unnoticed.
    f.mApp->mLastTimeCheck = 1234;
    f.mApp->mUpdateFTimeAcc = 7.5;
    bool upWhileShown = false;
    // The answerer runs while the box is up, the only moment at which mMessageBoxUp can be seen
    // set.
    f.mPlatform->GetFakeMessageBoxes().SetAnswerer([&](const std::string&, const std::string&, uint32_t) {
        upWhileShown = f.mApp->mMessageBoxUp;
        return IDOK;
    });
    std::thread loading([&]() { f.mApp->ShowFatalError("Cannot read the layout table data/game.ddi"); });
    // Joining first makes the other thread's write to upWhileShown visible and keeps the captured
    // locals alive while it runs.
    loading.join();
    EXPECT_TRUE(upWhileShown);
    EXPECT_FALSE(f.mApp->mMessageBoxUp);
    // Only a box of the main thread holds the main loop up.
    EXPECT_EQ(f.mApp->mLastTimeCheck, 1234u);
    EXPECT_EQ(f.mApp->mUpdateFTimeAcc, 7.5);
    // The same call from the main thread does reset the accumulator, from 7.5 to 0, which proves
    // that the unchanged values above are due to the calling thread.
    f.mApp->ShowFatalError("Cannot read the layout table data/game.ddi");
    EXPECT_EQ(f.mApp->mUpdateFTimeAcc, 0.0);
}
