/*
 * Keeps a table of outstanding blocks by address and reports what is left in it. The free
 * functions pass straight to the one global tracker, whose methods do nothing while
 * gLeakTrackingOn is false, except Shutdown, which still clears the table. Table access goes
 * through mLock.
 */
#include "framework/diagnostics/MemoryLeaks.h"

#include "framework/util/DateText.h"
#include "framework/util/StringUtil.h"
#include "platform/Platform.h"
#include "platform/UserFilePaths.h"

#include <cstdio>

namespace Kolvi {

// Constant-initialised, so a call made before the tracker's constructor has run returns without
// touching the unbuilt table.
bool gLeakTrackingOn = false;
bool gDumpLeaksAtExit = false;
MemoryLeakTracker gMemoryLeakTracker;

namespace {

uint64_t AddressKey(const void* address)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(address));
}

} // namespace

MemoryLeakTracker::MemoryLeakTracker()
{
    gLeakTrackingOn = true;
}

MemoryLeakTracker::~MemoryLeakTracker()
{
    Shutdown();
}

void MemoryLeakTracker::Shutdown()
{
    // Has to come before the flag is cleared, since Dump returns at once when tracking is off; it
    // also takes mLock itself.
    if (gDumpLeaksAtExit)
        Dump();
    gLeakTrackingOn = false;
    ScopedLock lock(&mLock);
    mTable.clear();
}

void MemoryLeakTracker::Record(const void* address, int32_t size, const char* file, int32_t line)
{
    if (!gLeakTrackingOn)
        return;
    ScopedLock lock(&mLock);
    // An address recorded again without a removal overwrites its old record.
    LeakRecord& record = mTable[AddressKey(address)];
    record.mSize = size;
    // A std::string must not be assigned a null pointer.
    record.mFile = file != nullptr ? file : "";
    record.mLine = line;
}

void MemoryLeakTracker::Remove(const void* address)
{
    if (!gLeakTrackingOn)
        return;
    ScopedLock lock(&mLock);
    // Erasing an address that was not recorded does nothing.
    mTable.erase(AddressKey(address));
}

void MemoryLeakTracker::Dump()
{
    if (!gLeakTrackingOn)
        return;
    ScopedLock lock(&mLock);
    const std::string path = UserFileToWrite(USER_FOLDER_DATA, "mem_leaks.txt");
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "wt");
    // Without the file, the debug output gets no report either.
    if (file == nullptr)
        return;
    Process& process = GetPlatform().GetProcess();
    // Every line goes out as data, never as a format.
    auto both = [&](const std::string& line) {
        process.DebugOutput(line);
        std::fwrite(line.data(), 1, line.size(), file);
    };

    const LocalTime now = GetPlatform().GetClock().GetLocalTime();
    const std::string header = "Memory Leak Report for "
        + StandardDateText(now.mDayOfWeek, now.mMonth, now.mDay, now.mHour, now.mMinute, now.mSecond, now.mYear)
        + "\n\n";
    std::fwrite(header.data(), 1, header.size(), file);
    process.DebugOutput("\n");
    process.DebugOutput(header);

    int32_t total = 0;
    // Goes by ascending address, not by order of allocation.
    for (const auto& [address, record] : mTable) {
        both(FormatString("%s(%d) : Leak %d byte%s\n", record.mFile.c_str(), record.mLine, record.mSize,
            record.mSize > 1 ? "s" : ""));
        // Added as unsigned so that overflow wraps: 2147483647 + 1 gives -2147483648 instead of
        // undefined behaviour.
        total = static_cast<int32_t>(static_cast<uint32_t>(total) + static_cast<uint32_t>(record.mSize));
    }
    both("-----------------------------------------------------------\n");
    both(FormatString("Total Unfreed: %d bytes\n\n", total));
    std::fclose(file);
}

void RecordLeakBlock(const void* address, int32_t size, const char* file, int32_t line)
{
    gMemoryLeakTracker.Record(address, size, file, line);
}

void RemoveLeakBlock(const void* address)
{
    gMemoryLeakTracker.Remove(address);
}

void DumpMemoryLeaks()
{
    gMemoryLeakTracker.Dump();
}

} // namespace Kolvi
