#include "framework/diagnostics/CrashReport.h"

#include "framework/app/KolviAppBase.h"
#include "framework/app/UserFiles.h"
#include "framework/diagnostics/CallStack.h"
#include "framework/diagnostics/CrashCodes.h"
#include "framework/diagnostics/CrashHandOver.h"
#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/CrashWatchdog.h"
#include "framework/diagnostics/MapFile.h"
#include "framework/diagnostics/MemoryRegions.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace Kolvi {

bool gShowCrashWindow = true;
std::string gCrashDemoFile;
bool gUploadDemo = false;

namespace {

// The report is put together here without the heap; only the application's
// own text, the symbol names and the map lookup need it afterwards.
constexpr size_t kReportSize = 128 * 1024;
char gReportStorage[kReportSize];
MemoryRegions gMemory;
CrashReportTexts gLatest;
std::atomic<int> gPrepareLimitMs { 3000 };
// A report through its stack walk (which reads the program's symbol table
// once per frame) needs well under a second, and so does each heap part.
std::atomic<int> gReportLimitMs { 5000 };
// The symbol names come from reading the whole symbol map, without the heap:
// well under a second for the program's, a few under a sanitizer; what
// could make it slower is the disk, never a lock.
constexpr int kSymbolNamesLimitMs = 30000;
// The map's entries for the report's addresses, and the report with their
// names as the map spells them.
MapAddressLookup gMapLookup;
constexpr size_t kNamedReportSize = 256 * 1024;
char gNamedReportStorage[kNamedReportSize];
// The error title, kept without the heap until the report's heap parts.
char gTitle[64];

void AppendRegisters(const CrashRegisters& r, CrashText& out)
{
    using U = unsigned long long;
    out.AppendFormat("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\r\n", U(r.mRax),
        U(r.mRbx), U(r.mRcx), U(r.mRdx), U(r.mRsi), U(r.mRdi));
    out.AppendFormat("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", U(r.mRip), U(r.mRsp), U(r.mRbp));
    out.AppendFormat("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n", r.mCs, r.mSs, r.mDs, r.mEs, r.mFs,
        r.mGs);
    out.AppendFormat("Flags:%08X\r\n", r.mFlags);
}

void WriteAll(int fd, const char* text, size_t length)
{
    while (length > 0) {
        const ssize_t put = write(fd, text, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return;
        text += put;
        length -= static_cast<size_t>(put);
    }
}

// The exit sequence's crash step for the demo (ended with a filler event at
// the crash's update and written, then touched no more), and what the upload
// sends.
void FinishDemo(KolviAppBase& app)
{
    const CrashUpload upload = app.GetExitSequence().EndDemoForCrash();
    if (!upload.mFile.empty())
        gCrashDemoFile = upload.mFile;
    gUploadDemo = upload.mSend;
}

void ShowCrashWindows(KolviAppBase* app)
{
    CrashWindowInputs inputs;
    inputs.mTitle = gLatest.mTitle;
    inputs.mReport = gLatest.mReport;
    inputs.mClipboardText = gLatest.mUnresolved;
    inputs.mAllowReportSubmit = gAllowReportSubmit;
    inputs.mReportHost = gReportHost;
    inputs.mCrashMessage = gCrashMessage;
    inputs.mSubmitPrompt = gSubmitPrompt;
    inputs.mConnectFailedText = gConnectFailedText;
    inputs.mHasApp = app != nullptr;
    if (app != nullptr) {
        inputs.mProductName = app->mProductName;
        inputs.mProductVersion = app->mProductVersion;
        app->GetCrashReportFields(inputs.mFields);
    }
    inputs.mDemoFile = gCrashDemoFile;
    inputs.mUploadDemo = gUploadDemo;
    HandOverToCrashWindows(inputs);
}

void PrepareApp(void* app)
{
    static_cast<KolviAppBase*>(app)->PrepareForCrash();
}

// The application's own text joins the report, which is then kept as the
// clipboard gets it.
void AddApplicationText(CrashText& report)
{
    if (KolviAppBase* app = gCrashApp) {
        const std::string info = app->GetCrashInfoText();
        if (!info.empty()) {
            report.Append("\r\n");
            report.Append(info);
        }
    }
    gLatest.mTitle = gTitle;
    gLatest.mUnresolved = report.ToString();
}

// The report to the file with its logical addresses replaced by the map's
// names as the map spells them. Nothing of it asks the heap, whose lock the
// faulting thread may hold. True when the map was found; the report goes to
// the file as it is otherwise, should unnamed say so.
bool WriteMapNames(const char* report, size_t length, bool symbols, bool unnamed)
{
    if (!symbols || !gMapLookup.FindInMapFile(report, length)) {
        if (unnamed)
            WriteCrashFile(report, length);
        return false;
    }
    CrashText named(gNamedReportStorage, sizeof(gNamedReportStorage));
    gMapLookup.Rewrite(report, length, false, named);
    WriteCrashFile(named.Data(), named.Size());
    return true;
}

// The same with the names demangled, kept as the report, and to the file.
void ResolveSymbolNames(bool found)
{
    if (found)
        gMapLookup.Rewrite(gLatest.mUnresolved, gLatest.mReport);
    else
        gLatest.mReport = gLatest.mUnresolved;
    gMapLookup.Close();
    WriteCrashFile(gLatest.mReport.data(), gLatest.mReport.size());
}

} // namespace

void AppendSysInfoText(CrashText& out)
{
    utsname name;
    if (uname(&name) == 0)
        out.AppendFormat("OS Ver: %s %s %s\r\n", name.sysname, name.release, name.version);
    else
        out.Append("OS Ver: \r\n");
}

std::string GetSysInfoText()
{
    CrashTextBuffer<1024> text;
    AppendSysInfoText(text);
    return text.ToString();
}

void WriteCrashFile(const char* text, size_t length)
{
    const int fd = open(CrashFilePath(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    WriteAll(fd, text, length);
    WriteAll(fd, "\r\n", 2);
    close(fd);
}

const CrashReportTexts& LatestCrashReport()
{
    return gLatest;
}

void BuildCrashReport(const CrashException& exception)
{
    const bool symbols = LoadImageHlp();
    gMemory.TakeSnapshot();
    CrashText report(gReportStorage, sizeof(gReportStorage));

    const auto address = static_cast<unsigned long long>(exception.mAddress);
    const auto thread = static_cast<unsigned>(syscall(SYS_gettid));
    if (const char* name = FindExceptionName(exception.mCode))
        report.AppendFormat("Exception: %s (code 0x%x) at address %08llX in thread %X\r\n", name, exception.mCode,
            address, thread);
    else
        report.AppendFormat(
            "Unknown exception: (code 0x%x) at address %08llX in thread %X\r\n", exception.mCode, address, thread);

    // An address in no module keeps both lines, with no name and zeros.
    // The modules come from the memory map just read: nothing up to the
    // first write asks the heap or the dynamic loader, whose lock another
    // thread may hold for good (inside dlopen, while a library's
    // constructor waits).
    char module[2048] = {};
    int section = 0;
    int offset = 0;
    if (!GetLogicalAddress(gMemory, exception.mAddress, module, sizeof(module), section, offset)) {
        module[0] = 0;
        section = 0;
        offset = 0;
    }
    report.AppendFormat("Module: %s\r\n", FileNameOf(module));
    // The symbol map describes the program's own file only: an address in
    // another module is given as that module's offset, which nothing
    // rewrites.
    char moduleName[260];
    uint64_t moduleOffset = 0;
    if (!IsProgramAddress(exception.mAddress)
        && GetModuleOffset(gMemory, exception.mAddress, moduleName, sizeof(moduleName), moduleOffset))
        report.AppendFormat(
            "Logical Address: %s+0x%llX\r\n\r\n", moduleName, static_cast<unsigned long long>(moduleOffset));
    else
        report.AppendFormat("Logical Address: %04X:%08X\r\n\r\n", static_cast<unsigned>(section),
            static_cast<unsigned>(offset));
    CrashText titleText(gTitle, sizeof(gTitle));
    titleText.AppendFormat(
        "Exception at %04X:%08X", static_cast<unsigned>(section), static_cast<unsigned>(offset));

    // The registers and the system, kept apart until the stack is known.
    char tailStorage[2048];
    CrashText tail(tailStorage, sizeof(tailStorage));
    tail.Append("\r\n");
    AppendRegisters(exception.mRegisters, tail);
    tail.Append("\r\n");
    AppendSysInfoText(tail);

    // Before the stack is walked the report goes to the file without it:
    // should the walk fail, the file still tells what happened.
    const size_t stackStart = report.Size();
    report.Append(tail.Data(), tail.Size());
    WriteCrashFile(report.Data(), report.Size());
    report.Truncate(stackStart);

    if (symbols) {
        // The walk that names functions needs the heap (for the demangled
        // names), whose lock the faulting thread or a stopped one may hold:
        // the stack by saved frame pointers, which needs no heap, goes to
        // the file first.
        GetFramePointerCallstack(exception.mRegisters, gMemory, report);
        report.Append(tail.Data(), tail.Size());
        WriteCrashFile(report.Data(), report.Size());
        // The map's names need no heap and wait for no lock: this report
        // with them is on the disk before anything that may wait for either.
        BoundCrashStep(kSymbolNamesLimitMs);
        WriteMapNames(report.Data(), report.Size(), symbols, false);
        BoundCrashStep(gReportLimitMs.load());
        report.Truncate(stackStart);
        GetImageHlpCallstack(exception, 0, gMemory, report);
    }
    if (!symbols || report.Size() == stackStart)
        GetFramePointerCallstack(exception.mRegisters, gMemory, report);
    report.Append(tail.Data(), tail.Size());

    // What the report holds so far goes to the file at once, with the map's
    // names: should anything below fail, the file still tells what happened.
    if (symbols)
        BoundCrashStep(kSymbolNamesLimitMs);
    WriteMapNames(report.Data(), report.Size(), symbols, true);

    // From here on the heap is needed, and a step may wait for a lock that
    // the faulting thread, or a stopped one, holds: each runs under its
    // bound.
    BoundCrashStep(gReportLimitMs.load());
    AddApplicationText(report);
    // The same with the application's text.
    BoundCrashStep(kSymbolNamesLimitMs);
    const std::string& unresolved = gLatest.mUnresolved;
    const bool named = WriteMapNames(unresolved.data(), unresolved.size(), symbols, true);
    BoundCrashStep(gReportLimitMs.load());
    ResolveSymbolNames(named);
}

void ShowCrashReport()
{
    if (gShowCrashWindow && CrashDisplayAvailable())
        ShowCrashWindows(gCrashApp);
}

void SetCrashPrepareLimit(int milliseconds)
{
    gPrepareLimitMs = milliseconds;
}

int CrashReportLimit()
{
    return gReportLimitMs.load();
}

void SetCrashReportLimit(int milliseconds)
{
    gReportLimitMs = milliseconds;
}

int CrashExceptionFilter(const CrashException& exception)
{
    // The crash handler armed the watchdog with the report's bound; each
    // step below runs under a bound of its own, and one that overruns it
    // ends the process by the crash's signal. The report is on the disk
    // before anything that may call the window system: the faulting thread
    // may have been inside the display library, or the display may not
    // answer, and then such a call never returns.
    BuildCrashReport(exception);
    if (KolviAppBase* app = gCrashApp) {
        BoundCrashStep(gReportLimitMs.load());
        FinishDemo(*app);
        // An application that cannot be prepared in time has a display that
        // does not answer, where no crash window could show either.
        BoundCrashStep(gPrepareLimitMs.load());
        PrepareApp(app);
    }
    // The crash windows' inputs; the hand-over then bounds their start, and
    // once they are up the wait is the user's.
    BoundCrashStep(gReportLimitMs.load());
    ShowCrashReport();
    FreeImageHlp();
    return 0;
}

} // namespace Kolvi
