#include "framework/diagnostics/CrashContext.h"

#include <ucontext.h>

namespace Kolvi {

CrashRegisters RegistersOfContext(const void* ucontext)
{
    CrashRegisters registers;
    const auto* context = static_cast<const ucontext_t*>(ucontext);
    const greg_t* g = context->uc_mcontext.gregs;
    registers.mRax = static_cast<uint64_t>(g[REG_RAX]);
    registers.mRbx = static_cast<uint64_t>(g[REG_RBX]);
    registers.mRcx = static_cast<uint64_t>(g[REG_RCX]);
    registers.mRdx = static_cast<uint64_t>(g[REG_RDX]);
    registers.mRsi = static_cast<uint64_t>(g[REG_RSI]);
    registers.mRdi = static_cast<uint64_t>(g[REG_RDI]);
    registers.mRip = static_cast<uint64_t>(g[REG_RIP]);
    registers.mRsp = static_cast<uint64_t>(g[REG_RSP]);
    registers.mRbp = static_cast<uint64_t>(g[REG_RBP]);
    registers.mFlags = static_cast<uint32_t>(g[REG_EFL]);
    // One word holds CS, GS and FS, and on newer systems SS in its top part
    // (zero where the system leaves it out). DS and ES are not saved at all.
    const uint64_t segments = static_cast<uint64_t>(g[REG_CSGSFS]);
    registers.mCs = static_cast<uint16_t>(segments);
    registers.mGs = static_cast<uint16_t>(segments >> 16);
    registers.mFs = static_cast<uint16_t>(segments >> 32);
    registers.mSs = static_cast<uint16_t>(segments >> 48);
    return registers;
}

__attribute__((noinline)) CrashRegisters RegistersAtCall()
{
    ucontext_t context;
    getcontext(&context);
    CrashRegisters registers = RegistersOfContext(&context);
    const auto* frame = static_cast<const uint64_t*>(__builtin_frame_address(0));
    registers.mRip = reinterpret_cast<uint64_t>(__builtin_return_address(0));
    registers.mRsp = reinterpret_cast<uint64_t>(frame) + 16;
    registers.mRbp = frame[0];
    return registers;
}

} // namespace Kolvi
