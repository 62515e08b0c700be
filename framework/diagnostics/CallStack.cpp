#include "framework/diagnostics/CallStack.h"

#include "framework/diagnostics/CrashSymbols.h"
#include "framework/diagnostics/StackScan.h"

#include <csetjmp>
#include <csignal>
#include <ucontext.h>
#include <unwind.h>

namespace Kolvi {

namespace {

constexpr size_t kModuleNameSize = 260;

// Where a frame's code lies: "section:offset module" in the program's own
// file (the form its symbol map resolves), "module+0xoffset" in any other
// module, and "0000:00000000 " in none.
void AppendCodePlace(CrashText& out, uint64_t pc, const MemoryRegions& memory)
{
    char module[kModuleNameSize] = {};
    uint64_t moduleOffset = 0;
    if (!IsProgramAddress(pc) && GetModuleOffset(memory, pc, module, sizeof(module), moduleOffset)) {
        out.AppendFormat("%s+0x%llX\r\n", module, static_cast<unsigned long long>(moduleOffset));
        return;
    }
    int section = 0;
    int offset = 0;
    GetLogicalAddress(memory, pc, module, sizeof(module), section, offset);
    out.AppendFormat("%04X:%08X %s\r\n", static_cast<unsigned>(section), static_cast<unsigned>(offset),
        FileNameOf(module));
}

void AppendLogicalFrame(CrashText& out, uint64_t first, uint64_t second, uint64_t pc, const char* separator,
    const MemoryRegions& memory)
{
    out.AppendFormat("%08llX%s%08llX%s", static_cast<unsigned long long>(first), separator,
        static_cast<unsigned long long>(second), separator);
    AppendCodePlace(out, pc, memory);
}

// One frame of the frame-pointer walk: "pc  frame  " and the code's place,
// after kScannedMark when the frame was found by scanning the stack (in
// front of the place, which the symbol map's names replace).
void AppendChainFrame(CrashText& out, uint64_t pc, uint64_t frame, bool scanned, const MemoryRegions& memory)
{
    out.AppendFormat("%08llX  %08llX  %s", static_cast<unsigned long long>(pc),
        static_cast<unsigned long long>(frame), scanned ? kScannedMark : "");
    AppendCodePlace(out, pc, memory);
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

// One frame's block. A frame whose program counter holds no code is given by
// its place alone: the nearest function name would only mislead.
void AppendFrame(CrashText& out, uint64_t pc, uint64_t frame, uint64_t callerStack,
    const MemoryRegions& memory, bool isCode = true)
{
    char name[512];
    uint64_t displacement = 0;
    if (!isCode) {
        AppendLogicalFrame(out, frame, pc, pc, " ", memory);
    } else if (IsProgramAddress(pc)) {
        if (FindSymbolName(memory, pc, name, sizeof(name), displacement))
            out.AppendFormat("%08llX %08llX %s+%llX\r\n", static_cast<unsigned long long>(frame),
                static_cast<unsigned long long>(pc), name, static_cast<unsigned long long>(displacement));
        else
            AppendLogicalFrame(out, frame, pc, pc, " ", memory);
    } else {
        // Another module's frame: the name it exports for it, where it has
        // one, and always the module and offset.
        out.AppendFormat(
            "%08llX %08llX ", static_cast<unsigned long long>(frame), static_cast<unsigned long long>(pc));
        if (FindExportedSymbol(memory, pc, name, sizeof(name), displacement))
            out.AppendFormat("%s+%llX ", name, static_cast<unsigned long long>(displacement));
        AppendCodePlace(out, pc, memory);
    }
    // The words after the return address: where a caller's arguments on the
    // stack would be.
    uint64_t params[4] = {};
    if (callerStack != 0 && memory.IsReadable(callerStack, sizeof(params))) {
        for (int i = 0; i < 4; ++i)
            params[i] = ReadMappedWord(callerStack + 8 * i);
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

// The unwinder reads what the stack says, however damaged: a fault while it
// runs comes back here (LeaveFaultedStackWalk) and ends the walk with the
// frames found so far.
sigjmp_buf gWalkEscape;
volatile sig_atomic_t gWalking = 0;

_Unwind_Reason_Code RunUnwinder(Walk& walk)
{
    if (sigsetjmp(gWalkEscape, 1) != 0)
        return _URC_FATAL_PHASE1_ERROR;
    gWalking = 1;
    const _Unwind_Reason_Code result = _Unwind_Backtrace(WalkStep, &walk);
    gWalking = 0;
    return result;
}

// A fault at an address that holds no code (a call through a garbage
// pointer) leaves a frame the unwinder cannot read: it would look at the
// bytes there. The walk starts at the caller instead, as the call left it:
// the return address on top of the stack becomes the program counter and the
// stack pointer moves past it. The unwinder takes the registers from the
// signal's saved context, so the change is made there and undone after the
// walk.
class CallerStart {
public:
    bool Apply(void* context, const MemoryRegions& memory)
    {
        if (context == nullptr)
            return false;
        greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
        const auto stack = static_cast<uint64_t>(registers[REG_RSP]);
        if (!memory.IsReadable(stack, 8))
            return false;
        const uint64_t returnAddress = ReadMappedWord(stack);
        if (!memory.IsReadableCode(returnAddress))
            return false;
        mRegisters = registers;
        mPc = registers[REG_RIP];
        mStack = registers[REG_RSP];
        registers[REG_RIP] = static_cast<greg_t>(returnAddress);
        registers[REG_RSP] = static_cast<greg_t>(stack + 8);
        mReturnAddress = returnAddress;
        return true;
    }

    void Undo()
    {
        if (mRegisters == nullptr)
            return;
        mRegisters[REG_RIP] = mPc;
        mRegisters[REG_RSP] = mStack;
        mRegisters = nullptr;
    }

    uint64_t ReturnAddress() const { return mReturnAddress; }

private:
    greg_t* mRegisters = nullptr;
    greg_t mPc = 0;
    greg_t mStack = 0;
    uint64_t mReturnAddress = 0;
};

} // namespace

void PrepareUnwinder()
{
    int frames = 0;
    _Unwind_Backtrace(CountStep, &frames);
}

void LeaveFaultedStackWalk()
{
    if (gWalking == 0)
        return;
    gWalking = 0;
    siglongjmp(gWalkEscape, 1);
}

void GetImageHlpCallstack(
    const CrashException& exception, int framesToSkip, const MemoryRegions& memory, CrashText& out)
{
    const CrashRegisters& registers = exception.mRegisters;
    // The unwinder never reads at the faulting address: without code there,
    // the faulting frame is listed by its address alone and the walk starts
    // at its caller (or the frame-pointer walk takes over).
    uint64_t startPc = registers.mRip;
    const bool noCode = exception.mFromSignal && !memory.IsReadableCode(registers.mRip);
    CallerStart callerStart;
    if (noCode) {
        if (!callerStart.Apply(exception.mContext, memory))
            return;
        startPc = callerStart.ReturnAddress();
    }
    Walk& walk = gWalk;
    walk.mCount = 0;
    walk.mFull = false;
    const _Unwind_Reason_Code result = RunUnwinder(walk);
    callerStart.Undo();
    // The handler's own frames come first; the stack begins with the
    // faulting instruction, or, without a signal, with the function whose
    // registers were taken.
    int first = 0;
    while (first < walk.mCount
        && !(exception.mFromSignal ? walk.mPcs[first] == startPc
                                   : walk.mStackPointers[first] >= registers.mRsp))
        ++first;
    if (first == walk.mCount)
        return;
    int skip = framesToSkip;
    if (noCode && skip-- <= 0) {
        // The call pushed the return address: the caller's stack starts past it.
        const uint64_t callerStack = registers.mRsp + 8;
        AppendFrame(out, registers.mRip, callerStack - 16, callerStack, memory, false);
    }
    for (int i = first + (skip > 0 ? skip : 0); i < walk.mCount; ++i) {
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
    StackScan scan(memory);
    uint64_t pc = registers.mRip;
    uint64_t frame = registers.mRbp;
    // Where the stack of pc's function starts.
    uint64_t stack = registers.mRsp;
    for (;;) {
        AppendChainFrame(out, pc, frame, false, memory);
        if (IsProgramAddress(pc) && memory.IsReadableCode(pc)) {
            // The program's code keeps frame pointers: [frame] links to the
            // caller's frame and [frame + 8] is the return address.
            if (!memory.IsWritable(frame, 16))
                return;
            const uint64_t next = ReadMappedWord(frame);
            const uint64_t caller = ReadMappedWord(frame + 8);
            stack = frame + 16;
            if (next % 8 != 0 || next <= frame) {
                // A caller built without frame pointers keeps other data
                // where the link would be; its return address still tells
                // where it is, and its stack is scanned.
                if (IsProgramAddress(caller) || !IsReturnAddress(memory, caller))
                    return;
            }
            pc = caller;
            frame = next;
            continue;
        }
        // Code built without frame pointers (another module's), or none: the
        // frame-pointer register may hold anything, and its caller is looked
        // for by scanning the stack above. A return address into the
        // program found there is a frame; a frame record met next is its
        // frame, from which the chain goes on. Before the first such return
        // address the stack is another module's, where what looks like a
        // record may be any data.
        uint64_t found = 0; // a return address not yet written
        for (uint64_t from = stack;;) {
            const StackScan::Result result = scan.Next(from, found != 0);
            if (result.mFound == StackScan::Found::Nothing) {
                if (found != 0)
                    AppendChainFrame(out, found, 0, true, memory);
                return;
            }
            if (result.mFound == StackScan::Found::ReturnAddress) {
                if (found != 0)
                    AppendChainFrame(out, found, 0, true, memory);
                found = result.mValue;
                from = result.mAt + 8;
                continue;
            }
            AppendChainFrame(out, found, result.mAt, true, memory);
            pc = result.mReturnAddress;
            frame = result.mValue;
            stack = result.mAt + 16;
            break;
        }
    }
}

} // namespace Kolvi
