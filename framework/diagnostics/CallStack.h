#pragma once

#include "framework/diagnostics/CrashContext.h"
#include "framework/diagnostics/CrashText.h"
#include "framework/diagnostics/MemoryRegions.h"

namespace Kolvi {

// The call stack through the unwinder, from the faulting instruction (or,
// for a report not raised by a signal, from the frame that took the
// registers) outwards: per frame "frame pc name+displacement" or
// "frame pc section:offset module", then "Params: " and the four machine
// words after the return address, then an empty line. The first
// framesToSkip frames are left out. Appends nothing when the faulting frame
// is not found on the stack (a jump to a bad address).
void GetImageHlpCallstack(const CrashException& exception, int framesToSkip, const MemoryRegions& memory,
    CrashText& out);

// The call stack by the chain of saved frame pointers from the registers:
// [frame] is the caller's frame and [frame + 8] the return address, read
// only while those 16 bytes lie in writable memory; it stops at a link that
// does not point upwards or is not a multiple of 8.
void GetFramePointerCallstack(const CrashRegisters& registers, const MemoryRegions& memory, CrashText& out);

// Makes sure the unwinder is loaded before a crash needs it.
void PrepareUnwinder();

} // namespace Kolvi
