#pragma once

#include <cstdint>

namespace Kolvi {

// The processor state of the faulting thread, as the report prints it.
// Segment registers the system does not hand over stay 0.
struct CrashRegisters {
    uint64_t mRax = 0, mRbx = 0, mRcx = 0, mRdx = 0, mRsi = 0, mRdi = 0;
    uint64_t mRip = 0, mRsp = 0, mRbp = 0;
    uint16_t mCs = 0, mSs = 0, mDs = 0, mEs = 0, mFs = 0, mGs = 0;
    uint32_t mFlags = 0;
};

// What a crash hands to the report: the exception code, the address of the
// faulting instruction and the registers. mFromSignal is false for a report
// not raised by a signal (an uncaught exception), whose registers were taken
// where it was noticed. mContext is the signal's saved context (a
// ucontext_t), which the stack walk reads; null without one.
struct CrashException {
    uint32_t mCode = 0;
    uint64_t mAddress = 0;
    CrashRegisters mRegisters;
    bool mFromSignal = true;
    void* mContext = nullptr;
};

// The registers of a signal's saved context (a ucontext_t).
CrashRegisters RegistersOfContext(const void* ucontext);
// The registers as they were at the call of this function in the caller:
// the instruction after the call, the caller's stack and frame pointers.
CrashRegisters RegistersAtCall();

} // namespace Kolvi
