#pragma once

#include <cstdint>

namespace Kolvi {

struct ExceptionName {
    uint32_t mCode;
    const char* mName;
};

// The exception codes a report names, searched in order; the entry with the
// code 0xFFFFFFFF ends the table.
extern const ExceptionName ExceptionNameTable[];

// The name of an exception code, or null when the table has none.
const char* FindExceptionName(uint32_t code);

constexpr uint32_t kCodeAccessViolation = 0xC0000005;
constexpr uint32_t kCodeStackOverflow = 0xC00000FD;
// An uncaught C++ exception, and an abort.
constexpr uint32_t kCodeCppException = 0xE06D7363;
constexpr uint32_t kCodeAbort = 0x40000015;

// The exception code of a signal with its si_code; stackGuard says that a
// SIGSEGV hit a thread stack's guard region.
uint32_t ExceptionCodeOfSignal(int signal, int signalCode, bool stackGuard);

} // namespace Kolvi
