#include "framework/diagnostics/CallStack.h"

#include "framework/diagnostics/CrashSymbols.h"

#include <unwind.h>

namespace Kolvi {

namespace {

constexpr size_t kModuleNameSize = 260;

// A machine word of the stack, already checked to be mapped. It may lie in
// another frame's padding, which the address sanitizer would take for a
// fault of ours.
__attribute__((no_sanitize_address)) uint64_t ReadStackWord(uint64_t address)
{
    return *reinterpret_cast<const volatile uint64_t*>(address);
}

void AppendLogicalFrame(CrashText& out, uint64_t first, uint64_t second, uint64_t pc, const char* separator)
{
    char module[kModuleNameSize] = {};
    int section = 0;
    int offset = 0;
    GetLogicalAddress(pc, module, sizeof(module), section, offset);
    out.AppendFormat("%08llX%s%08llX%s%04X:%08X %s\r\n", static_cast<unsigned long long>(first), separator,
        static_cast<unsigned long long>(second), separator, static_cast<unsigned>(section),
        static_cast<unsigned>(offset), FileNameOf(module));
}

constexpr int kMaxFrames = 512;

// The unwinder reports, per step, a return address (in the function the
// step reaches) and the stack pointer that function had at that call; its
// own frame shows in the next step's stack pointer.
struct Walk {
    uint64_t mPcs[kMaxFrames];
    uint64_t mStackPointers[kMaxFrames];
    int mCount = 0;
    bool mFull = false;
};

_Unwind_Reason_Code WalkStep(_Unwind_Context* context, void* arg)
{
    Walk& walk = *static_cast<Walk*>(arg);
    if (walk.mCount == kMaxFrames) {
        walk.mFull = true;
        return _URC_END_OF_STACK;
    }
    int beforeInstruction = 0;
    walk.mPcs[walk.mCount] = _Unwind_GetIPInfo(context, &beforeInstruction);
    walk.mStackPointers[walk.mCount] = _Unwind_GetCFA(context);
    ++walk.mCount;
    return _URC_NO_REASON;
}

void AppendFrame(CrashText& out, uint64_t pc, uint64_t frame, uint64_t callerStack, const MemoryRegions& memory)
{
    char name[512];
    uint64_t displacement = 0;
    if (FindSymbolName(pc, name, sizeof(name), displacement)) {
        out.AppendFormat("%08llX %08llX %s+%llX\r\n", static_cast<unsigned long long>(frame),
            static_cast<unsigned long long>(pc), name, static_cast<unsigned long long>(displacement));
    } else {
        AppendLogicalFrame(out, frame, pc, pc, " ");
    }
    // The words after the return address: where a caller's arguments on the
    // stack would be.
    uint64_t params[4] = {};
    if (callerStack != 0 && memory.IsReadable(callerStack, sizeof(params))) {
        for (int i = 0; i < 4; ++i)
            params[i] = ReadStackWord(callerStack + 8 * i);
    }
    out.AppendFormat("Params: %08llX %08llX %08llX %08llX\r\n\r\n", static_cast<unsigned long long>(params[0]),
        static_cast<unsigned long long>(params[1]), static_cast<unsigned long long>(params[2]),
        static_cast<unsigned long long>(params[3]));
}

Walk gWalk;

_Unwind_Reason_Code CountStep(_Unwind_Context*, void* arg)
{
    ++*static_cast<int*>(arg);
    return _URC_NO_REASON;
}

} // namespace

void PrepareUnwinder()
{
    int frames = 0;
    _Unwind_Backtrace(CountStep, &frames);
}

void GetImageHlpCallstack(
    const CrashException& exception, int framesToSkip, const MemoryRegions& memory, CrashText& out)
{
    Walk& walk = gWalk;
    walk.mCount = 0;
    walk.mFull = false;
    const _Unwind_Reason_Code result = _Unwind_Backtrace(WalkStep, &walk);
    // The handler's own frames come first; the stack begins with the
    // faulting instruction, or, without a signal, with the function whose
    // registers were taken.
    const CrashRegisters& registers = exception.mRegisters;
    int first = 0;
    while (first < walk.mCount
        && !(exception.mFromSignal ? walk.mPcs[first] == registers.mRip
                                   : walk.mStackPointers[first] >= registers.mRsp))
        ++first;
    if (first == walk.mCount)
        return;
    for (int i = first + framesToSkip; i < walk.mCount; ++i) {
        const uint64_t pc = walk.mPcs[i];
        if (pc == 0)
            return;
        // Its frame as a frame-pointer chain shows it: below the return
        // address and the saved frame pointer.
        const uint64_t callerStack = i + 1 < walk.mCount ? walk.mStackPointers[i + 1] : 0;
        AppendFrame(out, pc, callerStack >= 16 ? callerStack - 16 : 0, callerStack, memory);
    }
    if (!walk.mFull && result != _URC_END_OF_STACK)
        out.AppendFormat("StackWalk failed (error %d)\r\n", static_cast<int>(result));
}

void GetFramePointerCallstack(const CrashRegisters& registers, const MemoryRegions& memory, CrashText& out)
{
    uint64_t pc = registers.mRip;
    uint64_t frame = registers.mRbp;
    for (;;) {
        AppendLogicalFrame(out, pc, frame, pc, "  ");
        if (!memory.IsWritable(frame, 16))
            return;
        const uint64_t next = ReadStackWord(frame);
        pc = ReadStackWord(frame + 8);
        if (next % 8 != 0 || next <= frame)
            return;
        frame = next;
    }
}

} // namespace Kolvi
