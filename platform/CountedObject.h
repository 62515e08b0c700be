#pragma once

#include <atomic>

namespace Kolvi {

// Base of the device objects of the platform's libraries (display, sound):
// counted references, as their users hold them. A new object starts with one
// reference; the last Release deletes it. The count is thread-safe.
class CountedObject {
public:
    CountedObject() = default;
    CountedObject(const CountedObject&) = delete;
    CountedObject& operator=(const CountedObject&) = delete;

    // Returns the new count.
    int AddRef() { return mRefCount.fetch_add(1) + 1; }
    // Returns the new count; the object is gone at 0.
    int Release()
    {
        const int left = mRefCount.fetch_sub(1) - 1;
        if (left == 0)
            delete this;
        return left;
    }
    int GetRefCount() const { return mRefCount.load(); }

protected:
    virtual ~CountedObject() = default;

private:
    std::atomic<int> mRefCount { 1 };
};

} // namespace Kolvi
