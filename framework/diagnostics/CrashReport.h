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

// What a crash runs on the faulting thread, each step under the bound the
// crash watchdog keeps: the report is built and stored, a demo being
// recorded is finished, the application prepares (its crash flag set, music
// silent, window hidden) and the report is handed to the crash windows.
// Returns 0: the caller then lets the process end by the fault.
int CrashExceptionFilter(const CrashException& exception);

// Builds the report and writes "crash.txt" (the report and one line end):
// first without the heap, its stack by frame pointers (and by scanning
// past code without them, CallStack.h) and then by the unwinder, each with
// the symbol map's names as the map spells them (read without the heap,
// before anything that may wait for the heap's lock); then with the
// application's own text and the map's names again; last with those names
// demangled. Each step after the first runs under a bound of its own.
// Nothing of it calls the window system.
void BuildCrashReport(const CrashException& exception);
// The bound of the report through its stack and of the crash path's heap
// parts (the application's text, the demangled names, the demo, the crash
// windows' inputs) in milliseconds: 5 s unless a test sets another. The
// reading of the symbol map gets 30 s: the whole map is read, though
// without the heap, so nothing there waits for a lock.
int CrashReportLimit();
void SetCrashReportLimit(int milliseconds);
// The bound of the application's preparation: 3 s unless a test sets
// another.
void SetCrashPrepareLimit(int milliseconds);
// With gShowCrashWindow and a display, starts the crash windows with the
// latest report and waits for them.
void ShowCrashReport();

// The system lines of a report ("OS Ver: ...").
std::string GetSysInfoText();
void AppendSysInfoText(CrashText& out);

// Creates or replaces "crash.txt" in the user's data folder (CrashFilePath
// of framework/app/UserFiles.h); skipped silently when it cannot be
// written.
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
