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
// (per frame "pc  frame  " and the code's place as above), which needs no
// heap, no lock and no unwinder. In the program's code [frame] is the
// caller's frame and [frame + 8] the return address, read only while those
// 16 bytes lie in writable memory; the chain stops at a link that does not
// point upwards or is not a multiple of 8, unless the return address leads
// out of the program. Code without frame pointers (another module's, or an
// address without code) says nothing by its frame register: from its stack
// the walk goes on by scanning (StackScan.h): a frame found so has
// kScannedMark in front of its place, and 0 as its frame where no frame
// record of it was found.
constexpr const char* kScannedMark = "(found by scanning) ";
void GetFramePointerCallstack(const CrashRegisters& registers, const MemoryRegions& memory, CrashText& out);

// Makes sure the unwinder is loaded before a crash needs it.
void PrepareUnwinder();

// Called by the crash handler on a fault of its own: during the unwinder's
// walk it jumps back out of it (and does not return); otherwise it returns.
void LeaveFaultedStackWalk();

} // namespace Kolvi
