#pragma once

#include <mutex>

namespace Kolvi {

// A re-entrant lock: the thread that holds it may enter it again, and each
// Enter needs one Leave.
class CriticalSection {
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mMutex.lock(); }
    bool TryEnter() { return mMutex.try_lock(); }
    void Leave() { mMutex.unlock(); }

private:
    std::recursive_mutex mMutex;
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
