#include "framework/diagnostics/StackScan.h"

#include "framework/diagnostics/CrashSymbols.h"

#include <cstring>

namespace Kolvi {

namespace {

// Read byte by byte: a word of a damaged stack may lie anywhere, and
// another frame's padding would look to the address sanitizer like a fault.
__attribute__((no_sanitize("address", "thread"))) uint8_t ReadMappedByte(uint64_t address)
{
    return *reinterpret_cast<const volatile uint8_t*>(address);
}

// The ModRM byte's parts.
unsigned Mod(uint8_t modrm)
{
    return modrm >> 6;
}
unsigned Reg(uint8_t modrm)
{
    return (modrm >> 3) & 7;
}
unsigned Rm(uint8_t modrm)
{
    return modrm & 7;
}

// Whether an FF /2 call of length bytes ends where before ends: its ModRM
// byte (and, where it has one, its SIB byte) must give that length.
bool IndirectCallOfLength(const uint8_t (&before)[kCallBytes], size_t length)
{
    const size_t start = kCallBytes - length;
    if (before[start] != 0xFF || Reg(before[start + 1]) != 2)
        return false;
    const uint8_t modrm = before[start + 1];
    const bool sib = Mod(modrm) != 3 && Rm(modrm) == 4;
    // With mod 0 a SIB byte whose base is 5 has a 32-bit displacement.
    const bool sibDisplacement = sib && Mod(modrm) == 0 && length >= 3 && (before[start + 2] & 7) == 5;
    size_t expected = 2;
    if (Mod(modrm) == 0 && Rm(modrm) == 5)
        expected += 4; // relative to the instruction pointer
    else if (Mod(modrm) == 1)
        expected += 1;
    else if (Mod(modrm) == 2)
        expected += 4;
    if (sib)
        expected += 1 + (sibDisplacement ? 4 : 0);
    return expected == length;
}

} // namespace

uint64_t ReadMappedWord(uint64_t address)
{
    uint64_t word = 0;
    for (int i = 7; i >= 0; --i)
        word = word << 8 | ReadMappedByte(address + static_cast<uint64_t>(i));
    return word;
}

CallBefore FindCallBefore(const uint8_t (&before)[kCallBytes])
{
    for (size_t length : { 2, 3, 4, 6, 7 }) {
        if (IndirectCallOfLength(before, length))
            return CallBefore::Indirect;
    }
    return before[kCallBytes - 5] == 0xE8 ? CallBefore::Direct : CallBefore::None;
}

bool IsReturnAddress(const MemoryRegions& memory, uint64_t value)
{
    if (value < kCallBytes || !memory.IsReadableCode(value)
        || !memory.IsReadable(value - kCallBytes, kCallBytes))
        return false;
    uint8_t before[kCallBytes];
    for (size_t i = 0; i < kCallBytes; ++i)
        before[i] = ReadMappedByte(value - kCallBytes + i);
    switch (FindCallBefore(before)) {
    case CallBefore::Indirect:
        return true;
    case CallBefore::Direct: {
        int32_t distance = 0;
        std::memcpy(&distance, before + kCallBytes - 4, sizeof(distance));
        return memory.IsReadableCode(value + static_cast<uint64_t>(static_cast<int64_t>(distance)));
    }
    case CallBefore::None:
        break;
    }
    return false;
}

bool StackScan::IsFrameRecord(uint64_t at, uint64_t end, Result& result) const
{
    if (end - at < 16)
        return false;
    const uint64_t link = ReadMappedWord(at);
    if (link % 8 != 0 || link <= at || link > end - 16)
        return false;
    const uint64_t returnAddress = ReadMappedWord(at + 8);
    if (!IsReturnAddress(mMemory, returnAddress) || !IsReturnAddress(mMemory, ReadMappedWord(link + 8)))
        return false;
    result = { Found::FrameRecord, at, link, returnAddress };
    return true;
}

StackScan::Result StackScan::Next(uint64_t from, bool records)
{
    Result result;
    if (from > UINT64_MAX - 7)
        return result;
    from = (from + 7) & ~uint64_t(7);
    const MemoryRegions::Region* region = mMemory.RegionOf(from);
    if (region == nullptr || !region->mReadable || !region->mWritable)
        return result;
    const uint64_t end = region->mEnd;
    for (uint64_t at = from; end - at >= 8 && mWordsLeft > 0 && mFramesLeft > 0; at += 8) {
        --mWordsLeft;
        if (records && IsFrameRecord(at, end, result)) {
            --mFramesLeft;
            return result;
        }
        const uint64_t word = ReadMappedWord(at);
        if (IsProgramAddress(word) && IsReturnAddress(mMemory, word)) {
            --mFramesLeft;
            result = { Found::ReturnAddress, at, word, 0 };
            return result;
        }
    }
    return result;
}

} // namespace Kolvi
