#pragma once

#include "platform/CrashAwareLock.h"

namespace Kolvi {

// A re-entrant lock: the thread that holds it may enter it again, and each
// Enter needs one Leave. The display's and the images' locks, which the
// main thread shares with the loading and cursor threads: its wait serves a
// crash (platform/CrashAwareLock.h).
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mMutex.lock(); }
    bool TryEnter() { return mMutex.try_lock(); }
    void Leave() { mMutex.unlock(); }

private:
    CrashAwareRecursiveMutex mMutex;
};

// Holds a critical section for the rest of the block, exceptions included. A
// null pointer holds nothing.
class ScopedLock {
public:
    explicit ScopedLock(CriticalSection* section)
        : mSection(section)
    {
        if (mSection != nullptr)
            mSection->Enter();
    }
    explicit ScopedLock(CriticalSection& section)
        : ScopedLock(&section)
    {
    }
    ~ScopedLock()
    {
        if (mSection != nullptr)
            mSection->Leave();
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    CriticalSection* mSection;
};

} // namespace Kolvi
