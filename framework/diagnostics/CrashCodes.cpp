/*
 * Translates POSIX signals into Windows-style exception codes and looks up readable names for such
 * codes. A SIGFPE with FPE_INTDIV, for example, becomes 0xC0000094, which the table names "Integer
 * Divide by Zero".
 */
#include "framework/diagnostics/CrashCodes.h"

#include <csignal>

namespace Kolvi {

// The last entry ends the search, so new codes go before it. Zero could not serve as the end mark
// because it is a listed code.
const ExceptionName ExceptionNameTable[] = {
    { 0x40000005, "Segment Notification" },
    { 0x80000003, "Breakpoint" },
    { 0x80000004, "Single step" },
    { 0x00000000, "Wait 0" },
    { 0x00000080, "Abandoned Wait 0" },
    { 0x000000C0, "User APC" },
    { 0x00000102, "Timeout" },
    { 0x00000103, "Pending" },
    { 0x80000001, "Guard Page Violation" },
    { 0x80000002, "Data Type Misalignment" },
    { 0xC0000005, "Access Violation" },
    { 0xC0000006, "In Page Error" },
    { 0xC0000017, "No Memory" },
    { 0xC000001D, "Illegal Instruction" },
    { 0xC0000025, "Noncontinuable Exception" },
    { 0xC0000026, "Invalid Disposition" },
    { 0xC000008C, "Array Bounds Exceeded" },
    { 0xC000008D, "Float Denormal Operand" },
    { 0xC000008E, "Divide by Zero" },
    { 0xC000008F, "Float Inexact Result" },
    { 0xC0000090, "Float Invalid Operation" },
    { 0xC0000091, "Float Overflow" },
    { 0xC0000092, "Float Stack Check" },
    { 0xC0000093, "Float Underflow" },
    { 0xC0000094, "Integer Divide by Zero" },
    { 0xC0000095, "Integer Overflow" },
    { 0xC0000096, "Privileged Instruction" },
    { 0xC00000FD, "Stack Overflow" },
    { 0xC000013A, "Ctrl+C Exit" },
    { 0xFFFFFFFF, nullptr },
};

const char* FindExceptionName(uint32_t code)
{
    // The end mark is tested before the comparison, so looking up 0xFFFFFFFF also gives null, as
    // any unlisted code does.
    for (const ExceptionName* entry = ExceptionNameTable; entry->mCode != 0xFFFFFFFF; ++entry) {
        if (entry->mCode == code)
            return entry->mName;
    }
    return nullptr;
}

// signalCode refines only SIGFPE, SIGILL and SIGBUS, and stackGuard counts only for SIGSEGV.
uint32_t ExceptionCodeOfSignal(int signal, int signalCode, bool stackGuard)
{
    switch (signal) {
    case SIGSEGV:
        return stackGuard ? kCodeStackOverflow : kCodeAccessViolation;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        // Raised by hand: the system says nothing more than "floating point".
        default: return 0xC0000090;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC ? 0xC0000096 : 0xC000001D;
    case SIGBUS:
        // Misaligned access has its own code; other bus errors count as failed page reads.
        return signalCode == BUS_ADRALN ? 0x80000002 : 0xC0000006;
    case SIGTRAP:
        return 0x80000003;
    case SIGABRT:
        return kCodeAbort;
    default:
        // A signal without a case of its own is reported as an access violation, so the caller
        // always gets a code.
        return kCodeAccessViolation;
    }
}

} // namespace Kolvi
