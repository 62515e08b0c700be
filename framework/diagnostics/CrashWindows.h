#pragma once

#include "framework/diagnostics/CrashWindowInputs.h"
#include "platform/ToolWindows.h"

#include <cstdint>
#include <string>

namespace Kolvi {

// Set when the crash windows are finished.
extern bool gCrashDone;
// Ticks of the progress text, never reset.
extern int32_t gProgressDots;

// Control ids of the crash windows.
enum CrashControlId {
    CRASH_MESSAGE_TEXT = 100,
    CRASH_REPORT_TEXT,
    CRASH_SEND_BUTTON, // "Send Report", "Continue"
    CRASH_CLOSE_BUTTON, // "Close Now", "Abort"
    CRASH_USER_TEXT,
    CRASH_PROGRESS_TEXT,
};

// The timers of "Submitting Report": the poll of the upload and the dots.
// Every window also has one that, once it is up, puts the report on the
// clipboard (the system clipboard is only reachable while a window is) and
// tells the crashed program that the window shows.
enum CrashTimerId {
    CRASH_POLL_TIMER = 0,
    CRASH_DOTS_TIMER = 1,
    CRASH_CLIPBOARD_TIMER = 2,
};

// Whether "Send Report" is offered: allowed and a valid report host set.
bool IsReportSubmitOffered();

// The three windows as they are built; sendEnabled is false without an
// application object.
ToolWindowDesc FatalErrorWindowDesc(const std::string& report, bool offerSend, bool sendEnabled);
ToolWindowDesc ErrorDetailsWindowDesc(bool sendEnabled);
ToolWindowDesc SubmittingWindowDesc();

// "Please Wait" and (dots mod 10) copies of " .".
std::string ProgressText(int32_t dots);

// Shows "Fatal Error!" with the error title and report and runs the windows
// that follow from it until they are finished.
void ShowCrashWindow(const std::string& title, const std::string& report);

// The crash-window mode's runner: takes the settings and the application's
// details from inputs, holds the unresolved report on the clipboard while
// the windows are open and shows them. Returns 0.
int RunCrashWindows(const CrashWindowInputs& inputs);

} // namespace Kolvi
