#include "framework/diagnostics/MemoryRegions.h"

#include "framework/util/StringUtil.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Kolvi {

namespace {

// Hexadecimal digits from text[pos]; false when there is none.
bool ReadHex(const char* text, size_t length, size_t& pos, uint64_t& value)
{
    value = 0;
    const size_t start = pos;
    while (pos < length && pos - start < 16) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0)
            break;
        value = value << 4 | static_cast<uint64_t>(digit);
        ++pos;
    }
    return pos > start;
}

} // namespace

bool MemoryRegions::TakeSnapshot()
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    mCount = 0;
    // Whole lines are parsed as they arrive; a part line waits for the rest.
    static char chunk[16384];
    size_t held = 0;
    for (;;) {
        const ssize_t got = read(fd, chunk + held, sizeof(chunk) - held);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        held += static_cast<size_t>(got);
        size_t lineStart = 0;
        for (size_t i = 0; i < held; ++i) {
            if (chunk[i] == '\n') {
                ParseLine(chunk + lineStart, i - lineStart);
                lineStart = i + 1;
            }
        }
        if (lineStart == 0 && held == sizeof(chunk)) {
            held = 0; // a line longer than the chunk: dropped
            continue;
        }
        std::memmove(chunk, chunk + lineStart, held - lineStart);
        held -= lineStart;
    }
    if (held > 0)
        ParseLine(chunk, held);
    close(fd);
    return true;
}

void MemoryRegions::Parse(const char* text, size_t length)
{
    mCount = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            if (i > lineStart)
                ParseLine(text + lineStart, i - lineStart);
            lineStart = i + 1;
        }
    }
}

void MemoryRegions::ParseLine(const char* line, size_t length)
{
    if (mCount >= kMaxRegions)
        return;
    size_t pos = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    if (!ReadHex(line, length, pos, start) || pos >= length || line[pos] != '-')
        return;
    ++pos;
    if (!ReadHex(line, length, pos, end) || end <= start)
        return;
    if (pos + 3 >= length || line[pos] != ' ')
        return;
    Region& region = mRegions[mCount++];
    region.mStart = start;
    region.mEnd = end;
    region.mReadable = line[pos + 1] == 'r';
    region.mWritable = line[pos + 2] == 'w';
    region.mExecutable = line[pos + 3] == 'x';
}

bool MemoryRegions::Covered(uint64_t address, uint64_t length, bool writable) const
{
    if (length == 0 || address + length < address)
        return false;
    uint64_t from = address;
    const uint64_t to = address + length;
    for (int i = 0; i < mCount && from < to; ++i) {
        const Region& region = mRegions[i];
        if (from < region.mStart || from >= region.mEnd)
            continue;
        if (!(writable ? region.mWritable : region.mReadable))
            return false;
        from = region.mEnd;
    }
    return from >= to;
}

bool MemoryRegions::IsWritable(uint64_t address, uint64_t length) const
{
    return Covered(address, length, true);
}

bool MemoryRegions::IsReadable(uint64_t address, uint64_t length) const
{
    return Covered(address, length, false);
}

bool MemoryRegions::IsReadableCode(uint64_t address) const
{
    for (int i = 0; i < mCount; ++i) {
        const Region& region = mRegions[i];
        if (address >= region.mStart && address < region.mEnd)
            return region.mReadable && region.mExecutable;
    }
    return false;
}

bool MemoryRegions::IsStackGuardFault(uint64_t faultAddress, uint64_t stackPointer) const
{
    if (IsReadable(faultAddress, 1) || IsWritable(faultAddress, 1))
        return false;
    const uint64_t distance
        = stackPointer > faultAddress ? stackPointer - faultAddress : faultAddress - stackPointer;
    if (distance > kStackPointerReach)
        return false;
    const Region* above = nullptr;
    for (int i = 0; i < mCount; ++i) {
        const Region& region = mRegions[i];
        if (region.mStart > faultAddress && (above == nullptr || region.mStart < above->mStart))
            above = &region;
    }
    return above != nullptr && above->mWritable && above->mStart - faultAddress <= kGuardReach;
}

} // namespace Kolvi
