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

// Decimal digits from text[pos]; false when there is none.
bool ReadDecimal(const char* text, size_t length, size_t& pos, uint64_t& value)
{
    value = 0;
    const size_t start = pos;
    while (pos < length && pos - start < 19 && text[pos] >= '0' && text[pos] <= '9')
        value = value * 10 + static_cast<uint64_t>(text[pos++] - '0');
    return pos > start;
}

bool Skip(const char* text, size_t length, size_t& pos, char expected)
{
    if (pos >= length || text[pos] != expected)
        return false;
    ++pos;
    return true;
}

} // namespace

bool MemoryRegions::TakeSnapshot()
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    mCount = 0;
    mPathsUsed = 0;
    mLastPath = kNoPath;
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
    mPathsUsed = 0;
    mLastPath = kNoPath;
    size_t lineStart = 0;
    for (size_t i = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            if (i > lineStart)
                ParseLine(text + lineStart, i - lineStart);
            lineStart = i + 1;
        }
    }
}

// "start-end perms offset major:minor inode", then, after blanks, the path
// to the end of the line (blanks in it included). A line cut short after
// the permissions still gives its region, as one without a file.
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
    region = Region { start, end, line[pos + 1] == 'r', line[pos + 2] == 'w', line[pos + 3] == 'x', 0, 0, 0,
        kNoPath };
    pos += 5;
    uint64_t offset = 0;
    uint64_t major = 0;
    uint64_t minor = 0;
    uint64_t inode = 0;
    if (!Skip(line, length, pos, ' ') || !ReadHex(line, length, pos, offset) || !Skip(line, length, pos, ' ')
        || !ReadHex(line, length, pos, major) || !Skip(line, length, pos, ':')
        || !ReadHex(line, length, pos, minor) || !Skip(line, length, pos, ' ')
        || !ReadDecimal(line, length, pos, inode))
        return;
    region.mOffset = offset;
    region.mDevice = major << 32 | minor;
    region.mInode = inode;
    while (pos < length && line[pos] == ' ')
        ++pos;
    if (pos < length)
        region.mPath = KeepPath(line + pos, length - pos);
}

uint32_t MemoryRegions::KeepPath(const char* path, size_t length)
{
    // A file's mappings follow one another: its path is kept once.
    if (mLastPath != kNoPath && std::strncmp(mPaths + mLastPath, path, length) == 0
        && mPaths[mLastPath + length] == 0)
        return mLastPath;
    if (length >= kPathStorage - mPathsUsed)
        return kNoPath;
    std::memcpy(mPaths + mPathsUsed, path, length);
    mPaths[mPathsUsed + length] = 0;
    mLastPath = static_cast<uint32_t>(mPathsUsed);
    mPathsUsed += length + 1;
    return mLastPath;
}

const char* MemoryRegions::PathOf(const Region& region) const
{
    return region.mPath == kNoPath ? "" : mPaths + region.mPath;
}

bool MemoryRegions::SameFile(const Region& a, const Region& b) const
{
    return a.mPath == b.mPath && a.mDevice == b.mDevice && a.mInode == b.mInode;
}

bool MemoryRegions::FindModule(uint64_t address, Module& module) const
{
    int i = 0;
    while (i < mCount && !(address >= mRegions[i].mStart && address < mRegions[i].mEnd))
        ++i;
    if (i == mCount)
        return false;
    const char* path = PathOf(mRegions[i]);
    // Files have absolute paths; of the kernel's own regions only the vdso
    // holds code with a layout of its own.
    if (path[0] != '/' && std::strcmp(path, "[vdso]") != 0)
        return false;
    // The loader maps a file's segments one after another, the gaps between
    // them kept as inaccessible mappings of the same file: the first one,
    // at offset 0, is where the file's addresses start.
    while (mRegions[i].mOffset != 0) {
        if (i == 0 || !SameFile(mRegions[i - 1], mRegions[i]) || mRegions[i - 1].mEnd > mRegions[i].mStart)
            return false;
        --i;
    }
    module.mBase = mRegions[i].mStart;
    module.mPath = path;
    return true;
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

const MemoryRegions::Region* MemoryRegions::RegionOf(uint64_t address) const
{
    for (int i = 0; i < mCount; ++i) {
        if (address >= mRegions[i].mStart && address < mRegions[i].mEnd)
            return &mRegions[i];
    }
    return nullptr;
}

bool MemoryRegions::IsReadableCode(uint64_t address) const
{
    const Region* region = RegionOf(address);
    return region != nullptr && region->mReadable && region->mExecutable;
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
