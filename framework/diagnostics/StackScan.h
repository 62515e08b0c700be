#pragma once

#include "framework/diagnostics/MemoryRegions.h"

#include <cstddef>
#include <cstdint>

namespace Kolvi {

// What the bytes just before an address say of the instruction that ends
// there: a direct call (E8 and a 32-bit distance), an indirect one (FF /2
// through a register or memory, in each of its address forms), or no call.
enum class CallBefore { None, Direct, Indirect };
constexpr size_t kCallBytes = 7; // the longest call form
// before holds the kCallBytes bytes that end just before the address.
CallBefore FindCallBefore(const uint8_t (&before)[kCallBytes]);

// Whether value is a return address: it lies in code the snapshot shows
// readable, and the instruction just before it is a call (a direct one to
// code as well). Reads only what the snapshot shows readable.
bool IsReturnAddress(const MemoryRegions& memory, uint64_t value);

// A search of a thread's stack for what its frame-pointer chain no longer
// tells: a function built without frame pointers keeps other data in the
// frame-pointer register, so the chain ends in it or skips its caller. As
// stack walkers do when frame data is missing, the words above are looked
// at one by one for a return address into the program (IsReturnAddress and
// IsProgramAddress) and for a frame record: a link upwards within the same
// stack whose next word is a return address, as is the word after the
// record it links to, where the chain can go on. The scan reads only the
// writable region of the snapshot that holds where it starts, and stops
// after kMaxWords words or kMaxFrames finds in all, however often it is
// asked to go on. No heap, no lock.
class StackScan {
public:
    static constexpr int kMaxWords = 16384;
    static constexpr int kMaxFrames = 64;

    enum class Found { Nothing, ReturnAddress, FrameRecord };
    struct Result {
        Found mFound = Found::Nothing;
        uint64_t mAt = 0; // the word's address (a record's first word)
        uint64_t mValue = 0; // the return address; a record's link
        uint64_t mReturnAddress = 0; // a record's second word
    };

    explicit StackScan(const MemoryRegions& memory)
        : mMemory(memory)
    {
    }

    // The first return address into the program at or above from (rounded
    // up to a whole word), or, with records, the first frame record or
    // return address; Nothing when the region ends, or the bound is
    // reached, before one.
    Result Next(uint64_t from, bool records);

private:
    bool IsFrameRecord(uint64_t at, uint64_t end, Result& result) const;

    const MemoryRegions& mMemory;
    int mWordsLeft = kMaxWords;
    int mFramesLeft = kMaxFrames;
};

// A machine word already known to be mapped readable. It may lie in another
// frame's padding, which the address sanitizer would take for a fault.
uint64_t ReadMappedWord(uint64_t address);

} // namespace Kolvi
