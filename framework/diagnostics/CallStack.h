#pragma once

#include "framework/diagnostics/CrashContext.h"
#include "framework/diagnostics/CrashText.h"
#include "framework/diagnostics/MemoryRegions.h"

namespace Kolvi {

// The call stack through the unwinder, from the faulting instruction (or,
// for a report not raised by a signal, from the frame that took the
// registers) outwards: per frame "frame pc name+displacement" or
// "frame pc section:offset module" in the program's own file, and
// "frame pc [name+displacement ]module+0xoffset" in another module (the
// name where the module exports one), then "Params: " and the four machine
// words after the return address, then an empty line. The first
// framesToSkip frames are left out. A fault at an address without code
// lists that address as the first frame and walks on from its caller. The
// walk reads only memory the snapshot shows readable where it can tell, and
// a fault inside it ends it; the modules are those of the snapshot. Appends
// nothing when the faulting frame is not found on the stack.
void GetImageHlpCallstack(
    const CrashException& exception, int framesToSkip, const MemoryRegions& memory, CrashText& out);

// The call stack by the chain of saved frame pointers from the registers
// (per frame "pc  frame  " and the code's place as above):
// [frame] is the caller's frame and [frame + 8] the return address, read
// only while those 16 bytes lie in writable memory; it stops at a link that
// does not point upwards or is not a multiple of 8.
void GetFramePointerCallstack(const CrashRegisters& registers, const MemoryRegions& memory, CrashText& out);

// Makes sure the unwinder is loaded before a crash needs it.
void PrepareUnwinder();

// Called by the crash handler on a fault of its own: during the unwinder's
// walk it jumps back out of it (and does not return); otherwise it returns.
void LeaveFaultedStackWalk();

} // namespace Kolvi
