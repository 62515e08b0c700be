/*
 * Drives the crash windows from start to end on a fake platform, without a real screen.
 * RunCrashWindows takes the inputs a crashed program would hand over, and a script picked by
 * window caption presses buttons, types text and fires timers in place of a user. Uploads go to a
 * server on the loopback address, whose handler decides whether the transfer succeeds, fails or
 * hangs. The outcome is read from the windows shown, the message boxes, the clipboard and the
 * globals gCrashDone and gReportTransfer. CrashFixture resets most of the shared globals after a
 * test, so one has to exist before the windows run.
 */
#include "framework/diagnostics/CrashWindows.h"
#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashUpload.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "platform/ToolWindowScript.h"
#include "platform/Win32Codes.h"
#include "platform/fake/FakePlatform.h"
#include "support/LoopbackServer.h"
#include "support/WaitFor.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace Kolvi;
using namespace KolviTest;

namespace {

// Content-Length must match the two bytes of "ok", so that the answer is complete by its own
// count.
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// What the crashed program hands over.
CrashWindowInputs Inputs(const std::string& host, bool hasApp = true)
{
    CrashWindowInputs in;
    in.mTitle = "Access violation";
    // The report for the window and the text for the clipboard differ on purpose, so a test can
    // tell which of them ended up where.
    in.mReport = "Exception: 0xC0000005\r\nline two";
    in.mClipboardText = "unresolved report";
    in.mReportHost = host;
    in.mCrashMessage = "An unexpected error has occured!";
    in.mSubmitPrompt = "Please help out by providing as much information as you can about this crash.";
    in.mConnectFailedText = "Failed to connect to server.";
    in.mHasApp = hasApp;
    // Without an application the product name and version stay empty, as there is nothing to name.
    if (hasApp) {
        in.mProductName = "Vorns";
        in.mProductVersion = "1.2";
    }
    return in;
}

// One whole request: the headers, then as many bytes as they count.
std::string ReadRequest(LoopbackConnection& c)
{
    std::string request;
    // Reads one byte at a time to stop exactly behind the blank line; a larger read could swallow
    // the start of the body and upset the count below. An empty read means no more data came, and
    // the partial request is returned for the caller's comparison to reject.
    while (request.find("\r\n\r\n") == std::string::npos) {
        const std::string byte = c.Read(1);
        if (byte.empty())
            return request;
        request += byte;
    }
    const std::string key = "Content-Length: ";
    const size_t at = request.find(key);
    // stoul stops at the line break after the digits, so the rest of the headers does no harm.
    // Without a length the headers alone are returned.
    if (at != std::string::npos)
        request += c.Read(std::stoul(request.substr(at + key.size())));
    return request;
}

std::string Host(int port)
{
    return "127.0.0.1:" + std::to_string(port);
}

// Plays each window by its caption and keeps what every window looked like.
struct CrashFixture {
    ScopedFakePlatform mPlatform;
    // Keyed by caption. A window without an entry is still recorded in mShown, but nobody presses
    // anything in it.
    std::map<std::string, std::function<void(ToolWindowScript&)>> mPlay;
    // In order of appearance, one entry for each time a window is shown. The descriptions are
    // taken before the script plays, so they hold the initial state, not what was typed or pressed
    // later.
    std::vector<ToolWindowDesc> mShown;

    CrashFixture()
    {
        // The script keeps a pointer to this fixture, so the fixture must stay where it was built
        // and must not be copied or moved.
        mPlatform->GetToolWindows().SetScript([this](ToolWindowScript& window) {
            mShown.push_back(window.GetDesc());
            const auto play = mPlay.find(window.GetDesc().mTitle);
            if (play != mPlay.end())
                play->second(window);
        });
    }
    // Runs before the members are destroyed, so the transfer is reset while the fake platform
    // still exists. gProgressDots is not among the values restored here.
    ~CrashFixture()
    {
        gReportTransfer.Reset();
        gReportHost.clear();
        gAllowReportSubmit = true;
        gCrashUploadApp = CrashUploadApp();
        gCrashUserText.clear();
        gUploadDemo = false;
        gCrashDemoFile.clear();
    }

    // "Send Report", then "Continue" with text.
    void SendWithText(const std::string& text)
    {
        mPlay["Fatal Error!"] = [](ToolWindowScript& w) { EXPECT_TRUE(w.Press(CRASH_SEND_BUTTON)); };
        // The text is captured by copy: this lambda runs later, inside RunCrashWindows, when a
        // temporary passed to SendWithText is already gone.
        mPlay["Error Details"] = [text](ToolWindowScript& w) {
            EXPECT_TRUE(w.Type(CRASH_USER_TEXT, text));
            EXPECT_TRUE(w.Press(CRASH_SEND_BUTTON));
        };
    }

    std::vector<std::string> Captions() const
    {
        std::vector<std::string> captions;
        for (const ToolWindowDesc& desc : mShown)
            captions.push_back(desc.mTitle);
        return captions;
    }
};

// Polls as the 20 ms timer would until the window ends (bounded, so a fault
// fails the test instead of hanging it; the bound only tells a hang from a
// busy machine).
void PollUntilDone(ToolWindowScript& w)
{
    KolviTest::WaitFor(
        60,
        [&w]() {
            // A window that has ended gets no further tick; the check comes first because the
            // script may have ended it before polling began.
            if (!w.IsDone())
                w.Fire(CRASH_POLL_TIMER);
            return w.IsDone();
        },
        std::chrono::milliseconds(2));
}

// The result points into desc, so desc has to outlive it: keep a description in a variable rather
// than passing a temporary. A missing control gives nullptr, which some tests expect.
const ToolControl* Find(const ToolWindowDesc& desc, int id)
{
    for (const ToolControl& control : desc.mControls) {
        if (control.mId == id)
            return &control;
    }
    return nullptr;
}

// Lets position and size be compared in one expectation; the defaulted operator compares all four
// numbers.
struct Rect {
    int mX, mY, mWidth, mHeight;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(const ToolControl& c)
{
    return { c.mX, c.mY, c.mWidth, c.mHeight };
}

} // namespace

TEST(CrashWindows, TheButtonsOfFatalError)
{
    // Two separate rules: "Send Report" is shown when the host is valid and submitting is allowed,
    // and it is enabled only if there is an application as well. The "no application" row is the
    // one where the two differ.
    const struct {
        const char* mName;
        std::string mHost;
        bool mAllow;
        bool mHasApp;
        bool mSendShown;
        bool mSendEnabled;
    } cases[] = {
        { "no host", "", true, true, false, false },
        { "host", "reports.example", true, true, true, true },
        { "host, not allowed", "reports.example", false, true, false, false },
        { "no application", "reports.example", true, false, true, false },
        { "host with a line break", "reports.example\r\nX: 1", true, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        CrashFixture f;
        bool pressed = false;
        // Press reports whether the button could be pressed, so a missing and a disabled button
        // both leave this false.
        f.mPlay["Fatal Error!"] = [&](ToolWindowScript& w) { pressed = w.Press(CRASH_SEND_BUTTON); };
        CrashWindowInputs in = Inputs(c.mHost, c.mHasApp);
        in.mAllowReportSubmit = c.mAllow;
        EXPECT_EQ(RunCrashWindows(in), 0);
        // A successful press leads to "Error Details". It has no script here, so it goes
        // unanswered and no third window follows.
        ASSERT_EQ(f.mShown.size(), c.mSendEnabled ? 2u : 1u);
        const ToolWindowDesc& desc = f.mShown[0];
        const ToolControl* send = Find(desc, CRASH_SEND_BUTTON);
        const ToolControl* close = Find(desc, CRASH_CLOSE_BUTTON);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->mText, "Close Now");
        EXPECT_FALSE(close->mDisabled);
        EXPECT_EQ(send != nullptr, c.mSendShown);
        EXPECT_EQ(pressed, c.mSendEnabled);
        if (c.mSendShown) {
            EXPECT_EQ(send->mText, "Send Report");
            // The window is 400 wide with margins of 8: two buttons of 188 and a gap of 8 fill 8
            // to 392. Alone, "Close Now" takes the whole 384.
            EXPECT_EQ(RectOf(*send), (Rect { 8, 268, 188, 24 }));
            EXPECT_EQ(RectOf(*close), (Rect { 204, 268, 188, 24 }));
            EXPECT_EQ(send->mDisabled, !c.mSendEnabled);
        } else {
            EXPECT_EQ(RectOf(*close), (Rect { 8, 268, 384, 24 }));
        }
        EXPECT_TRUE(gCrashDone);
    }
}

TEST(CrashWindows, WindowsTextsAndFonts)
{
    CrashFixture f;
    // Starts at a value no count can have, so a script that did not run fails the check below.
    int setsWhileShown = -1;
    f.mPlay["Fatal Error!"] = [&](ToolWindowScript& w) {
        // Once the window is up the report goes on the clipboard once more.
        EXPECT_TRUE(w.Fire(CRASH_CLIPBOARD_TIMER));
        // The second tick guards against setting the clipboard over and over: one set beforehand
        // plus one for each tick would make 3, not the expected 2.
        EXPECT_TRUE(w.Fire(CRASH_CLIPBOARD_TIMER));
        setsWhileShown = f.mPlatform->GetFakeClipboard().mSetCount;
        w.Press(CRASH_SEND_BUTTON);
    };
    f.mPlay["Error Details"] = [](ToolWindowScript& w) { w.Press(CRASH_CLOSE_BUTTON); };
    RunCrashWindows(Inputs("reports.example"));
    ASSERT_EQ(f.Captions(), (std::vector<std::string> { "Fatal Error!", "Error Details" }));
    // The report is held on the clipboard as the crashed program left it.
    EXPECT_EQ(f.mPlatform->GetFakeClipboard().mText, "unresolved report");
    EXPECT_EQ(setsWhileShown, 2);

    const ToolWindowDesc& fatal = f.mShown[0];
    EXPECT_TRUE(fatal.mPixelUnits);
    EXPECT_EQ((Rect { fatal.mX, fatal.mY, fatal.mWidth, fatal.mHeight }), (Rect { 64, 64, 400, 300 }));
    const ToolControl* message = Find(fatal, CRASH_MESSAGE_TEXT);
    const ToolControl* report = Find(fatal, CRASH_REPORT_TEXT);
    ASSERT_TRUE(message != nullptr && report != nullptr);
    EXPECT_EQ(message->mText, "An unexpected error has occured!");
    // The controls stack without overlap: the message ends at 8 + 84 = 92, where the report
    // starts; the report ends at 260, the buttons take 268 to 292, and a margin of 8 remains of
    // the 300.
    EXPECT_EQ(RectOf(*message), (Rect { 8, 8, 384, 84 }));
    EXPECT_TRUE(message->mMultiLine && message->mReadOnly && !message->mScrollBar);
    EXPECT_EQ(message->mFontFace + " " + std::to_string(message->mFontPoints), "Arial 9");
    EXPECT_TRUE(message->mFontBold);
    EXPECT_EQ(report->mText, "Exception: 0xC0000005\r\nline two");
    EXPECT_EQ(RectOf(*report), (Rect { 8, 92, 384, 168 }));
    EXPECT_TRUE(report->mMultiLine && report->mReadOnly && report->mScrollBar);
    EXPECT_EQ(report->mFontFace + " " + std::to_string(report->mFontPoints), "Courier New 8");
    EXPECT_FALSE(report->mFontBold);

    const ToolWindowDesc& details = f.mShown[1];
    // Placed 16 pixels right of and below "Fatal Error!", with the same size and layout.
    EXPECT_EQ(
        (Rect { details.mX, details.mY, details.mWidth, details.mHeight }), (Rect { 80, 80, 400, 300 }));
    EXPECT_EQ(Find(details, CRASH_MESSAGE_TEXT)->mText,
        "Please help out by providing as much information as you can about this crash.");
    const ToolControl* user = Find(details, CRASH_USER_TEXT);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(RectOf(*user), (Rect { 8, 92, 384, 168 }));
    EXPECT_TRUE(user->mMultiLine && !user->mReadOnly && user->mScrollBar);
    // The same limit to which GatherCrashUpload cuts the text, so what the field accepts is not
    // shortened later.
    EXPECT_EQ(user->mMaxText, 8191u);
    EXPECT_EQ(user->mFontFace + " " + std::to_string(user->mFontPoints), "Tahoma 8");
    EXPECT_EQ(Find(details, CRASH_SEND_BUTTON)->mText, "Continue");
    EXPECT_EQ(RectOf(*Find(details, CRASH_SEND_BUTTON)), (Rect { 8, 268, 188, 24 }));
    EXPECT_EQ(Find(details, CRASH_CLOSE_BUTTON)->mText, "Abort");
    EXPECT_EQ(RectOf(*Find(details, CRASH_CLOSE_BUTTON)), (Rect { 204, 268, 188, 24 }));

    // "Abort" in "Error Details" ends everything; nothing was sent.
    EXPECT_TRUE(gCrashDone);
    EXPECT_EQ(gReportTransfer.GetResultCode(), HTTP_IDLE);
}

TEST(CrashWindows, SubmittingWindowAndItsProgressText)
{
    const ToolWindowDesc desc = SubmittingWindowDesc();
    EXPECT_EQ(desc.mTitle, "Submitting Report");
    EXPECT_EQ((Rect { desc.mX, desc.mY, desc.mWidth, desc.mHeight }), (Rect { 64, 64, 240, 64 }));
    ASSERT_EQ(desc.mTimers.size(), 2u);
    // Packs id and period into one number so that a single comparison covers both. This is
    // unambiguous as long as periods stay below 10000.
    EXPECT_EQ(desc.mTimers[0].mId * 10000 + desc.mTimers[0].mPeriodMs, CRASH_POLL_TIMER * 10000 + 20);
    EXPECT_EQ(desc.mTimers[1].mId * 10000 + desc.mTimers[1].mPeriodMs, CRASH_DOTS_TIMER * 10000 + 1000);
    const ToolControl* progress = Find(desc, CRASH_PROGRESS_TEXT);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->mText, "Please Wait");
    EXPECT_EQ(RectOf(*progress), (Rect { 24, 10, 224, 24 }));
    EXPECT_TRUE(progress->mReadOnly && !progress->mMultiLine);
    EXPECT_EQ(progress->mFontFace + " " + std::to_string(progress->mFontPoints), "Tahoma 10");
    EXPECT_TRUE(progress->mFontBold);
    // Centred in the 240 wide window: 72 + 96 + 72.
    EXPECT_EQ(RectOf(*Find(desc, CRASH_CLOSE_BUTTON)), (Rect { 72, 36, 96, 22 }));

    // The number of dots is the tick count modulo 10: 9 gives nine dots, 10 starts again with
    // none, and 13 gives three.
    const struct {
        int32_t mDots;
        const char* mText;
    } texts[] = { { 0, "Please Wait" }, { 1, "Please Wait ." }, { 3, "Please Wait . . ." },
        { 9, "Please Wait . . . . . . . . ." }, { 10, "Please Wait" }, { 13, "Please Wait . . ." } };
    for (const auto& t : texts)
        EXPECT_EQ(ProgressText(t.mDots), t.mText) << t.mDots;
}

TEST(CrashWindows, TheReportIsSentAndTheWindowsEnd)
{
    CrashFixture f;
    std::string received;
    LoopbackServer server([&](LoopbackConnection& c) {
        received = ReadRequest(c);
        c.Write(kOk);
    });
    // Emptied first, so the text found in it afterwards can only come from this run.
    gCrashUserText.clear();
    f.SendWithText(std::string(10000, 'u'));
    f.mPlay["Submitting Report"] = PollUntilDone;
    const std::string host = Host(server.Port());
    RunCrashWindows(Inputs(host));
    // The handler fills received on the server's side, so the string is read only after Join.
    server.Join();
    EXPECT_EQ(
        f.Captions(), (std::vector<std::string> { "Fatal Error!", "Error Details", "Submitting Report" }));
    EXPECT_TRUE(gCrashDone);
    EXPECT_EQ(gReportTransfer.GetResultCode(), HTTP_DONE);
    EXPECT_TRUE(f.mPlatform->GetFakeMessageBoxes().mShown.empty());
    // The typed text is held to the field's 8,191 characters.
    EXPECT_EQ(gCrashUserText, std::string(8191, 'u'));
    // The globals still hold what the run put there, so gathering again must rebuild the very
    // request the server got. This has to happen before the fixture clears them.
    EXPECT_EQ(received, BuildReportRequest(GatherCrashUpload(), host));
    EXPECT_NE(received.find("Host: " + host + "\r\n"), std::string::npos);
}

TEST(CrashWindows, ProgressTicksAndAbort)
{
    CrashFixture f;
    // Atomic because the server's handler sets it while the window script is waiting on it.
    std::atomic<bool> arrived { false };
    LoopbackServer server([&](LoopbackConnection& c) {
        c.Read(1);
        arrived = true;
        c.ReadToClose(); // never answers
    });
    std::vector<std::string> texts;
    f.SendWithText("it froze");
    f.mPlay["Submitting Report"] = [&](ToolWindowScript& w) {
        // One tick adds one dot, so index 2 holds three dots and index 9, the tenth tick, is back
        // to the bare text.
        for (int i = 1; i <= 10; ++i) {
            w.Fire(CRASH_DOTS_TIMER);
            texts.push_back(w.GetText(CRASH_PROGRESS_TEXT));
        }
        // Waits until the server has seen the first byte, so the poll below meets a request that
        // is really under way and unanswered.
        KolviTest::WaitFor(60, [&arrived]() { return arrived.load(); }, std::chrono::milliseconds(1));
        w.Fire(CRASH_POLL_TIMER);
        EXPECT_FALSE(w.IsDone()); // still waiting for the answer
        // Pressing "Abort" only asks the transfer to stop. The window is ended by a later poll
        // that sees the result, so ending it straight from the button would break this order.
        EXPECT_TRUE(w.Press(CRASH_CLOSE_BUTTON));
        EXPECT_FALSE(w.IsDone()); // the next poll ends it
        PollUntilDone(w);
        EXPECT_TRUE(w.IsDone());
    };
    // The dot count is global and the fixture leaves it alone; without this the texts would depend
    // on the tests run before.
    gProgressDots = 0;
    RunCrashWindows(Inputs(Host(server.Port())));
    ASSERT_EQ(texts.size(), 10u);
    EXPECT_EQ(texts[2], "Please Wait . . .");
    EXPECT_EQ(texts[9], "Please Wait");
    EXPECT_EQ(gReportTransfer.GetResultCode(), HTTP_ABORTED);
    EXPECT_TRUE(gCrashDone);
}

TEST(CrashWindows, AbortAtOnceIsNotLost)
{
    CrashFixture f;
    LoopbackServer server([](LoopbackConnection& c) { c.ReadToClose(); });
    f.SendWithText("");
    f.mPlay["Submitting Report"] = [](ToolWindowScript& w) {
        // Closes the window before a single poll, when the transfer may hardly have begun. The
        // request to stop must be remembered and end as HTTP_ABORTED, not as a failure that would
        // bring up the retry box.
        w.Close();
        PollUntilDone(w);
        EXPECT_TRUE(w.IsDone());
    };
    RunCrashWindows(Inputs(Host(server.Port())));
    EXPECT_EQ(gReportTransfer.GetResultCode(), HTTP_ABORTED);
}

TEST(CrashWindows, AFailedUploadOffersRetryWhichSendsTheWholeRequestAgain)
{
    CrashFixture f;
    std::vector<std::string> requests;
    LoopbackServer server(
        [&](LoopbackConnection& c) {
            requests.push_back(ReadRequest(c));
            // A complete answer with an error status: reaching the server is not enough for
            // success.
            c.Write("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
        },
        2);
    FakeMessageBoxes& boxes = f.mPlatform->GetFakeMessageBoxes();
    // Answers are used in order: the first failure gets Retry, which uploads again, and the second
    // gets Cancel, which ends the run. That makes two requests and two boxes.
    boxes.QueueAnswer(IDRETRY);
    boxes.QueueAnswer(IDCANCEL);
    f.SendWithText("again");
    f.mPlay["Submitting Report"] = PollUntilDone;
    const std::string host = Host(server.Port());
    CrashWindowInputs in = Inputs(host);
    // Differs from the text Inputs sets, which shows that the box takes its wording from the
    // inputs.
    in.mConnectFailedText = "No luck.";
    RunCrashWindows(in);
    server.Join();
    ASSERT_EQ(boxes.mShown.size(), 2u);
    for (const auto& shown : boxes.mShown) {
        EXPECT_EQ(shown.mText, "No luck.");
        EXPECT_EQ(shown.mCaption, "Connection Failed");
        EXPECT_EQ(shown.mFlags, MB_RETRYCANCEL);
    }
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], BuildReportRequest(GatherCrashUpload(), host));
    // The retry must repeat headers and body in full, not carry on where the first attempt
    // stopped.
    EXPECT_EQ(requests[1], requests[0]);
    EXPECT_TRUE(gCrashDone);
    // The failed transfer was reset before the box; Cancel leaves it idle.
    EXPECT_EQ(gReportTransfer.GetResultCode(), HTTP_IDLE);
}

TEST(CrashWindows, NoServerLeadsToTheBox)
{
    CrashFixture f;
    f.SendWithText("x");
    f.mPlay["Submitting Report"] = PollUntilDone;
    f.mPlatform->GetFakeMessageBoxes().QueueAnswer(IDCANCEL);
    // With nobody to answer, the transfer fails while connecting, and that leads to the same box
    // as an error status does.
    RunCrashWindows(Inputs(Host(ClosedLoopbackPort())));
    ASSERT_EQ(f.mPlatform->GetFakeMessageBoxes().mShown.size(), 1u);
    EXPECT_EQ(f.mPlatform->GetFakeMessageBoxes().mShown[0].mText, "Failed to connect to server.");
    EXPECT_TRUE(gCrashDone);
}

TEST(CrashWindows, WithoutAnApplicationNothingCanBeSent)
{
    CrashFixture f;
    // Even an answer of "Send Report" from a window that could not give it
    // leads nowhere.
    f.mPlay["Fatal Error!"] = [](ToolWindowScript& w) {
        EXPECT_FALSE(w.Press(CRASH_SEND_BUTTON));
        // Forces the result that the disabled button refused to give. RunCrashWindows must
        // therefore check for the application itself and not rely on the button's state.
        w.End(CRASH_SEND_BUTTON);
    };
    RunCrashWindows(Inputs("reports.example", false));
    EXPECT_EQ(f.Captions(), (std::vector<std::string> { "Fatal Error!" }));
    EXPECT_EQ(gReportTransfer.GetResultCode(), HTTP_IDLE);
    // The run above does not get as far as this window, so its description is built directly to
    // check that "Continue" is disabled while "Abort" still works.
    const ToolWindowDesc details = ErrorDetailsWindowDesc(false);
    EXPECT_TRUE(Find(details, CRASH_SEND_BUTTON)->mDisabled);
    EXPECT_FALSE(Find(details, CRASH_CLOSE_BUTTON)->mDisabled);
}
