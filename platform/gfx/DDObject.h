#pragma once

#include <atomic>

namespace Kolvi {

// Base of the display objects: counted references, as the display's users
// hold them. A new object starts with one reference; the last Release
// deletes it. The count is thread-safe.
class DDObject {
public:
    DDObject() = default;
    DDObject(const DDObject&) = delete;
    DDObject& operator=(const DDObject&) = delete;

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
    virtual ~DDObject() = default;

private:
    std::atomic<int> mRefCount { 1 };
};

// Releases the object the pointer holds, if any, and sets it to null.
template <typename T> void ReleaseDDObject(T*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

} // namespace Kolvi
