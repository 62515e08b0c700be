#pragma once

#include "framework/diagnostics/CrashContext.h"
#include "framework/diagnostics/CrashText.h"

#include <string>

namespace Kolvi {

// When false the report is written but no crash window is shown.
extern bool gShowCrashWindow;
// The file to upload with the report, and whether to upload it.
extern std::string gCrashDemoFile;
extern bool gUploadDemo;

// What a crash runs on the faulting thread: the report is built and stored,
// then the application prepares (within a limit, or the process ends by the
// crash's signal) and the report is handed to the crash windows. Returns 0:
// the caller then lets the process end by the fault.
int CrashExceptionFilter(const CrashException& exception);

// Builds the report, writes "crash.txt" (the report and one line end) and
// finishes a demo being recorded; nothing of it calls the window system.
void BuildCrashReport(const CrashException& exception);
// Has the application prepare for the crash (its crash flag set, music
// silent, window hidden) on this thread; should that not return within the
// prepare limit, the process ends by endSignal. Nothing without an
// application.
void PrepareAppForCrash(int endSignal);
// The prepare limit in milliseconds: 3 s unless a test sets another.
void SetCrashPrepareLimit(int milliseconds);
// With gShowCrashWindow and a display, starts the crash windows with the
// latest report and waits for them.
void ShowCrashReport();

// The system lines of a report ("OS Ver: ...").
std::string GetSysInfoText();
void AppendSysInfoText(CrashText& out);

// Creates or replaces "crash.txt" in the current folder; skipped silently
// when it cannot be written.
void WriteCrashFile(const char* text, size_t length);

// The latest report as "crash.txt" holds it and as the clipboard gets it,
// and its error title.
struct CrashReportTexts {
    std::string mTitle;
    std::string mReport;
    std::string mUnresolved;
};
const CrashReportTexts& LatestCrashReport();

} // namespace Kolvi
