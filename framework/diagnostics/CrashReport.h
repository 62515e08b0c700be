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

// What a crash runs on the faulting thread: the application prepares, the
// report is built, stored and handed to the crash windows. Returns 0: the
// caller then lets the process end by the fault.
int CrashExceptionFilter(const CrashException& exception);

// Builds the report, writes "crash.txt" (the report and one line end),
// finishes a demo being recorded, and, with gShowCrashWindow and a display,
// starts the crash windows and waits for them.
void BuildCrashReport(const CrashException& exception);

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
