/*
 * Checks how exception names are looked up by code, how POSIX signals become such codes, and the
 * shape of the system information text. No signal is raised; the functions are called directly.
 */
#include "framework/diagnostics/CrashCodes.h"
#include "framework/diagnostics/CrashReport.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace Kolvi;

TEST(ExceptionNameTable, EntriesAndEnd)
{
    int count = 0;
    // Only the entry with code 0xFFFFFFFF stops this loop; without it the reads would run past the
    // table.
    while (ExceptionNameTable[count].mCode != 0xFFFFFFFF)
        ++count;
    EXPECT_EQ(count, 29);
    struct Case {
        uint32_t mCode;
        const char* mName;
    };
    const Case cases[] = { { 0, "Wait 0" }, { 0xC00000FD, "Stack Overflow" }, { 0xC0000005, "Access Violation" },
        { 0x40000005, "Segment Notification" }, { 0xC000013A, "Ctrl+C Exit" }, { 0x80000004, "Single step" } };
    for (const Case& c : cases)
        EXPECT_STREQ(FindExceptionName(c.mCode), c.mName);
    EXPECT_EQ(FindExceptionName(0xE06D7363), nullptr);
    // SIGABRT maps to this code in SignalsToCodes, so an abort has a code but no name.
    EXPECT_EQ(FindExceptionName(0x40000015), nullptr);
    // The end marker must not be found as an entry.
    EXPECT_EQ(FindExceptionName(0xFFFFFFFF), nullptr);
}

TEST(ExceptionNameTable, SignalsToCodes)
{
    struct Case {
        int mSignal;
        int mCode;
        bool mGuard;
        uint32_t mResult;
    };
    // SEGV_ACCERR with the guard flag gives 0xC00000FD, named Stack Overflow above; SEGV_MAPERR
    // without it gives 0xC0000005.
    const Case cases[] = {
        { SIGSEGV, SEGV_MAPERR, false, 0xC0000005 },
        { SIGSEGV, SEGV_ACCERR, true, 0xC00000FD },
        { SIGFPE, FPE_INTDIV, false, 0xC0000094 },
        { SIGFPE, FPE_INTOVF, false, 0xC0000095 },
        { SIGFPE, FPE_FLTDIV, false, 0xC000008E },
        { SIGFPE, FPE_FLTOVF, false, 0xC0000091 },
        { SIGFPE, FPE_FLTUND, false, 0xC0000093 },
        { SIGFPE, FPE_FLTRES, false, 0xC000008F },
        { SIGFPE, FPE_FLTINV, false, 0xC0000090 },
        { SIGILL, ILL_ILLOPC, false, 0xC000001D },
        { SIGILL, ILL_PRVOPC, false, 0xC0000096 },
        { SIGBUS, BUS_ADRALN, false, 0x80000002 },
        { SIGBUS, BUS_ADRERR, false, 0xC0000006 },
        { SIGTRAP, TRAP_BRKPT, false, 0x80000003 },
        { SIGABRT, SI_TKILL, false, 0x40000015 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExceptionCodeOfSignal(c.mSignal, c.mCode, c.mGuard), c.mResult) << c.mSignal << " " << c.mCode;
}

TEST(SysInfoText, OneOsLine)
{
    const std::string text = GetSysInfoText();
    EXPECT_EQ(text.rfind("OS Ver: Linux ", 0), 0u);
    // The first line break must be the last two characters, so the text is exactly one terminated
    // line.
    EXPECT_EQ(text.find("\r\n"), text.size() - 2);
}
