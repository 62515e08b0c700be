/*
 * Leads the user through the crash windows: the fatal error, then the details to add, then the
 * upload's progress. RunCrashWindows first copies the inputs into globals, which the window
 * descriptions and the upload thread read. The description functions only lay out controls, while
 * the Show functions attach handlers and run the windows. During an upload the thread hands its
 * request to gReportTransfer, and a window timer polls the result code to close the window or
 * offer a retry. The thread is joined before the transfer is reset or aborted.
 */
#include "framework/diagnostics/CrashWindows.h"

#include "framework/diagnostics/CrashReport.h"
#include "framework/diagnostics/CrashUpload.h"
#include "framework/diagnostics/CrashWindowMode.h"
#include "framework/diagnostics/HTTPTransfer.h"
#include "platform/Platform.h"
#include "platform/Win32Codes.h"

#include <memory>

namespace Kolvi {

bool gCrashDone = false;
int32_t gProgressDots = 0;

namespace {

constexpr const char* kArial = "Arial";
constexpr const char* kCourierNew = "Courier New";
constexpr const char* kTahoma = "Tahoma";

// The one upload thread; a Retry waits for the previous one, which has long
// handed its request over.
Thread gUploadThread;

// The unresolved report, held on the clipboard while the windows are open.
std::string gHeldClipboardText;

// The thread builds its request from the crash globals, so they must be complete before this call.
// An earlier run must have been joined.
void StartUpload()
{
    gUploadThread.Start("report upload", [] { SubmitReportThread(); });
}

ToolControl Control(ToolControlKind kind, int id, int x, int y, int width, int height,
    const std::string& text, const char* face, int points, bool bold)
{
    ToolControl control = MakeToolControl(kind, id, x, y, width, height);
    control.mText = text;
    control.mFontFace = face;
    control.mFontPoints = points;
    control.mFontBold = bold;
    return control;
}

ToolControl HeadText(int id, const std::string& text)
{
    ToolControl control = Control(TOOL_CONTROL_EDIT, id, 8, 8, 384, 84, text, kArial, 9, true);
    control.mMultiLine = true;
    control.mReadOnly = true;
    control.mMaxText = text.size();
    return control;
}

ToolControl Button(
    int id, int x, int y, int width, int height, const char* label, const char* face, int points, bool bold)
{
    return Control(TOOL_CONTROL_BUTTON, id, x, y, width, height, label, face, points, bold);
}

// Takes the size before the position, the other way round from Control.
ToolWindowDesc CrashWindow(const char* title, int width, int height, int x, int y)
{
    ToolWindowDesc desc;
    desc.mTitle = title;
    desc.mPixelUnits = true;
    desc.mWidth = width;
    desc.mHeight = height;
    desc.mX = x;
    desc.mY = y;
    return desc;
}

// Adds the timer that, once the window is up, puts the held report on the
// clipboard and tells the crashed program the window is shown.
ToolWindowAnswer RunHoldingClipboard(ToolWindowDesc desc)
{
    desc.mTimers.push_back({ CRASH_CLIPBOARD_TIMER, 50 });
    // Shared, so that copies of the handler see the same flag and the work below is done once per
    // window.
    auto held = std::make_shared<bool>(false);
    // The capture takes the window's own handler before the assignment replaces it. Timers other
    // than the clipboard one are passed on to it, which keeps the submitting window's polling
    // alive.
    desc.mOnTimer = [held, onTimer = desc.mOnTimer](int timer, ToolWindowControls& controls) {
        if (timer != CRASH_CLIPBOARD_TIMER) {
            if (onTimer)
                onTimer(timer, controls);
        } else if (!*held) {
            *held = true;
            // Marked before the clipboard is touched, so the crashed program's bounded wait does
            // not depend on how long the clipboard takes.
            MarkCrashWindowShown();
            if (!gHeldClipboardText.empty())
                GetPlatform().GetClipboard().SetText(gHeldClipboardText);
        }
    };
    return GetPlatform().GetToolWindows().Run(desc, nullptr);
}

void ShowConnectFailed(ToolWindowControls& controls)
{
    // The request goes out again, rebuilt, on Retry; the transfer is idle
    // meanwhile.
    gUploadThread.Join();
    // Clears the failure before the box opens: should the poll timer fire meanwhile, it finds
    // HTTP_IDLE and returns instead of opening a second box.
    gReportTransfer.Reset();
    const int answer = GetPlatform().GetMessageBoxes().Show(
        gConnectFailedText, "Connection Failed", MB_RETRYCANCEL, nullptr);
    if (answer == IDRETRY) {
        StartUpload();
        return;
    }
    gCrashDone = true;
    controls.End(IDCANCEL);
}

void SubmittingTimer(int timer, ToolWindowControls& controls)
{
    if (timer == CRASH_DOTS_TIMER) {
        ++gProgressDots;
        controls.SetText(CRASH_PROGRESS_TEXT, ProgressText(gProgressDots));
        return;
    }
    // HTTP_IDLE counts as waiting, because the window may poll before the upload thread has
    // started the transfer. An abort ends the window as a finished transfer does, and any code not
    // listed is taken as a failed connection.
    switch (gReportTransfer.GetResultCode()) {
    case HTTP_IDLE:
    case HTTP_PENDING:
        return;
    case HTTP_DONE:
    case HTTP_ABORTED:
        gCrashDone = true;
        controls.End(0);
        return;
    default:
        ShowConnectFailed(controls);
        return;
    }
}

bool SubmittingCommand(int, ToolWindowControls&)
{
    // "Abort" and the close box stop the transfer; the poll then ends the
    // window. The upload thread is waited for first, so that an abort that
    // comes before it has started the transfer is not lost.
    gUploadThread.Join();
    gReportTransfer.Abort();
    // The window stays open on false until a poll sees the transfer's result.
    return false;
}

void ShowSubmittingWindow()
{
    ToolWindowDesc desc = SubmittingWindowDesc();
    desc.mOnTimer = SubmittingTimer;
    desc.mOnCommand = SubmittingCommand;
    StartUpload();
    RunHoldingClipboard(desc);
    // A Retry may have started the thread anew while the window ran; it must not still be running
    // when the caller goes on.
    gUploadThread.Join();
}

void ShowSubmitInfoWindow()
{
    const bool enabled = gCrashUploadApp.mHasApp;
    const ToolWindowAnswer answer = RunHoldingClipboard(ErrorDetailsWindowDesc(enabled));
    if (answer.mCommand != CRASH_SEND_BUTTON || !enabled)
        return;
    // Stored before the submitting window opens, because the upload starts there and reads it.
    gCrashUserText = answer.mText.substr(0, kMaxCrashUserText);
    ShowSubmittingWindow();
}

} // namespace

bool IsReportSubmitOffered()
{
    // Only the form of the host is checked here; whether it answers shows during the upload.
    return gAllowReportSubmit && IsReportHostValid(gReportHost);
}

ToolWindowDesc FatalErrorWindowDesc(const std::string& report, bool offerSend, bool sendEnabled)
{
    ToolWindowDesc desc = CrashWindow("Fatal Error!", 400, 300, 64, 64);
    desc.mControls.push_back(HeadText(CRASH_MESSAGE_TEXT, gCrashMessage));
    ToolControl text
        = Control(TOOL_CONTROL_EDIT, CRASH_REPORT_TEXT, 8, 92, 384, 168, report, kCourierNew, 8, false);
    text.mMultiLine = true;
    text.mReadOnly = true;
    text.mScrollBar = true;
    // The limit follows the report's own length, so a long report is not held to a fixed size.
    text.mMaxText = report.size();
    desc.mControls.push_back(text);
    // One or two buttons share the width below the texts.
    const int count = offerSend ? 2 : 1;
    // One button gets (49 - 1) * 8 / 1 = 384 pixels, from 8 to 392. Two get (49 - 2) * 8 / 2 = 188
    // each, from 8 to 196 and, after a gap of 8, from 204 to 392. The outer edges match the texts
    // above either way.
    const int width = (49 - count) * 8 / count;
    int x = 8;
    if (offerSend) {
        ToolControl send = Button(CRASH_SEND_BUTTON, x, 268, width, 24, "Send Report", kArial, 9, true);
        send.mDefault = true;
        send.mDisabled = !sendEnabled;
        desc.mControls.push_back(send);
        x += width + 8;
    }
    ToolControl close = Button(CRASH_CLOSE_BUTTON, x, 268, width, 24, "Close Now", kArial, 9, true);
    // Takes the default role when "Send Report" is absent or disabled, so that a button that can
    // be pressed has it in each case.
    close.mDefault = !offerSend || !sendEnabled;
    close.mCancel = true;
    desc.mControls.push_back(close);
    return desc;
}

ToolWindowDesc ErrorDetailsWindowDesc(bool sendEnabled)
{
    ToolWindowDesc desc = CrashWindow("Error Details", 400, 300, 80, 80);
    desc.mControls.push_back(HeadText(CRASH_MESSAGE_TEXT, gSubmitPrompt));
    ToolControl user = Control(TOOL_CONTROL_EDIT, CRASH_USER_TEXT, 8, 92, 384, 168, "", kTahoma, 8, false);
    user.mMultiLine = true;
    user.mScrollBar = true;
    user.mMaxText = kMaxCrashUserText;
    desc.mControls.push_back(user);
    // The same two-button layout as in the fatal error window, with the widths written out.
    // "Continue" carries the send button's id, which ShowSubmitInfoWindow looks for.
    ToolControl send = Button(CRASH_SEND_BUTTON, 8, 268, 188, 24, "Continue", kArial, 9, true);
    send.mDefault = true;
    send.mDisabled = !sendEnabled;
    desc.mControls.push_back(send);
    ToolControl abort = Button(CRASH_CLOSE_BUTTON, 204, 268, 188, 24, "Abort", kArial, 9, true);
    abort.mDefault = !sendEnabled;
    abort.mCancel = true;
    desc.mControls.push_back(abort);
    return desc;
}

ToolWindowDesc SubmittingWindowDesc()
{
    ToolWindowDesc desc = CrashWindow("Submitting Report", 240, 64, 64, 64);
    // The poll runs fifty times as often as the dots, so the end of a transfer is noticed well
    // before the next dot.
    desc.mTimers = { { CRASH_POLL_TIMER, 20 }, { CRASH_DOTS_TIMER, 1000 } };
    ToolControl progress
        = Control(TOOL_CONTROL_EDIT, CRASH_PROGRESS_TEXT, 24, 10, 224, 24, "Please Wait", kTahoma, 10, true);
    progress.mReadOnly = true;
    // Leaves room for the longest progress text: 11 characters plus nine times " ." make 29.
    progress.mMaxText = 64;
    desc.mControls.push_back(progress);
    ToolControl abort = Button(CRASH_CLOSE_BUTTON, 72, 36, 96, 22, "Abort", kTahoma, 8, false);
    abort.mDefault = true;
    abort.mCancel = true;
    desc.mControls.push_back(abort);
    return desc;
}

// The dots grow from none to nine and start over: 3 gives "Please Wait . . .", 10 gives "Please
// Wait" again.
std::string ProgressText(int32_t dots)
{
    std::string text = "Please Wait";
    for (int32_t i = 0; i < dots % 10; ++i)
        text += " .";
    return text;
}

// The title goes into the upload's globals and is not displayed; the window has its own fixed
// caption. gCrashDone is false while the windows are open and true on return, whichever way the
// user left them.
void ShowCrashWindow(const std::string& title, const std::string& report)
{
    gCrashErrorTitle = title;
    gCrashErrorText = report;
    gCrashDone = false;
    const bool offered = IsReportSubmitOffered();
    // Without an application object the upload thread sends nothing, so the button is shown but
    // disabled.
    const bool enabled = gCrashUploadApp.mHasApp;
    const ToolWindowAnswer answer = RunHoldingClipboard(FatalErrorWindowDesc(report, offered, enabled));
    if (answer.mCommand == CRASH_SEND_BUTTON && offered && enabled)
        ShowSubmitInfoWindow();
    gCrashDone = true;
}

int RunCrashWindows(const CrashWindowInputs& inputs)
{
    // These are the settings of this process, which start at their defaults. They must be in place
    // before ShowCrashWindow, which reads them to choose the buttons and texts.
    gAllowReportSubmit = inputs.mAllowReportSubmit;
    gReportHost = inputs.mReportHost;
    gCrashMessage = inputs.mCrashMessage;
    gSubmitPrompt = inputs.mSubmitPrompt;
    gConnectFailedText = inputs.mConnectFailedText;
    gCrashUploadApp.mHasApp = inputs.mHasApp;
    gCrashUploadApp.mProductName = inputs.mProductName;
    gCrashUploadApp.mProductVersion = inputs.mProductVersion;
    gCrashUploadApp.mFields = inputs.mFields;
    gCrashDemoFile = inputs.mDemoFile;
    gUploadDemo = inputs.mUploadDemo;
    gHeldClipboardText = inputs.mClipboardText;
    // Put there at once as well as from the window's timer, so the report is handed to the
    // clipboard even before a window is up.
    if (!gHeldClipboardText.empty())
        GetPlatform().GetClipboard().SetText(gHeldClipboardText);
    ShowCrashWindow(inputs.mTitle, inputs.mReport);
    // The exit code is the same whether the report was sent, aborted or never offered.
    return 0;
}

} // namespace Kolvi
